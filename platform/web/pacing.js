// Browser forms of two waits the desktop code makes through SDL; linked with --js-library.
mergeInto(LibraryManager.library, {
  // SDL gives the page control back after every present with a zero sleep. Here it lasts until
  // the page's next animation frame, the browser's vertical blank: a present then blocks as a
  // vsync'd one does on the desktop, and the frames follow requestAnimationFrame.
  emscripten_sleep__deps: ['$safeSetTimeout', '$callUserCallback'],
  emscripten_sleep: function(ms) {
    Asyncify.handleSleep((wakeUp) => {
      // As safeSetTimeout does: the program's exit there is its end, not an error.
      if (ms === 0) requestAnimationFrame(() => callUserCallback(wakeUp));
      else safeSetTimeout(wakeUp, ms);
    });
  },
  // Full screen for a page is the whole browser window, which the page fills already (it scales
  // the canvas, index.html); the monitor itself is never taken over.
  emscripten_request_fullscreen_strategy: function(target, deferUntilInEventHandler, strategy) {
    return 0;
  },
});
