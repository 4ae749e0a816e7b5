#pragma once
// The small objects behind the music player: a performance that plays tunes on the mixer,
// a loader that reads Standard MIDI Files with a General MIDI soundfont, and the loaded tune.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>


#include "media/SoundDevice.h"

// The synthesizer's tune, opaque here so that users of the music player need no SDL.
struct TTune;

// One loaded MIDI file, ready to play on the device it was loaded for.
class TMusicSegment {
 public:
  // The synthesizer's tune made from `file` in memory with that soundfont; empty when it is refused.
  static std::shared_ptr<TMusicSegment> Load(std::shared_ptr<TSoundDevice> device, std::vector<std::uint8_t> file,
                                             const std::string& soundFont);
  // file: the bytes the tune was made from, kept for as long as the tune.
  TMusicSegment(std::shared_ptr<TSoundDevice> device, TTune* music, std::vector<std::uint8_t> file = {});
  ~TMusicSegment();
  TMusicSegment(const TMusicSegment&) = delete;
  TMusicSegment& operator=(const TMusicSegment&) = delete;

  // How many more times the tune plays after the first.
  void SetRepeats(std::uint32_t repeats) { Repeats = repeats; }
  std::uint32_t GetRepeats() const { return Repeats; }
  // The synthesizer's play count: the first play and the repeats, -1 for endless.
  int PlayCount() const;
  TTune* Music() const { return Tune; }

 private:
  // Keeps the mixer open for as long as the tune exists.
  std::shared_ptr<TSoundDevice> Device;
  TTune* Tune;
  std::uint32_t Repeats = 0;
  std::vector<std::uint8_t> File;
};

// What one start of a tune was given; only kept.
struct TSegmentState {
  int PlayCount = 0;
  std::uint32_t StartTicks = 0;
};

class TMusicPerformance {
 public:
  // Plays through the given device, or opens the default one when given none.
  static std::shared_ptr<TMusicPerformance> Create(const std::shared_ptr<TSoundDevice>& device);
  const std::shared_ptr<TSoundDevice>& Device() const { return Output; }
  // Starts the tune at once in place of whatever plays; empty when the mixer refuses.
  std::shared_ptr<TSegmentState> PlaySegment(const TMusicSegment& segment);
  // Silences the music from the next mixed buffer on.
  void Stop();
  // Whether a tune is playing its plays.
  static bool Playing();

 private:
  explicit TMusicPerformance(std::shared_ptr<TSoundDevice> device) : Output(std::move(device)) {}
  std::shared_ptr<TSoundDevice> Output;
};

class TMusicLoader {
 public:
  // Takes the first soundfont of the list that the synthesizer reads and that fits in
  // MaxSoundFontBytes, with one line on stderr for each damaged or larger one passed over; empty
  // when there is none.
  static std::shared_ptr<TMusicLoader> Create(std::span<const char* const> soundFonts);
  // 0 when the folder changed, 1 when it was already set, -1 when it does not exist.
  // The empty folder is the root.
  int SetSearchDirectory(const std::string& directory);
  // The Standard MIDI File of that name in the search folder, loaded for the performance's device;
  // empty unless CheckMidi finds it playable.
  std::shared_ptr<TMusicSegment> GetObject(const std::string& fileName, const TMusicPerformance& performance);
  const std::string& SearchDirectory() const { return Directory; }
  const std::string& SoundFont() const { return Font; }

 private:
  explicit TMusicLoader(std::string font) : Font(std::move(font)) {}
  std::string Font;
  std::string Directory;
  bool DirectorySet = false;
};
