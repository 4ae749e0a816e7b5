#pragma once
// The short line that tells the player how a save went, shown for two seconds.
#include <cstdint>
#include <string>

#include "platform/AtomicFile.h"

// How long the line stays on the screen.
constexpr std::uint32_t SaveLineMillis = 2000;

class TSaveLine {
 public:
  void Show(std::string text, std::uint32_t now) {
    Text = std::move(text);
    Since = now;
  }
  // The line to draw at tick `now`; null once its time is up.
  const std::string* Current(std::uint32_t now) const;

 private:
  std::string Text;
  std::uint32_t Since = 0;
};

// "Map saved", or why not, in the player's language.
std::string SaveResultText(TWriteResult result);
