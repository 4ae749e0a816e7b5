#pragma once
// The class the game's windows carry, which docks and task bars match to the launcher's entry.

// The desktop id, which the desktop entry, the icons and the metainfo are named by too.
extern const char* const AppId;

// Names every window made from then on by AppId; a class the player set in the environment
// stays. Before the video starts: SDL reads the name once, when it starts.
void ClaimWindowClass();
