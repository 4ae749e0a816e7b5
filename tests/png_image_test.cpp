/*
 * Checks the PNG encoder and decoder against each other and against the icon in the source tree.
 * Pixels travel as 32-bit values with red in the top byte and alpha in the lowest: EncodePng takes
 * them in that form, and PixelAt packs the decoder's separate bytes back into it for comparison.
 * The tests cover the file kinds the encoder picks, reading and writing through the disk, and
 * damaged or oversized input, which must give no image.
 */
#include <gtest/gtest.h>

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

namespace {
// A file that cannot be opened gives an empty vector, so callers see a missing file as a failed
// decode or a size mismatch.
std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An empty result is recorded as a failure but does not stop the test, so the caller still gets
// the bytes.
std::vector<std::uint8_t> Encoded(int width, int height, const std::vector<std::uint32_t>& rgba) {
  std::vector<std::uint8_t> bytes = EncodePng(width, height, rgba);
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// The coordinates are not checked: callers must first know the image's size and keep x and y
// inside it.
std::uint32_t PixelAt(const TRgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &image.Pixels[(std::size_t{y} * image.Width + x) * 4];
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

const std::string CommittedIcon = VELMORA_SOURCE_DIR "/resources/icons/velmora-64.png";
}  // namespace

TEST(PngImageTest, CommittedIconDecodesWithItsTransparentCorners) {
  const auto icon = DecodePng(Bytes(CommittedIcon));
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->Width, 64u);
  EXPECT_EQ(icon->Height, 64u);
  // Stops the test here on a wrong size, because the PixelAt calls below index straight into this
  // buffer.
  ASSERT_EQ(icon->Pixels.size(), 64u * 64u * 4u);
  EXPECT_EQ(PixelAt(*icon, 0, 0) & 0xFF, 0u);                // outside the rounded badge
  EXPECT_EQ(PixelAt(*icon, 63, 63) & 0xFF, 0u);
  EXPECT_EQ(PixelAt(*icon, 32, 32), 0x9E7043FFu);            // the adventurer's coat
}

TEST(PngImageTest, ExecutableCarriesTheCommittedIcon) {
  const auto carried = AppIconPng();
  const auto committed = Bytes(CommittedIcon);
  // The form with both ends compares the lengths too, so a truncated copy in the executable does
  // not pass.
  EXPECT_TRUE(std::equal(carried.begin(), carried.end(), committed.begin(), committed.end()));
}

TEST(PngImageTest, PixelsComeBackAsTheyWereWrittenInEveryKindOfFile) {
  struct Case {
    const char* name;
    int width, height;
    std::uint32_t colourMask;
    bool translucent;
    std::uint8_t colourType;  // as the header stores it
  };
  // The sizes steer the encoder: 40 x 30 gives 1200 pixels, too many colours for a palette of 256,
  // while 40 x 2 has only 80 pixels. In the last case the mask keeps one bit, leaving 0x000000FF
  // and 0x800000FF, and 13 pixels do not fill whole bytes at 1, 2 or 4 bits each.
  const Case cases[] = {
      {"many translucent colours: RGBA", 40, 30, 0xFFFFFF00u, true, 6},
      {"many opaque colours: RGB", 40, 30, 0xFFFFFF00u, false, 2},
      {"few translucent colours: palette with transparency", 40, 2, 0xFFFFFF00u, true, 3},
      {"few opaque colours: palette", 40, 2, 0xFFFFFF00u, false, 3},
      {"two colours, an odd width: packed palette", 13, 5, 0x80000000u, false, 3},
  };
  constexpr std::uint32_t Alphas[] = {0x00, 0x80, 0xFF};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> rgba(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    // The multiplier spreads i over the high bits that the mask keeps. Pixel 1 becomes 0x9E3779B1,
    // masked to 0x9E377900, then 0x9E377980 with its translucent alpha or 0x9E3779FF when opaque.
    for (std::size_t i = 0; i < rgba.size(); ++i)
      rgba[i] = (static_cast<std::uint32_t>(i * 2654435761u) & c.colourMask) | (c.translucent ? Alphas[i % 3] : 0xFFu);
    const std::vector<std::uint8_t> bytes = Encoded(c.width, c.height, rgba);
    // The signature takes 8 bytes and the header chunk 25, so a real file is longer than 33. The
    // colour type is at byte 25: 8 for the signature, 8 for the chunk's length and type, 8 for
    // width and height, 1 for the bit depth.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[25], c.colourType);
    const auto image = DecodePng(bytes);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->Width, static_cast<std::uint32_t>(c.width));
    ASSERT_EQ(image->Height, static_cast<std::uint32_t>(c.height));
    for (std::uint32_t i = 0; i < rgba.size(); ++i) {
      const std::uint32_t got = PixelAt(*image, i % image->Width, i / image->Width);
      // A transparent pixel's colour need not be kept.
      if ((rgba[i] & 0xFF) == 0)
        EXPECT_EQ(got & 0xFF, 0u) << i;
      else
        EXPECT_EQ(got, rgba[i]) << i;
    }
    // The committed pictures are checked byte for byte against the tools' output.
    EXPECT_EQ(Encoded(c.width, c.height, rgba), bytes) << "the same pixels give the same bytes";
  }
}

TEST(PngImageTest, FilesRoundTripAndBadRequestsFail) {
  const std::vector<std::uint32_t> rgba = {0xFF0000FFu, 0x00FF00FFu, 0x0000FF80u, 0x00000000u, 0xFFFFFFFFu, 0x123456FFu};
  const auto path = (std::filesystem::path(VELMORA_BINARY_DIR) / "png_image_test.png").string();
  ASSERT_TRUE(WritePng(path, 3, 2, rgba));
  EXPECT_EQ(Bytes(path), EncodePng(3, 2, rgba));
  const auto image = ReadPng(path);
  // Removed before the assertion, so a failed read leaves no file behind, and the path can serve
  // as the missing file below.
  std::filesystem::remove(path);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(PixelAt(*image, 2, 0), 0x0000FF80u);
  EXPECT_EQ(PixelAt(*image, 2, 1), 0x123456FFu);
  EXPECT_FALSE(ReadPng(path).has_value()) << "a missing file";
  EXPECT_FALSE(WritePng(VELMORA_BINARY_DIR "/no-such-folder/x.png", 3, 2, rgba));
  EXPECT_TRUE(EncodePng(3, 3, rgba).empty()) << "more pixels claimed than given";
  EXPECT_TRUE(EncodePng(0, 0, {}).empty()) << "an empty picture";
  // -3 times -2 is 6, just the number of pixels given, so comparing the product alone would let
  // this request through.
  EXPECT_TRUE(EncodePng(-3, -2, rgba).empty()) << "a negative size";
}

TEST(PngImageTest, DamagedOrOversizedDataIsRefused) {
  const std::vector<std::uint8_t> icon = Bytes(CommittedIcon);
  // Keeps the fixed cuts at 8 and 20 bytes, and the changed byte in the middle, inside the data.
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
  // The case that is too wide is itself a valid file: Encoded expects the encoder to accept it, so
  // the refusal has to come from the decoder's limit.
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
