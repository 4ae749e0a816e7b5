/*
 * Starts the game: it reads the command line, then the remembered settings, brings the platform
 * up, fills in the window's choices and runs the application loop, whose result is the exit code.
 * Usage errors, help and version return before the platform is initialised, so they open no
 * window.
 */
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/MainUtDX.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/DisplayLoss.h"
#include "platform/KeptFolder.h"
#include "platform/MapPlaces.h"
#include "platform/SettingsFile.h"
#include "platform/Settings.h"
#include "platform/Texts.h"
#include "platform/Usage.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  // Comes first, since the error and usage texts below are already meant for the player's
  // language.
  UsePlayerLanguage();
  // Skips the program name; with argc 0 both ends are argv and the list is empty.
  const TParsedCommandLine line = ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (!line.Error.empty()) {
    std::fprintf(stderr, "velmora: %s (%s)\n", line.Error.c_str(), Text("velmora --help lists the options"));
    return ExitUsage;
  }
  const std::string settingsPath = SettingsPath();
  if (line.Options.Help) {
    std::fputs(UsageText(settingsPath).c_str(), stdout);
    return ExitNormal;
  }
  if (line.Options.Version) {
    std::printf("velmora %s\n", VELMORA_VERSION);
    return ExitNormal;
  }
  const TRememberedSettings remembered = ReadSettings(settingsPath);
  for (const std::string& ignored : remembered.Ignored) std::fprintf(stderr, "%s\n", ignored.c_str());

  try {
    Application.Initialize();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora: %s\n", error.what());
    return ExitError;
  }
  EndWhenTheDisplayGoes();
  OpenKeptFolder(SavedMapPath());
  Application.Title = Text("Velmora");
  auto window = std::make_unique<TBasic>();
  window->Places = ChooseMapPlaces(line.Options);
  window->StartFullScreen = StartFullScreen(line.Options.FullScreen, remembered, FullScreen);
  window->OnFullScreenChosen = [settingsPath, remembered](bool fullScreen) {
    // Starts from the settings read at launch, so the other remembered values are passed on
    // unchanged.
    TRememberedSettings chosen = remembered;
    chosen.FullScreen = fullScreen;
    std::string error;
    if (!WriteSettings(settingsPath, chosen, error))
      std::fprintf(stderr, "%s\n",
                   Text("velmora: the choice could not be remembered in %s: %s", {settingsPath, error}).c_str());
  };
  // The window is handed over here and the local pointer is empty afterwards, so its choices are
  // set above.
  Application.CreateForm(std::move(window));
  return Application.Run();
}
