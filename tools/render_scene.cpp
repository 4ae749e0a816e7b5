// Renders the scene of a map file as the game's first screen shows it into a PNG, at the
// build's screen size.
// render_scene <Map.Dat> <out.png> [frames=1] [explored=0]
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/PngImage.h"
#include "app/HeadlessHost.h"
#include "platform/Settings.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <Map.Dat> <out.png> [frames] [explored]\n", argv[0]);
    return 2;
  }
  try {
    const int frames = argc > 3 ? std::atoi(argv[3]) : 1;
    const bool explored = argc > 4 && std::atoi(argv[4]) != 0;
    const auto pixels = RenderScene(argv[1], frames, explored);
    if (!WritePng(argv[2], BuiltScreenWidth, BuiltScreenHeight, pixels)) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
