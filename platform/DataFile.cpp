#include "platform/DataFile.h"

#include <filesystem>
#include <system_error>

#include "platform/ExeFolder.h"

std::string HereOrBesideGame(const std::string& name) {
  std::error_code error;
  // A folder, FIFO or device of that name is no file to read, as the readers themselves see it.
  if (std::filesystem::is_regular_file(name, error)) return name;
  return ExeFolder() + name;
}
