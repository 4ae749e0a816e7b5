/*
 * Passes the code straight back, for main's own return to deliver.
 */
#include "platform/HostExit.h"

int HostExit(int code) { return code; }
