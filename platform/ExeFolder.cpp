/*
 * Follows the /proc/self/exe link to the program and cuts its path to the folder; an unreadable
 * link gives an empty path and the folder "./".
 */
#include "platform/ExeFolder.h"

#include <filesystem>
#include <system_error>

std::string ExePath() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}

std::string ExeFolder() {
  const std::filesystem::path exe = ExePath();
  if (exe.empty()) return "./";
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
