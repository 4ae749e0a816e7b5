// Ctrl+S: the map kept on disk without holding a frame up, and the line that says how it went.
#include <cstdio>

#include "app/MainUtDX.h"
#include "platform/Ticks.h"
#include "world/GameSystem.h"
#include "world/MapSave.h"

void TBasic::SaveMap() {
  if (!GameSystem || !GameSystem->Map) return;
  if (Places.Save.empty()) {
    const std::string line = SaveResultText(TWriteResult::NoFolder);
    std::fprintf(stderr, "velmora: %s\n", line.c_str());
    SaveLine.Show(line, GetTickCount());
    return;
  }
  Saver->Write(Places.Save, MapAsItStands(*GameSystem));
}

void TBasic::TakeSaveResults() {
  while (const std::optional<TWriteResult> result = Saver->TakeResult()) {
    const std::string line = SaveResultText(*result);
    if (*result != TWriteResult::Written) std::fprintf(stderr, "velmora: %s: %s\n", line.c_str(), Places.Save.c_str());
    SaveLine.Show(line, GetTickCount());
  }
}
