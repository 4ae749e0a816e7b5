// The page around the game: the canvas scaled to the visible screen, the progress until the
// first frame, the sound started at the first click, tap or key and silent in a hidden tab, the
// full-screen and mute controls, the keys left to the rest of the page when the game lacks the
// focus, the message box, the offer between the saved and the shipped map, and the notice when
// the game has ended.
'use strict';

(() => {
  // The page's texts in the player's language, from the game's catalogs (texts.js): Korean for
  // a Korean browser, English for every other, as the game itself chooses.
  const language = /^ko(?![a-z])/i.test(navigator.language || '') ? 'ko' : 'en';
  const catalog = (typeof VelmoraTexts === 'object' && VelmoraTexts[language]) || {};
  const Text = (id) => catalog[id] || id;
  document.documentElement.lang = language;
  // The tab shows the game's own caption in the player's language, as the game's window will
  // title it once it runs: no change of title at the first frame.
  document.title = Text('롤플레잉 예제');
  document.getElementById('box-ok').textContent = Text('OK');
  document.getElementById('ended-title').textContent = Text('The game has ended.');
  document.getElementById('ended-again').textContent = Text('To play again, reload the page.');

  const canvas = document.getElementById('canvas');
  // The game's screen size, as the build wrote it into the page: the screen SDL sees (screen.js).
  const Width = canvas.width;
  const Height = canvas.height;
  const touch = VelmoraTouch(canvas, Width, Height);
  const hint = document.getElementById('hint');
  hint.textContent = touch.touchScreen()
    ? Text('Tap to start the sound. Tap a person to select it, hold a place to walk there, hold near an edge to scroll.')
    : Text('Click or press a key to start the sound.');

  // The largest whole factor that fits the visible screen, as the desktop's full screen does; a
  // screen smaller than the game (a phone's) gets it scaled down whole instead of cut.
  function fit() {
    const view = window.visualViewport;
    const width = Math.min(document.documentElement.clientWidth || Infinity, view ? view.width : window.innerWidth);
    const height = Math.min(document.documentElement.clientHeight || Infinity, view ? view.height : window.innerHeight);
    const fits = Math.min(width / Width, height / Height);
    const scale = fits >= 1 ? Math.floor(fits) : fits;
    const w = Math.floor(Width * scale);
    const h = Math.floor(Height * scale);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.floor((width - w) / 2) + 'px';
    canvas.style.top = Math.floor((height - h) / 2) + 'px';
  }
  window.addEventListener('resize', fit);
  window.visualViewport?.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  // Until the first frame: the game's code and data as they arrive, then its start.
  const loading = document.getElementById('loading');
  const loadingDone = document.getElementById('loading-done');
  document.getElementById('loading-text').textContent = Text('Loading the game...');
  const arrived = {code: 0, data: 0};
  function progress() {
    // The code is most of what comes before the first frame, the data the rest.
    const share = Math.min(1, 0.8 * arrived.code + 0.2 * arrived.data);
    loadingDone.style.width = (100 * share).toFixed(1) + '%';
    loading.setAttribute('aria-valuenow', String(Math.round(100 * share)));
  }
  function firstFrame() {
    loading.hidden = true;
    // A visited page starts offline, and a new build replaces the kept one when it is there;
    // the worker keeps its copies only after the first frame, from the browser's own cache.
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch((error) => console.warn('service worker: ' + error));
    }
  }
  // Emscripten's own report of the data's download: "Downloading data... (loaded/total)".
  function setStatus(text) {
    const bytes = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (bytes && Number(bytes[2]) > 0) arrived.data = Number(bytes[1]) / Number(bytes[2]);
    progress();
  }
  // The WebAssembly fetched here rather than by emscripten, to count its bytes as they come.
  // A compressed response tells the compressed length, so the count is held below the end.
  function instantiateWasm(imports, done) {
    fetch('velmora.wasm', {credentials: 'same-origin'}).then(async (response) => {
      if (!response.ok) throw new Error('velmora.wasm: ' + response.status);
      const total = Number(response.headers.get('content-length')) || 0;
      const parts = [];
      let length = 0;
      const reader = response.body.getReader();
      for (;;) {
        const {done: end, value} = await reader.read();
        if (end) break;
        parts.push(value);
        length += value.length;
        if (total > 0) arrived.code = Math.min(0.95, length / Math.max(total, length * 1.05));
        progress();
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      arrived.code = 1;
      progress();
      const made = await WebAssembly.instantiate(bytes, imports);
      done(made.instance, made.module);
    }).catch((error) => {
      console.warn(String(error));
      ended(1);
    });
    return {};
  }

  // One audio context for the mixer (footsteps) and the synthesizer (the tune), both through
  // one master gain: browsers let it sound only after the player's first click or key.
  const audio = new AudioContext();
  const master = audio.createGain();
  master.connect(audio.destination);

  // SDL connects its mixer straight to the speakers; it joins the master once it is open.
  function routeMixer() {
    const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
    if (!node || node.velmoraRouted) return;
    node.disconnect();
    node.connect(master);
    node.velmoraRouted = true;
  }

  // Muted or not is the player's choice, kept in the page's storage.
  const MutedKey = 'velmora-muted';
  const muteButton = document.getElementById('mute');
  let muted = false;
  try {
    muted = localStorage.getItem(MutedKey) === '1';
  } catch {
    // Storage refused (a private window, say): the choice lasts for this visit.
  }
  function setMuted(on) {
    muted = on;
    master.gain.value = on ? 0 : 1;
    muteButton.setAttribute('aria-pressed', String(on));
    muteButton.title = on ? Text('Sound on (M)') : Text('Mute (M)');
    muteButton.setAttribute('aria-label', muteButton.title);
    try {
      localStorage.setItem(MutedKey, on ? '1' : '0');
    } catch {
      // As above.
    }
  }
  setMuted(muted);

  // A hidden tab is silent; the sound comes back with the frames, which the browser holds
  // while the tab is hidden.
  let soundStarted = false;
  function followVisibility() {
    if (document.visibilityState === 'hidden') audio.suspend().catch(() => {});
    else if (soundStarted) audio.resume().catch(() => {});
  }
  document.addEventListener('visibilitychange', followVisibility);

  function startSound() {
    routeMixer();
    if (document.visibilityState !== 'hidden' && audio.state !== 'running') audio.resume().catch(() => {});
    soundStarted = true;
    hint.hidden = true;
    Module.velmoraMusic.start();
  }
  // Keys count only while the game has them (see gameHasKeys).
  for (const type of ['mousedown', 'touchstart', 'touchend']) window.addEventListener(type, startSound, true);
  window.addEventListener('keydown', (event) => { if (gameHasKeys(event)) startSound(); }, true);

  // The game takes the keys while it has the focus: the canvas, or nothing in particular. A
  // click anywhere else on the page (a field, say) leaves that its keys.
  function gameHasKeys(event) {
    const target = event.target;
    return target === canvas || target === document.body || target === document.documentElement ||
           target === document || target === window || (target && target.closest && !!target.closest('#controls'));
  }
  for (const type of ['keydown', 'keyup', 'keypress']) {
    document.addEventListener(type, (event) => { if (!gameHasKeys(event)) event.stopPropagation(); });
  }
  // A press on the margins round the game gives it the focus, as one on the game does.
  window.addEventListener('mousedown', (event) => {
    if (event.target === document.body || event.target === document.documentElement) {
      event.preventDefault();
      canvas.focus();
    }
  }, true);
  canvas.addEventListener('mousedown', () => canvas.focus());

  // No menu of the browser's anywhere over the game, margins and controls included; a field or
  // a link of the page keeps its own.
  document.addEventListener('contextmenu', (event) => {
    const target = event.target;
    if (target && target.closest && target.closest('input, textarea, select, a, [contenteditable]')) return;
    event.preventDefault();
  });

  // The whole page in full screen, the game scaled into it; the browser leaves it on Escape too.
  const fullScreenButton = document.getElementById('full-screen');
  function setFullScreenLabel() {
    fullScreenButton.title = document.fullscreenElement ? Text('Leave full screen (F)') : Text('Full screen (F)');
    fullScreenButton.setAttribute('aria-label', fullScreenButton.title);
    fullScreenButton.setAttribute('aria-pressed', String(!!document.fullscreenElement));
  }
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
  }
  document.addEventListener('fullscreenchange', setFullScreenLabel);
  setFullScreenLabel();
  fullScreenButton.addEventListener('click', () => {
    toggleFullScreen();
    canvas.focus();
  });
  muteButton.addEventListener('click', () => {
    setMuted(!muted);
    canvas.focus();
  });
  // F and M are the page's, not the game's; Alt+Enter, the desktop's key for full screen, is
  // the page's full screen here too.
  window.addEventListener('keydown', (event) => {
    if (!gameHasKeys(event) || event.ctrlKey || event.metaKey || event.repeat) return;
    const key = event.key.toLowerCase();
    const fullScreen = (key === 'f' && !event.altKey) || (key === 'enter' && event.altKey);
    if (!fullScreen && !(key === 'm' && !event.altKey)) return;
    event.stopPropagation();
    event.preventDefault();
    if (fullScreen) toggleFullScreen();
    else setMuted(!muted);
  }, true);
  // From now on SDL's pointer position is real (platform/GamePointerWeb.cpp).
  for (const type of ['mousemove', 'mousedown']) {
    canvas.addEventListener(type, () => { Module.velmoraPointerSeen = true; }, {capture: true, once: true});
  }

  function showMessage(caption, text) {
    const box = document.getElementById('box');
    const ok = document.getElementById('box-ok');
    document.getElementById('box-caption').textContent = caption;
    document.getElementById('box-text').textContent = text;
    box.hidden = false;
    ok.focus();
    return new Promise((resolve) => {
      const close = () => {
        box.hidden = true;
        ok.removeEventListener('click', close);
        window.removeEventListener('keydown', key, true);
        canvas.focus();
        resolve();
      };
      const key = (event) => {
        if (event.key === 'Enter' || event.key === 'Escape') {
          event.stopPropagation();
          event.preventDefault();
          close();
        }
      };
      ok.addEventListener('click', close);
      window.addEventListener('keydown', key, true);
    });
  }

  // A saved map plays unless the address asks for the shipped one (?shipped-map), as the
  // desktop's --shipped-map does: the save stays until Ctrl+S writes over it. The offer to go the
  // other way appears once the game has read the browser's storage.
  const shippedMap = new URLSearchParams(location.search).has('shipped-map');
  function keptMap(exists) {
    if (!exists) return;
    const kept = document.getElementById('kept');
    const link = document.getElementById('kept-switch');
    document.getElementById('kept-text').textContent =
        shippedMap ? 'Playing the shipped map; your saved map stays until Ctrl+S.' : 'Playing your saved map.';
    link.textContent = shippedMap ? 'Play the saved map' : 'Start from the shipped map';
    link.href = shippedMap ? location.pathname : location.pathname + '?shipped-map';
    kept.hidden = false;
  }
  // Ctrl+S is the game's: the browser's own "save page" must not open over it.
  window.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's') event.preventDefault();
  }, true);

  function ended(code) {
    Module.velmoraMusic.stop();
    hint.hidden = true;
    loading.hidden = true;
    canvas.hidden = true;
    document.getElementById('ended-why').textContent =
        code === 0 ? Text('It was closed with F12 or Escape.') : Text('It ended after an error (see the message above).');
    document.getElementById('ended').hidden = false;
    document.title = Text('Velmora (ended)');
  }

  // An exit while the program waits on the page (its message box) reaches the page as a rejected
  // promise: that is the program's end, reported by onExit, not an error.
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });

  window.Module = {
    canvas,
    audioContext: audio,
    master,
    SDL2: {audioContext: audio},
    arguments: shippedMap ? ['--shipped-map'] : [],
    velmoraPage: {showMessage, keptMap, firstFrame},
    setStatus,
    instantiateWasm,
    velmoraMusic: VelmoraMusic(audio, master),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onExit: ended,
    // The game ended before any frame (an error during set-up) or at F12: the page says so.
    onAbort: () => ended(1),
  };
  canvas.focus();

})();
