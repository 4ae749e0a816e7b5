#include <cstdio>
#include <exception>
#include <memory>

#include "app/MainUtDX.h"
#include "platform/Application.h"
#include "platform/Texts.h"

int main() {
  UsePlayerLanguage();
  try {
    Application.Initialize();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora: %s\n", error.what());
    return ExitError;
  }
  Application.Title = Text("Velmora");
  Application.CreateForm(std::make_unique<TBasic>());
  return Application.Run();
}
