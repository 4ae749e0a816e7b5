// The shipped map's first screen, every cell explored, rendered headless and compared with the
// committed picture. After a change to the art or the renderer, look at the new picture and
// regenerate it with:  build/render_scene resources/Map.Dat tests/reference/scene.png 1 1
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/HeadlessHost.h"
#include "tools/PngWriter.h"

namespace {
std::vector<char> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(SceneReferenceTest, ShippedMapMatchesTheCommittedPicture) {
  const auto pixels = RenderScene(VELMORA_SOURCE_DIR "/resources/Map.Dat", 1, true);
  ASSERT_EQ(pixels.size(), 640u * 480u);
  const std::string actual = VELMORA_BINARY_DIR "/scene-actual.png";
  ASSERT_TRUE(WritePng(actual, 640, 480, pixels));
  const auto expected = Bytes(VELMORA_SOURCE_DIR "/tests/reference/scene.png");
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(Bytes(actual) == expected) << "the scene differs from tests/reference/scene.png; see " << actual;
}
