// Any bytes as Map.Dat: loaded through the game's own file path (a short file is the expected
// damaged-map error), then played for two whole frames on a headless display, with the pointer
// on the screen, a cell raised and a walk ordered, so that the editing and the path search see
// the file's heights and marks too.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "ScratchFolder.h"
#include "app/HeadlessHost.h"
#include "platform/Cursor.h"
#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameFrame.h"
#include "world/GameSystem.h"
#include "world/Globals.h"

namespace {

// The one file every input is written to; its folder goes when the fuzzer exits.
class TScratchMap {
 public:
  std::string Write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream(Path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return Path;
  }

 private:
  TScratchFolder Folder{"map_fuzz"};
  std::string Path = (Folder.Path / "Map.Dat").string();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static THeadlessHost host;
  static const TScratchMap scratch;
  const std::string path = scratch.Write(data, size);

  KeyTableReset();
  RandSeed();
  WalkFrame = 6;
  try {
    CreateWorld(path);
  } catch (const std::runtime_error&) {
    // Only a short file may be refused, and then no world may be left behind.
    if (size >= MapBytes || GameSystem) __builtin_trap();
    return 0;
  }
  if (size < MapBytes) __builtin_trap();

  CursorTableMove({320, 240});
  KeyTableDown(VK_ADD);
  KeyTableUp(VK_ADD);
  KeyTableDown(VK_RBUTTON);
  KeyTableUp(VK_RBUTTON);
  GameFrame();
  GameFrame();
  DestroyWorld();
  return 0;
}
