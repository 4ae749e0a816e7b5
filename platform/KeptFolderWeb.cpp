#include "platform/KeptFolder.h"

#include <emscripten.h>

namespace {
// The browser's storage (IndexedDB) mounted at the folder and read in, so that the map is chosen
// from what the last visit saved; the page learns whether a saved map is there. A storage the
// browser refuses (a private window, say) leaves an empty folder: the shipped map plays.
EM_ASYNC_JS(void, MountKeptFolder, (const char* folderName, const char* fileName), {
  const folder = UTF8ToString(folderName);
  const file = UTF8ToString(fileName);
  try {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    await new Promise((resolve) => FS.syncfs(true, (error) => {
      if (error) console.warn('velmora: the browser storage could not be read', error);
      resolve();
    }));
  } catch (error) {
    console.warn('velmora: no browser storage for saves', error);
  }
  if (Module.velmoraPage && Module.velmoraPage.keptMap) Module.velmoraPage.keptMap(FS.analyzePath(file).exists);
});
}  // namespace

void OpenKeptFolder(const std::string& savePath) {
  const std::size_t slash = savePath.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  MountKeptFolder(savePath.substr(0, slash).c_str(), savePath.c_str());
}
