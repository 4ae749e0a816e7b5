#pragma once
// A display that goes away under the running game (its X server ends, another client kills
// its window's connection) leaves nothing to draw on and nothing to tear down: the game then
// ends at once with ExitError and one line on stderr, instead of hanging in the display
// library's exit-time teardown.

// After the video subsystem is up.
void EndWhenTheDisplayGoes();

// A request X refuses (one naming a window closed a moment before) is no reason to end: for the
// message box, shown also where the game's own set-up has not run. After the video is up.
void KeepRefusedRequestsHarmless();
