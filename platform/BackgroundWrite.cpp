/*
 * Passes file writes to one worker thread through a single waiting slot guarded by a mutex. Write
 * fills the slot and wakes Run, which writes with the mutex released and queues the outcome for
 * TakeResult. The destructor lets Run empty the slot, then joins it.
 */
#include "platform/BackgroundWrite.h"

#include <utility>

TBackgroundWriter::TBackgroundWriter() = default;

TBackgroundWriter::~TBackgroundWriter() {
  {
    const std::lock_guard guard(Lock);
    Ending = true;
  }
  Wake.notify_all();
  if (Worker.joinable()) Worker.join();
}

void TBackgroundWriter::Write(std::string path, std::vector<std::uint8_t> bytes) {
  {
    const std::lock_guard guard(Lock);
    // A job still waiting here is replaced and never yields a result.
    Waiting = TJob{std::move(path), std::move(bytes)};
    if (!Worker.joinable()) Worker = std::thread([this] { Run(); });
  }
  Wake.notify_all();
}

std::optional<TWriteResult> TBackgroundWriter::TakeResult() {
  const std::lock_guard guard(Lock);
  if (Results.empty()) return std::nullopt;
  const TWriteResult result = Results.front();
  Results.erase(Results.begin());
  return result;
}

bool TBackgroundWriter::Busy() {
  const std::lock_guard guard(Lock);
  return Writing || Waiting.has_value();
}

void TBackgroundWriter::Run() {
  std::unique_lock guard(Lock);
  for (;;) {
    Wake.wait(guard, [this] { return Waiting.has_value() || Ending; });
    // Whatever was asked for before the end is still written.
    if (!Waiting) return;
    TJob job = std::move(*Waiting);
    Waiting.reset();
    // Set before unlocking, so Busy stays true although the slot is now empty.
    Writing = true;
    guard.unlock();
    const TWriteResult result = WriteFileAtomically(job.Path, job.Bytes);
    guard.lock();
    Writing = false;
    Results.push_back(result);
  }
}
