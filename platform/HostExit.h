#pragma once

// Hands the exit code to whatever started the program and returns it. On the desktop main's
// return does that; a page outlives the program, and is told here (it never returns there).
int HostExit(int code);
