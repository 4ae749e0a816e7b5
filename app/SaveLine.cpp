/*
 * Decides whether a save message is still due on the screen, and turns a write result into the
 * player's words.
 */
#include "app/SaveLine.h"

#include "platform/Texts.h"
#include "platform/Ticks.h"

const std::string* TSaveLine::Current(std::uint32_t now) const {
  // Shown at tick 5000, the line is returned up to 6999 and is gone at 7000.
  if (Text.empty() || TicksSince(Since, now) >= SaveLineMillis) return nullptr;
  return &Text;
}

std::string SaveResultText(TWriteResult result) {
  switch (result) {
    case TWriteResult::Written: return Text("Map saved");
    case TWriteResult::NoFolder: return Text("Not saved: the folder cannot be made");
    case TWriteResult::ReadOnly: return Text("Not saved: the folder is read-only");
    case TWriteResult::DiskFull: return Text("Not saved: the disk is full");
    case TWriteResult::NotAFile: return Text("Not saved: the path is not a regular file");
    case TWriteResult::Failed: break;
  }
  return Text("Not saved: the system refused to write the file");
}
