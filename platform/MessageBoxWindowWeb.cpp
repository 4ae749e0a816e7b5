#include <emscripten.h>

#include "platform/MessageBoxWindow.h"

namespace {
// The page draws the box in its own HTML (any script the browser has fonts for) and settles
// once OK, Enter or Escape closes it; the game waits for that as it waits for a desktop box.
EM_ASYNC_JS(int, PageMessageBox, (const char* text, const char* caption), {
  if (!Module.velmoraPage) return 0;
  await Module.velmoraPage.showMessage(UTF8ToString(caption), UTF8ToString(text));
  return 1;
});
}  // namespace

TBoxLimits BoxLimitsOn(int) { return {TMessageBoxView::MaxWidth, 480}; }

bool RunMessageBox(const std::string& text, const std::string& caption, SDL_Window*) {
  return PageMessageBox(text.c_str(), caption.c_str()) != 0;
}
