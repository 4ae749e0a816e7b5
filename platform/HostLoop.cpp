/*
 * Neither hook acts here: the exit code just comes back.
 */
#include "platform/HostLoop.h"

void HostYield() {}

int HostExit(int code) { return code; }
