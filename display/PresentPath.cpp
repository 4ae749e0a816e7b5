#include "display/PresentPath.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "platform/Texts.h"

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsOff(const char* value) { return std::strcmp(value, "0") == 0 || Lower(value) == "false"; }

#if defined(SDL_VIDEO_DRIVER_X11)
// Without DRI2 or DRI3 (or NVIDIA's own GLX) the X server gives Mesa no device to draw with:
// OpenGL is then the software rasterizer or indirect rendering over the wire, slow either way.
bool XServerRendersDirectly(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  // SDL has libX11 loaded already; asking it for one function keeps the build free of it.
  void* library = SDL_LoadObject("libX11.so.6");
  if (library == nullptr) return true;
  using TQueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto* query = reinterpret_cast<TQueryExtension>(SDL_LoadFunction(library, "XQueryExtension"));
  bool direct = query == nullptr;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (!direct && query(info.info.x11.display, extension, &opcode, &event, &error) != 0) direct = true;
  }
  SDL_UnloadObject(library);
  return direct;
}
#else
bool XServerRendersDirectly(SDL_Window*) { return true; }
#endif

}  // namespace

TPresentPath ChosenByUser(std::string& why) {
#if defined(__EMSCRIPTEN__)
  // A page's canvas is scaled and composited by the browser: a 2D canvas that gets only the
  // changed rows costs it a fraction of a WebGL canvas redrawn whole (bench/web/page-cost.mjs).
  why = Text("the page's canvas");
  return TPresentPath::WindowSurface;
#else
  const char* value = SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION");
  if (value == nullptr || *value == '\0') return TPresentPath::Choose;
  why = std::string("SDL_FRAMEBUFFER_ACCELERATION=") + value;
  return IsOff(value) ? TPresentPath::WindowSurface : TPresentPath::Renderer;
#endif
}

std::string SoftwareGlBeforehand(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "dummy") == 0) return Text("no OpenGL on the dummy video driver");
  if (const char* always = SDL_getenv("LIBGL_ALWAYS_SOFTWARE"); always != nullptr && *always != '\0' && !IsOff(always))
    return Text("LIBGL_ALWAYS_SOFTWARE is set");
  if (const char* gallium = SDL_getenv("GALLIUM_DRIVER"); gallium != nullptr && IsSoftwareRendererName(gallium))
    return std::string("GALLIUM_DRIVER=") + gallium;
  if (driver != nullptr && std::strcmp(driver, "x11") == 0 && !XServerRendersDirectly(window))
    return Text("no direct rendering on this X server");
  return {};
}

bool IsSoftwareRendererName(const std::string& name) {
  const std::string lower = Lower(name);
  static constexpr std::array<const char*, 6> Software{"llvmpipe", "softpipe", "swrast", "software",
                                                       "swiftshader", "gdi generic"};
  return std::any_of(Software.begin(), Software.end(),
                     [&](const char* word) { return lower.find(word) != std::string::npos; });
}
