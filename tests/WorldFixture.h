#pragma once
// A small world with an empty flat map, three persons and a host that records every
// footstep and close request.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "media/SurfaceRecovery.h"
#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameFrame.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"

struct TRecordingSound : TSoundPort {
  std::vector<std::int32_t> Pans;
  int Plays = 0;
  void SetPan(std::int32_t slot, std::int32_t pan) override {
    EXPECT_EQ(slot, 1);
    Pans.push_back(pan);
  }
  void Play(std::int32_t slot) override {
    EXPECT_EQ(slot, 1);
    ++Plays;
  }
};

struct TRecordingHost : TWorldHost {
  TRecordingSound Recorder;
  int Closes = 0;
  TSoundPort& SoundPort() override { return Recorder; }
  // The game's recovery over this host's surfaces (no primary); tests paint their own sheets, so
  // nothing is reloaded.
  bool CheckResult(HRESULT result) override {
    return CheckDisplayResult(result, [this] { return RestoreSurfaces(); });
  }
  virtual HRESULT RestoreSurfaces() {
    return RestoreLostSurfaces({nullptr, BackBuffer.Get(), SpriteSheets[1].Get(), false}, {});
  }
  void PresentFrame() override { ++Presents; }
  int Presents = 0;
  void Close() override { ++Closes; }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyTableReset();
    RandSeed();
    WalkFrame = 6;
    FaceCount = 2;
    GameSystem = std::make_unique<TSystem>();
    for (int n = 1; n <= 3; ++n) GameSystem->Persons[n] = std::make_unique<TPerson>(n);
    GameSystem->Map = std::make_unique<TMap>(TMap::TEmpty{});
    Basic = &Host;
    // Persons parked far apart so they do not meet unless a test puts them together.
    Place(1, 50, 50);
    Place(2, 10, 90);
    Place(3, 90, 10);
  }
  void TearDown() override {
    Basic = nullptr;
    GameSystem.reset();
    KeyTableReset();
  }

  TMap& Map() { return *GameSystem->Map; }
  TPerson& Person(int n) { return *GameSystem->Persons[n]; }

  void Place(int n, int x, int y) {
    TPerson& p = Person(n);
    if (Map().GetCell(Occupant, p.X, p.Y) == n) Map().SetCell(Occupant, p.X, p.Y, 0);
    p.X = x;
    p.Y = y;
    Map().SetCell(Occupant, x, y, static_cast<std::uint8_t>(n));
  }

  // A path of characters that name no step keeps a person still, neither walking nor wandering.
  void Hold(int n) {
    Person(n).AtWill = false;
    Person(n).Path.assign(10000, '0');
  }

  // One frame of the persons' half of the game frame.
  void Frame() { WorldStep(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  static void Press(int code) {
    KeyTableDown(code);
    KeyTableUp(code);
  }

  TRecordingHost Host;
};

// A file in the test's temporary folder holding the given bytes.
inline std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path = std::filesystem::temp_directory_path() / ("velmora_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path.string();
}
