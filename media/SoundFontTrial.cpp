#include "media/SoundFontTrial.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/RegularFile.h"

namespace {

// The mixer's own FluidSynth, reached at run time: only its declarations are compiled in.
struct TLibraryClose {
  void operator()(void* library) const { dlclose(library); }
};

template <typename F>
F* Find(void* library, const char* name) {
  return reinterpret_cast<F*>(dlsym(library, name));
}

constexpr std::array<int, 5> LogLevels{FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG};

// FluidSynth hands a soundfont its own reader refuses to libinstpatch, which complains through
// GLib's default log handler; GLib comes with FluidSynth, so it is looked up, not linked.
using TGLogFunc = void (*)(const char*, int, const char*, void*);
using TSetDefaultHandler = TGLogFunc(TGLogFunc, void*);

class TQuietGLib {
 public:
  TQuietGLib() : Set(reinterpret_cast<TSetDefaultHandler*>(dlsym(RTLD_DEFAULT, "g_log_set_default_handler"))) {
    if (Set != nullptr) Kept = Set([](const char*, int, const char*, void*) {}, nullptr);
  }
  ~TQuietGLib() {
    if (Set != nullptr) Set(Kept, nullptr);
  }
  TQuietGLib(const TQuietGLib&) = delete;
  TQuietGLib& operator=(const TQuietGLib&) = delete;

 private:
  TSetDefaultHandler* Set;
  TGLogFunc Kept = nullptr;
};

}  // namespace

bool FluidSynthReadsSoundFont(const std::string& path) {
  // Anything but a RIFF "sfbk" form would go on to FluidSynth's DLS reader, whose library writes
  // its complaints straight to stderr.
  const auto head = ReadRegularFile(path, 12);
  if (!head || head->size() < 12 || !std::equal(head->begin(), head->begin() + 4, "RIFF") ||
      !std::equal(head->begin() + 8, head->end(), "sfbk"))
    return false;
  const std::unique_ptr<void, TLibraryClose> library(dlopen("libfluidsynth.so.3", RTLD_NOW));
  if (!library) return true;
  void* lib = library.get();
  auto* setLog = Find<decltype(fluid_set_log_function)>(lib, "fluid_set_log_function");
  auto* newSettings = Find<decltype(new_fluid_settings)>(lib, "new_fluid_settings");
  auto* setInt = Find<decltype(fluid_settings_setint)>(lib, "fluid_settings_setint");
  auto* deleteSettings = Find<decltype(delete_fluid_settings)>(lib, "delete_fluid_settings");
  auto* newSynth = Find<decltype(new_fluid_synth)>(lib, "new_fluid_synth");
  auto* deleteSynth = Find<decltype(delete_fluid_synth)>(lib, "delete_fluid_synth");
  auto* load = Find<decltype(fluid_synth_sfload)>(lib, "fluid_synth_sfload");
  if (!setLog || !newSettings || !setInt || !deleteSettings || !newSynth || !deleteSynth || !load) return true;

  // Quiet for the trial, then every level as it was.
  std::array<fluid_log_function_t, LogLevels.size()> kept{};
  for (std::size_t i = 0; i < LogLevels.size(); ++i) kept[i] = setLog(LogLevels[i], nullptr, nullptr);
  bool reads = false;
  const TQuietGLib quiet;
  if (fluid_settings_t* settings = newSettings()) {
    setInt(settings, "synth.dynamic-sample-loading", 1);
    if (fluid_synth_t* synth = newSynth(settings)) {
      reads = load(synth, path.c_str(), 0) != FLUID_FAILED;
      deleteSynth(synth);
    }
    deleteSettings(settings);
  }
  for (std::size_t i = 0; i < LogLevels.size(); ++i) setLog(LogLevels[i], kept[i], nullptr);
  return reads;
}
