#pragma once
// Files replaced whole (WriteFileAtomically) away from the frames, so that no frame waits for
// the disk. One write at a time; a write asked for while another is under way waits, and a
// newer one asked for meanwhile takes its place. The page's form writes at once and reports
// when the browser's storage holds the file.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"

class TBackgroundWriter {
 public:
  TBackgroundWriter();
  // Finishes every write asked for before it returns: ending the game loses no save.
  ~TBackgroundWriter();
  TBackgroundWriter(const TBackgroundWriter&) = delete;
  TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;

  void Write(std::string path, std::vector<std::uint8_t> bytes);
  // How the oldest finished write that nobody took yet went; nullopt when none is waiting.
  std::optional<TWriteResult> TakeResult();
  // True while a write is asked for or under way.
  bool Busy();

 private:
  struct TJob {
    std::string Path;
    std::vector<std::uint8_t> Bytes;
  };
  // The desktop's worker thread.
  void Run();
  // The page's form: the write, then the storage's turn.
  void Start(const TJob& job);
  void Poll();

  std::mutex Lock;
  std::condition_variable Wake;
  std::optional<TJob> Waiting;
  bool Writing = false;
  bool Ending = false;
  std::vector<TWriteResult> Results;
  // Started with the first write: a player who never saves has no extra thread.
  std::thread Worker;
};
