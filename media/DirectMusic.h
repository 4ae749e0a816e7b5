#pragma once
// Background music: one Standard MIDI File played by FluidSynth through the effects player's mixer.
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "media/MusicEngine.h"
#include "media/SoundDevice.h"
#include "platform/Settings.h"

class TDirectMusic {
 public:
  // Not ready and holding nothing until Init.
  TDirectMusic() = default;
  // Gives the references up in field order.
  ~TDirectMusic();
  TDirectMusic(const TDirectMusic&) = delete;
  TDirectMusic& operator=(const TDirectMusic&) = delete;

  // device: the effects player's device field, read now; when it is empty the default device is opened.
  bool Init(const std::shared_ptr<TSoundDevice>& device,
            std::span<const char* const> soundFonts = SoundFontPaths);
  // fileName with its folder; a tune already loaded is stopped and freed first.
  bool LoadMidi(const std::string& fileName);
  bool Play();
  // Silences the music at once and frees the tune.
  void Stop();

  bool Ready = false;
  std::shared_ptr<TSoundDevice> DirectMusic;
  std::shared_ptr<TMusicPerformance> Performance;
  std::shared_ptr<TMusicLoader> Loader;
  std::shared_ptr<TMusicSegment> Segment;
  std::shared_ptr<TSegmentState> SegmentState;
};

struct TMusicPath {
  std::string Directory;  // without its trailing "/"; empty for the root
  std::string Name;
};

// Splits at the last "/"; a name without a folder gives nothing.
std::optional<TMusicPath> SplitMusicPath(const std::string& fileName);

// The tune, or empty when the folder, the file or the soundfont lets it down, or when the file is
// not a tune FluidSynth can play without holding up the game (CheckMidi).
std::shared_ptr<TMusicSegment> LoadSegment(TMusicPerformance& performance, TMusicLoader& loader,
                                           const std::string& fileName);
