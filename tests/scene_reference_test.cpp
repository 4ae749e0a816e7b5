// The shipped map's first screen, every cell explored, rendered headless at the build's screen
// size and compared pixel for pixel with the committed picture for that size (the encoder's bytes
// may change, the picture may not). On a difference the test writes scene-actual.png and
// scene-diff.png into the build folder. After a change to the art or the renderer, look at the
// new picture and regenerate it with
//   build/render_scene resources/Map.Dat tests/reference/scene.png 1 1
// and, from a build with -DVELMORA_USE_800X600=ON, the same into tests/reference/scene-800x600.png.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HeadlessHost.h"
#include "platform/PngImage.h"
#include "platform/Settings.h"
#include "world/GameSystem.h"

namespace {
constexpr const char* ReferenceName = Use800x600 ? "scene-800x600.png" : "scene.png";
const std::string MapPath = VELMORA_SOURCE_DIR "/resources/Map.Dat";
const std::string ActualPath = VELMORA_BINARY_DIR "/scene-actual.png";
const std::string DiffPath = VELMORA_BINARY_DIR "/scene-diff.png";

std::uint32_t PixelAt(const TRgbaImage& image, std::size_t index) {
  const std::uint8_t* p = &image.Pixels[index * 4];
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::string Hex(std::uint32_t rgba) {
  char text[10];
  std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(rgba));
  return text;
}

// The view follows the selected person, who has not moved by the first frame, so a fresh world
// drawn once has the render's projection.
TPoint GroundCellUnder(TPoint point) {
  THeadlessHost host;
  CreateWorld(MapPath);
  GameSystem->DrawScene();
  const TPoint cell = GameSystem->Map->ScreenToMap(point);
  DestroyWorld();
  return cell;
}

// Differing pixels in red over a darkened grey copy of the reference, so each one stands out.
std::vector<std::uint32_t> DiffPicture(const TRgbaImage& expected, const std::vector<std::uint32_t>& actual) {
  std::vector<std::uint32_t> diff(actual.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const std::uint32_t e = PixelAt(expected, i);
    const std::uint32_t grey = (((e >> 24) & 0xFFu) + ((e >> 16) & 0xFFu) + ((e >> 8) & 0xFFu)) / 9;
    diff[i] = e == actual[i] ? (grey << 24) | (grey << 16) | (grey << 8) | 0xFFu : 0xFF0000FFu;
  }
  return diff;
}
}  // namespace

TEST(SceneReferenceTest, ShippedMapMatchesTheCommittedPicture) {
  const auto actual = RenderScene(MapPath, 1, true);
  ASSERT_EQ(actual.size(), std::size_t{BuiltScreenWidth} * BuiltScreenHeight);
  const std::string reference = std::string(VELMORA_SOURCE_DIR "/tests/reference/") + ReferenceName;
  const auto expected = ReadPng(reference);
  ASSERT_TRUE(expected.has_value()) << "cannot read " << reference;
  ASSERT_EQ(expected->Width, std::uint32_t{BuiltScreenWidth});
  ASSERT_EQ(expected->Height, std::uint32_t{BuiltScreenHeight});

  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (PixelAt(*expected, i) != actual[i] && differing++ == 0) first = i;
  // Left-overs of an earlier failure would mislead.
  std::filesystem::remove(ActualPath);
  std::filesystem::remove(DiffPath);
  if (differing == 0) return;

  const TPoint at{static_cast<std::int32_t>(first % BuiltScreenWidth), static_cast<std::int32_t>(first / BuiltScreenWidth)};
  const TPoint cell = GroundCellUnder(at);
  EXPECT_TRUE(WritePng(ActualPath, BuiltScreenWidth, BuiltScreenHeight, actual));
  EXPECT_TRUE(WritePng(DiffPath, BuiltScreenWidth, BuiltScreenHeight, DiffPicture(*expected, actual)));
  ADD_FAILURE() << differing << " pixels differ from " << reference << "; the first at (" << at.X << ", " << at.Y
                << ") over ground cell (" << cell.X << ", " << cell.Y << "): expected " << Hex(PixelAt(*expected, first))
                << ", got " << Hex(actual[first]) << ". See " << ActualPath << " and " << DiffPath;
}
