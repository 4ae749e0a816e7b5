// The game's windows are named by the desktop id unless the player named them otherwise.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/WindowClass.h"

namespace {

TEST(WindowClass, TheDesktopIdUnlessThePlayerChoseAClass) {
  struct TCase {
    const char* Given;
    std::string Expected;
  };
  const TCase cases[] = {{nullptr, AppId}, {"MyDock.Velmora", "MyDock.Velmora"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Given ? c.Given : "unset");
    for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
      if (c.Given) ::setenv(name, c.Given, 1); else ::unsetenv(name);
    }
    ClaimWindowClass();
    for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
      const char* value = SDL_getenv(name);
      ASSERT_NE(value, nullptr) << name;
      EXPECT_EQ(value, c.Expected) << name;
    }
  }
  ::unsetenv("SDL_VIDEO_X11_WMCLASS");
  ::unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
}

// Docks match the window to the entry named by the same id, and the entry says so itself.
TEST(WindowClass, IsTheDesktopEntrysIdAndItsStartupClass) {
  const std::string entry = std::string(VELMORA_SOURCE_DIR) + "/resources/" + AppId + ".desktop";
  std::ifstream file(entry);
  ASSERT_TRUE(file) << entry;
  std::string line;
  std::string startupClass;
  while (std::getline(file, line))
    if (line.rfind("StartupWMClass=", 0) == 0) startupClass = line.substr(line.find('=') + 1);
  EXPECT_EQ(startupClass, AppId);
}

}  // namespace
