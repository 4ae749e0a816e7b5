#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/MainUtDX.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/KeptFolder.h"
#include "platform/MapPlaces.h"

int main(int argc, char** argv) {
  const TParsedCommandLine line =
      ParseCommandLine(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{});
  // The launcher answers --help and --version given alone; beside other arguments they are a
  // mistake, not a start.
  const std::string error = !line.Error.empty()                                ? line.Error
                            : line.Options.Help || line.Options.Version ? "--help and --version stand alone"
                                                                        : "";
  if (!error.empty()) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 2;
  }
  try {
    Application.Initialize();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora: %s\n", error.what());
    return ExitError;
  }
  OpenKeptFolder(SavedMapPath());
  Application.Title = "Velmora";
  auto window = std::make_unique<TBasic>();
  window->Places = ChooseMapPlaces(line.Options);
  Application.CreateForm(std::move(window));
  return Application.Run();
}
