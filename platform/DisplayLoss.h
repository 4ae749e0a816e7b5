#pragma once
// A display that goes away under the running game (its X server ends, another client kills
// its window's connection) leaves nothing to draw on and nothing to tear down: the game then
// ends at once with ExitError and one line on stderr, instead of hanging in the display
// library's exit-time teardown.

// After the video subsystem is up.
void EndWhenTheDisplayGoes();
