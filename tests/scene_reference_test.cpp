// The shipped map's first screen, every cell explored, rendered headless at the build's screen
// size and compared with the committed picture for that size. After a change to the art or the
// renderer, look at the new picture and regenerate it with
//   build/render_scene resources/Map.Dat tests/reference/scene.png 1 1
// and, from a build with -DVELMORA_USE_800X600=ON, the same into tests/reference/scene-800x600.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/HeadlessHost.h"
#include "platform/Settings.h"
#include "tools/PngWriter.h"

namespace {
std::vector<char> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

constexpr const char* ReferenceName = Use800x600 ? "scene-800x600.png" : "scene.png";
}  // namespace

TEST(SceneReferenceTest, ShippedMapMatchesTheCommittedPicture) {
  const auto pixels = RenderScene(VELMORA_SOURCE_DIR "/resources/Map.Dat", 1, true);
  ASSERT_EQ(pixels.size(), std::size_t{BuiltScreenWidth} * BuiltScreenHeight);
  const std::string actual = VELMORA_BINARY_DIR "/scene-actual.png";
  ASSERT_TRUE(WritePng(actual, BuiltScreenWidth, BuiltScreenHeight, pixels));
  const std::string reference = std::string(VELMORA_SOURCE_DIR "/tests/reference/") + ReferenceName;
  const auto expected = Bytes(reference);
  ASSERT_FALSE(expected.empty()) << "no " << reference;
  EXPECT_TRUE(Bytes(actual) == expected) << "the scene differs from " << reference << "; see " << actual;
}
