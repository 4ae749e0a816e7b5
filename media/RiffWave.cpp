/*
 * Locates the PCM samples of a RIFF WAVE by hopping from chunk header to chunk header.
 * FindWaveLayout drives the walk over either byte source: it enters the WAVE form, takes the
 * format from "fmt ", then looks for "data" behind it, and ParseWave does the same for a buffer in
 * memory. One TWalk passes through all these searches, so they share a single budget of headers.
 * Sizes read from the file are untrusted numbers until compared with the end of the file or of the
 * RIFF chunk.
 */
#include "media/RiffWave.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Texts.h"

namespace {

// Packs the letters lowest byte first, as Le32 reads them from the file, so ids compare as plain
// integers: "RIFF" becomes 0x46464952.
constexpr std::uint32_t FourCC(const char (&id)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])) << 24;
}

constexpr std::uint32_t RiffId = FourCC("RIFF");
constexpr std::uint32_t WaveId = FourCC("WAVE");
constexpr std::uint32_t FmtId = FourCC("fmt ");
constexpr std::uint32_t DataId = FourCC("data");
constexpr std::uint64_t HeaderSize = 8;
// The PCM description and the two bytes after it.
constexpr std::size_t FormatReadSize = 18;
// A wave has a handful of chunks. Unbounded, a file of empty ones (a hole of zeros reads as
// nothing else) is walked eight bytes a step: minutes for a few hundred megabytes.
constexpr int MaxChunkHeaders = 1024;
constexpr std::uint32_t MinRate = 100;
constexpr std::uint32_t MaxRate = 200000;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct TChunk {
  std::uint32_t Id = 0;
  std::uint64_t DataStart = 0;
  // As the file claims it, without the pad byte: data at 20 with size 5 puts the next chunk at 26.
  // The 64-bit start keeps that sum from wrapping.
  std::uint32_t Size = 0;
  // Where the next chunk would start: past the data and its pad byte, whatever lies there.
  std::uint64_t Next() const { return DataStart + Size + (Size & 1U); }
};

// Reads only inside [0, limit), limit never beyond the source's end.
bool ReadWithin(TByteSource& source, std::uint64_t limit, std::uint64_t offset, std::span<std::uint8_t> out) {
  // Subtracting after the first test cannot wrap, where offset + size could. With limit 100 and
  // offset 96, 8 bytes are refused because only 4 remain.
  if (offset > limit || out.size() > limit - offset) return false;
  return source.ReadAt(offset, out);
}

// One walk over one source, with its budget of chunk headers.
struct TWalk {
  TByteSource& Source;
  int HeadersLeft = MaxChunkHeaders;
};

std::optional<TChunk> ReadHeader(TWalk& walk, std::uint64_t limit, std::uint64_t offset) {
  std::array<std::uint8_t, HeaderSize> header{};
  // An exhausted budget looks like the end of the range to the callers, so the search simply finds
  // nothing.
  if (walk.HeadersLeft <= 0) return std::nullopt;
  --walk.HeadersLeft;
  if (!ReadWithin(walk.Source, limit, offset, header)) return std::nullopt;
  return TChunk{Le32(header.data()), offset + HeaderSize, Le32(header.data() + 4)};
}

// A stretch of the file: [Begin, End).
struct TRange {
  std::uint64_t Begin = 0;
  std::uint64_t End = 0;
};

// The first chunk with this id among the chunks from the range's start on, its header inside the range.
std::optional<TChunk> FindChunk(TWalk& walk, TRange range, std::uint32_t id) {
  // Even an empty chunk moves the start on by its 8 header bytes, so the loop always advances.
  while (auto chunk = ReadHeader(walk, range.End, range.Begin)) {
    if (chunk->Id == id) return chunk;
    range.Begin = chunk->Next();
  }
  return std::nullopt;
}

