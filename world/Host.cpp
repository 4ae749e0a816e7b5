/*
 * Defines the shared pointer to the main window, null at start.
 */
#include "world/Host.h"

TWorldHost* Basic = nullptr;
