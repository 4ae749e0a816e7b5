#include "platform/KeptFolder.h"

// The desktop's folders are there or made by the first save.
void OpenKeptFolder(const std::string& /*savePath*/) {}
