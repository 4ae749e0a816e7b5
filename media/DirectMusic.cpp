/*
 * Plays one tune at a time, with a performance that drives the device and a loader that reads
 * files. Init has to succeed first, then LoadMidi supplies the tune that Play starts. Stop also
 * drops the tune, so playing again needs another LoadMidi.
 */
#include "media/DirectMusic.h"

TDirectMusic::~TDirectMusic() {
  // Each tune keeps the mixer open itself, so releasing the device first is safe.
  DirectMusic.reset();
  Performance.reset();
  Loader.reset();
  Segment.reset();
  SegmentState.reset();
}

bool TDirectMusic::Init(const std::shared_ptr<TSoundDevice>& device, std::span<const char* const> soundFonts) {
  DirectMusic.reset();
  Performance = TMusicPerformance::Create(device);
  if (!Performance) return false;
  DirectMusic = Performance->Device();
  Loader = TMusicLoader::Create(soundFonts);
  if (!Loader) return false;
  Ready = true;
  return true;
}

bool TDirectMusic::LoadMidi(const std::string& fileName) {
  if (!Ready) return false;
  // Stop empties Segment as well, so if the new load fails, the old tune is gone too.
  if (Segment) Stop();
  Segment = LoadSegment(*Performance, *Loader, fileName);
  return Segment != nullptr;
}

bool TDirectMusic::Play() {
  if (!Ready || !Segment) return false;
  SegmentState.reset();
  SegmentState = Performance->PlaySegment(*Segment);
  return SegmentState != nullptr;
}

void TDirectMusic::Stop() {
  if (!Ready || !Segment) return;
  Performance->Stop();
  Segment.reset();
}

std::optional<TMusicPath> SplitMusicPath(const std::string& fileName) {
  // "music/a.mid" gives "music" and "a.mid"; "/a.mid" gives an empty folder, which the loader
  // takes as the root.
  const auto slash = fileName.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return TMusicPath{fileName.substr(0, slash), fileName.substr(slash + 1)};
}

std::shared_ptr<TMusicSegment> LoadSegment(TMusicPerformance& performance, TMusicLoader& loader,
                                           const std::string& fileName) {
  const auto path = SplitMusicPath(fileName);
  if (!path) return nullptr;
  const int result = loader.SetSearchDirectory(path->Directory);
  // Loading the next tune from the same folder returns 1, which is as good as 0.
  if (result != 0 && result != 1) return nullptr;
  // FluidSynth reads the soundfont's instruments while it loads the tune: nothing else to download.
  return loader.GetObject(path->Name, performance);
}
