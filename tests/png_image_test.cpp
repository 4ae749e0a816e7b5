#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/AppIcon.h"
#include "platform/PngImage.h"
#include "tools/PngWriter.h"

namespace {
std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A PNG from the tools' own encoder, which shares no code with libpng.
std::vector<std::uint8_t> Encoded(int width, int height, const std::vector<std::uint32_t>& rgba) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("velmora_" + std::to_string(::getpid()) + "_" + std::to_string(width) + ".png");
  EXPECT_TRUE(WritePng(path.string(), width, height, rgba));
  std::vector<std::uint8_t> bytes = Bytes(path.string());
  std::filesystem::remove(path);
  return bytes;
}

std::uint32_t PixelAt(const TRgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &image.Pixels[(std::size_t{y} * image.Width + x) * 4];
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

const std::string CommittedIcon = VELMORA_SOURCE_DIR "/resources/velmora.png";
}  // namespace

TEST(PngImageTest, CommittedIconDecodesWithItsTransparentCorners) {
  const auto icon = DecodePng(Bytes(CommittedIcon));
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->Width, 64u);
  EXPECT_EQ(icon->Height, 64u);
  ASSERT_EQ(icon->Pixels.size(), 64u * 64u * 4u);
  EXPECT_EQ(PixelAt(*icon, 0, 0) & 0xFF, 0u);                // outside the rounded badge
  EXPECT_EQ(PixelAt(*icon, 63, 63) & 0xFF, 0u);
  EXPECT_EQ(PixelAt(*icon, 32, 32), 0x9E7043FFu);            // the adventurer's coat
}

TEST(PngImageTest, ExecutableCarriesTheCommittedIcon) {
  const auto carried = AppIconPng();
  const auto committed = Bytes(CommittedIcon);
  EXPECT_TRUE(std::equal(carried.begin(), carried.end(), committed.begin(), committed.end()));
}

TEST(PngImageTest, PixelsComeBackAsTheyWereWritten) {
  // More than 256 colours makes a true-colour file; the first rows alone a palette one.
  constexpr std::uint32_t Alphas[] = {0x00, 0x80, 0xFF};
  std::vector<std::uint32_t> rgba(std::size_t{40} * 30);
  for (std::size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = (static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF00u) | Alphas[i % 3];
  for (std::ptrdiff_t rows : {30, 2}) {
    SCOPED_TRACE(rows);
    const std::vector<std::uint32_t> part(rgba.begin(), rgba.begin() + 40 * rows);
    const auto image = DecodePng(Encoded(40, static_cast<int>(rows), part));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->Width, 40u);
    ASSERT_EQ(image->Height, static_cast<std::uint32_t>(rows));
    for (std::uint32_t i = 0; i < part.size(); ++i) {
      const std::uint32_t got = PixelAt(*image, i % 40, i / 40);
      // A transparent pixel's colour is not kept.
      if ((part[i] & 0xFF) == 0)
        EXPECT_EQ(got & 0xFF, 0u) << i;
      else
        EXPECT_EQ(got, part[i]) << i;
    }
  }
}

TEST(PngImageTest, DamagedOrOversizedDataIsRefused) {
  const std::vector<std::uint8_t> icon = Bytes(CommittedIcon);
  ASSERT_GT(icon.size(), 100u);
  auto cut = [&](std::ptrdiff_t size) { return std::vector<std::uint8_t>(icon.begin(), icon.begin() + size); };
  std::vector<std::uint8_t> flipped = icon;
  flipped[icon.size() / 2] ^= 0x5A;  // inside the image data: its checksum no longer holds
  std::vector<std::uint8_t> wrongSignature = icon;
  wrongSignature[1] = 'Q';
  std::vector<std::uint8_t> garbage(4096);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 131 + 7);
  std::vector<std::uint8_t> signatureThenGarbage = cut(8);
  signatureThenGarbage.insert(signatureThenGarbage.end(), garbage.begin(), garbage.end());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"the signature alone", cut(8)},
      {"cut inside the header", cut(20)},
      {"cut in the middle of the image data", cut(std::ssize(icon) / 2)},
      {"a byte changed in the image data", flipped},
      {"a wrong signature", wrongSignature},
      {"garbage", garbage},
      {"the signature, then garbage", signatureThenGarbage},
      {"wider than an icon may be", Encoded(MaxPngSide + 1, 1, std::vector<std::uint32_t>(MaxPngSide + 1, 0xFF0000FFu))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodePng(c.bytes).has_value());
  }
  // The largest side allowed still decodes.
  EXPECT_TRUE(DecodePng(Encoded(MaxPngSide, 1, std::vector<std::uint32_t>(MaxPngSide, 0xFF0000FFu))).has_value());
}
