#include "media/MusicEngine.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "media/MidiCheck.h"
#include "media/MusicSynth.h"
#include "platform/RegularFile.h"
#include "platform/Texts.h"
#include "platform/Ticks.h"

std::shared_ptr<TMusicSegment> TMusicSegment::Load(std::shared_ptr<TSoundDevice> device,
                                                   std::vector<std::uint8_t> file, const std::string& soundFont) {
  auto segment = std::make_shared<TMusicSegment>(std::move(device), nullptr, std::move(file));
  segment->Tune = LoadTune(segment->File, soundFont);
  if (segment->Tune == nullptr) return nullptr;
  return segment;
}

TMusicSegment::TMusicSegment(std::shared_ptr<TSoundDevice> device, TTune* music, std::vector<std::uint8_t> file)
    : Device(std::move(device)), Tune(music), File(std::move(file)) {}

TMusicSegment::~TMusicSegment() {
  // Freeing a playing tune halts it first, and it goes before the bytes it was made from.
  if (Tune != nullptr) FreeTune(Tune);
}

int TMusicSegment::PlayCount() const {
  if (Repeats >= static_cast<std::uint32_t>(INT_MAX)) return -1;
  return static_cast<int>(Repeats) + 1;
}

std::shared_ptr<TMusicPerformance> TMusicPerformance::Create(const std::shared_ptr<TSoundDevice>& device) {
  auto output = device ? device : TSoundDevice::Open();
  if (!output) return nullptr;
  return std::shared_ptr<TMusicPerformance>(new TMusicPerformance(std::move(output)));
}

std::shared_ptr<TSegmentState> TMusicPerformance::PlaySegment(const TMusicSegment& segment) {
  const int plays = segment.PlayCount();
  if (!PlayTune(segment.Music(), plays)) return nullptr;
  return std::make_shared<TSegmentState>(TSegmentState{plays, GetTickCount()});
}

void TMusicPerformance::Stop() { HaltTune(); }

bool TMusicPerformance::Playing() { return TunePlaying(); }

std::shared_ptr<TMusicLoader> TMusicLoader::Create(std::span<const char* const> soundFonts) {
  // The mixer plays silence with a missing or damaged soundfont rather than failing, so look
  // first, and go on down the list past one that does not load.
  for (const char* font : soundFonts) {
    if (font == nullptr || !SoundFontExists(font)) continue;
    if (const std::uint64_t bytes = SoundFontBytes(font); bytes > MaxSoundFontBytes) {
      std::fprintf(stderr, Text("velmora: the soundfont %s holds %llu bytes, more than the %llu music may take; the next one is tried.\n"),
                   font, static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(MaxSoundFontBytes));
      continue;
    }
    if (SoundFontLoads(font)) return std::shared_ptr<TMusicLoader>(new TMusicLoader(font));
    std::fprintf(stderr, Text("velmora: the soundfont %s does not load; the next one is tried.\n"), font);
  }
  return nullptr;
}

int TMusicLoader::SetSearchDirectory(const std::string& directory) {
  std::error_code error;
  if (!std::filesystem::is_directory(directory.empty() ? "/" : directory, error)) return -1;
  if (DirectorySet && directory == Directory) return 1;
  Directory = directory;
  DirectorySet = true;
  return 0;
}

std::shared_ptr<TMusicSegment> TMusicLoader::GetObject(const std::string& fileName,
                                                       const TMusicPerformance& performance) {
  if (!DirectorySet) return nullptr;
  // Read once: the bytes checked are the bytes the sequencer plays. One byte over the limit tells a
  // file that is too large from one that just fits.
  const auto read = ReadRegularFile(Directory + "/" + fileName, MaxMidiBytes + 1);
  if (!read) return nullptr;
  auto file = QuarterNoteTiming(*read);
  if (!file) {
    std::fprintf(stderr, Text("velmora: %s stays silent: its SMPTE timing does not parse.\n"), fileName.c_str());
    return nullptr;
  }
  const TMidiCheck check = CheckMidi(*file);
  if (!check.Ok()) {
    std::fprintf(stderr, Text("velmora: %s stays silent: %s.\n"), fileName.c_str(), Text(DescribeMidiVerdict(check.Why)));
    return nullptr;
  }
  return TMusicSegment::Load(performance.Device(), std::move(*file), Font);
}
