#include "media/SynthLog.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <initializer_list>

void QuietSynthWarnings() {
  // The mixer's own copy, found only when it is already loaded: nothing of FluidSynth is linked in.
  void* library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return;
  auto* setLog = reinterpret_cast<decltype(fluid_set_log_function)*>(dlsym(library, "fluid_set_log_function"));
  if (setLog != nullptr)
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) setLog(level, nullptr, nullptr);
  dlclose(library);
}