// Steps over other top-level chunks and over RIFF chunks of another form, or too short to name
// one.
std::optional<TChunk> FindWaveForm(TWalk& walk) {
  const std::uint64_t fileEnd = walk.Source.Size();
  std::uint64_t offset = 0;
  while (auto chunk = FindChunk(walk, {offset, fileEnd}, RiffId)) {
    std::array<std::uint8_t, 4> form{};
    const std::uint64_t chunkEnd = std::min(chunk->DataStart + chunk->Size, fileEnd);
    if (ReadWithin(walk.Source, chunkEnd, chunk->DataStart, form) && Le32(form.data()) == WaveId) return chunk;
    offset = chunk->Next();
  }
  return std::nullopt;
}

}  // namespace

bool TMemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset > Bytes.size() || out.size() > Bytes.size() - offset) return false;
  // An empty span may carry a null pointer, which memcpy must not get even for zero bytes.
  if (!out.empty()) std::memcpy(out.data(), Bytes.data() + offset, out.size());
  return true;
}

TFileSource::TFileSource(const std::string& fileName) : File(fileName) {
  // Size 0 is taken as unknown; once Held is set, both Size and ReadAt answer from it.
  if (File.IsOpen() && File.Size() == 0) Held = File.ReadUpTo(MaxWaveFileSize);
}

bool TFileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (Held) return TMemorySource(*Held).ReadAt(offset, out);
  return File.ReadAt(offset, out);
}

std::optional<TWaveLayout> FindWaveLayout(TByteSource& source) {
  TWalk walk{source};
  const auto riff = FindWaveForm(walk);
  if (!riff) return std::nullopt;
  // A RIFF size reaching past the end of the file is cut to what is there.
  const std::uint64_t riffEnd = std::min(riff->DataStart + riff->Size, source.Size());

  const auto fmt = FindChunk(walk, {riff->DataStart + 4, riffEnd}, FmtId);
  if (!fmt) return std::nullopt;
  std::array<std::uint8_t, FormatReadSize> raw{};
  // Bounded by the RIFF chunk, not by the size of "fmt ": after a 16-byte description the last two
  // bytes belong to whatever follows.
  if (!ReadWithin(source, riffEnd, fmt->DataStart, raw)) return std::nullopt;
  TWaveLayout layout;
  layout.Format = {Le16(&raw[0]), Le16(&raw[2]), Le32(&raw[4]), Le32(&raw[8]), Le16(&raw[12]), Le16(&raw[14])};
  if (layout.Format.FormatTag != WaveFormatPcm) return std::nullopt;

  const auto data = FindChunk(walk, {fmt->Next(), riffEnd}, DataId);
  if (!data || data->Size == 0) return std::nullopt;
  // Samples that are cut short are refused, not trimmed: with the RIFF end at 1000 and data at 44,
  // at most 956 bytes pass.
  if (data->Size > riffEnd - std::min(data->DataStart, riffEnd)) return std::nullopt;
  if (data->Size > MaxWaveDataSize) {
    const std::string line = Text("a wave of %u sample bytes stays silent: a sound may have at most %u.",
                                  {std::to_string(data->Size), std::to_string(MaxWaveDataSize)});
    std::fprintf(stderr, "velmora: %s\n", line.c_str());
    return std::nullopt;
  }
  layout.DataOffset = data->DataStart;
  layout.DataSize = data->Size;
  return layout;
}

std::optional<TWaveImage> ParseWave(std::span<const std::uint8_t> file) {
  TMemorySource source(file);
  const auto layout = FindWaveLayout(source);
  if (!layout) return std::nullopt;
  return TWaveImage{layout->Format, file.subspan(layout->DataOffset, layout->DataSize)};
}

bool IsPlayableFormat(const TWaveFormat& format) {
  if (format.Channels < 1 || format.Channels > 2) return false;
  if (format.BitsPerSample != 8 && format.BitsPerSample != 16) return false;
  if (format.SamplesPerSec < MinRate || format.SamplesPerSec > MaxRate) return false;
  // 16-bit stereo needs 2 * 16 / 8 = 4. This also rules out zero, by which MixedSize and
  // ConvertSamples would divide.
  return format.BlockAlign == format.Channels * format.BitsPerSample / 8;
}
