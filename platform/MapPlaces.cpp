/*
 * Builds the saved map's path from the environment, with the password database as a fallback for
 * the home folder, then picks between that map, the shipped one and a named file.
 */
#include "platform/MapPlaces.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ExeFolder.h"
#include "platform/RegularFile.h"

namespace {
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
    return entry->pw_dir;
  return {};
}
}  // namespace

std::string SavedMapPath() {
  // Only an absolute path counts: a relative one would move with the folder the game starts in.
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (data && data[0] == '/') {
    folder = data;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    folder = home + "/.local/share";
  }
  // The folder is never empty here, so back() is valid; "/data" and "/data/" both give
  // "/data/velmora/Map.Dat".
  if (folder.back() != '/') folder += '/';
  return folder + "velmora/Map.Dat";
}

TMapPlaces ChooseMapPlaces(const TStartOptions& options) {
  if (options.MapFile) return {*options.MapFile, true, *options.MapFile};
  const std::string saved = SavedMapPath();
  const std::string shipped = ExeFolder() + "Map.Dat";
  // Only Nothing at the saved path leads to the shipped map; any other kind is played as kept.
  if (options.ShippedMap || saved.empty() || PathKind(saved) == TPathKind::Nothing) return {shipped, false, saved};
  return {saved, true, saved};
}
