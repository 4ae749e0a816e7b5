#include "platform/BackgroundWrite.h"

#include <emscripten.h>

#include <utility>

namespace {
// The file is written into the page's file system at once (a copy in memory, quick); the
// browser's storage then takes it in the background, and only that makes it a save.
EM_JS(void, StartStoreSync, (), {
  Module.velmoraStoreSync = 'pending';
  FS.syncfs(false, (error) => {
    Module.velmoraStoreSync = error ? 'failed' : 'done';
    if (error) console.warn('velmora: the browser storage refused the saved map', error);
    else if (Module.velmoraPage && Module.velmoraPage.keptMap) Module.velmoraPage.keptMap(true);
  });
});

// 0 idle, 1 under way, 2 done, 3 failed; a finished state is taken once.
EM_JS(int, TakeStoreSync, (), {
  const state = Module.velmoraStoreSync;
  if (state === 'done' || state === 'failed') {
    Module.velmoraStoreSync = '';
    return state === 'done' ? 2 : 3;
  }
  return state === 'pending' ? 1 : 0;
});
}  // namespace

TBackgroundWriter::TBackgroundWriter() = default;

TBackgroundWriter::~TBackgroundWriter() = default;

void TBackgroundWriter::Write(std::string path, std::vector<std::uint8_t> bytes) {
  TJob job{std::move(path), std::move(bytes)};
  if (Writing) {
    Waiting = std::move(job);
    return;
  }
  Start(job);
}

void TBackgroundWriter::Start(const TJob& job) {
  const TWriteResult result = WriteFileAtomically(job.Path, job.Bytes);
  if (result != TWriteResult::Written) {
    Results.push_back(result);
    return;
  }
  Writing = true;
  StartStoreSync();
}

void TBackgroundWriter::Poll() {
  if (Writing) {
    const int state = TakeStoreSync();
    if (state < 2) return;
    Writing = false;
    Results.push_back(state == 2 ? TWriteResult::Written : TWriteResult::Failed);
  }
  if (Waiting) {
    const TJob job = std::move(*Waiting);
    Waiting.reset();
    Start(job);
  }
}

std::optional<TWriteResult> TBackgroundWriter::TakeResult() {
  Poll();
  if (Results.empty()) return std::nullopt;
  const TWriteResult result = Results.front();
  Results.erase(Results.begin());
  return result;
}

bool TBackgroundWriter::Busy() {
  Poll();
  return Writing || Waiting.has_value();
}
