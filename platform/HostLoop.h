#pragma once
// What the message loop owes whatever runs the program. On the desktop that is nothing beyond
// main's return; a page needs control back every frame and outlives the program.

// Called once a turn of the loop: gives a page control until its next frame unless something in
// the turn did already (a present waits for that frame); nothing on the desktop.
void HostYield();
// Hands the exit code over and returns it; in a page it does not return.
int HostExit(int code);
