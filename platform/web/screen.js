// The page as the game's screen, for SDL's emscripten driver; linked with --js-library.
mergeInto(LibraryManager.library, {
  // SDL gives the page control back after every present with a zero sleep. Here it lasts until
  // the page's next animation frame, the browser's vertical blank: a present then blocks as a
  // vsync'd one does on the desktop, and the frames follow requestAnimationFrame.
  emscripten_sleep__deps: ['$safeSetTimeout', '$callUserCallback'],
  emscripten_sleep: function(ms) {
    // Marked for HostYield (platform/HostLoopWeb.cpp): the page has had control in this turn.
    Module['velmoraYielded'] = true;
    Asyncify.handleSleep((wakeUp) => {
      // As safeSetTimeout does: the program's exit there is its end, not an error.
      if (ms === 0) requestAnimationFrame(() => callUserCallback(wakeUp));
      else safeSetTimeout(wakeUp, ms);
    });
  },
  // The screen is the canvas, at the game's own size: full screen fills it exactly, and the page
  // scales it to the browser window (page.js) as a monitor scales a smaller mode. The monitor
  // itself is never taken over.
  emscripten_get_screen_size: function(width, height) {
    const canvas = Module['canvas'];
    HEAP32[width >> 2] = canvas.width;
    HEAP32[height >> 2] = canvas.height;
  },
  emscripten_request_fullscreen_strategy: function(target, deferUntilInEventHandler, strategy) {
    return 0;
  },
});
