#include "platform/Texts.h"

const char* Text(const char* id) { return id; }
