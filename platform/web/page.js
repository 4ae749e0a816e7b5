// The page around the game: the canvas scaled to the window, the sound started at the first
// click or key, the message box, the offer between the saved and the shipped map, and the notice
// when the game has ended.
'use strict';

(() => {
  // The page's texts in the player's language, from the game's catalogs (texts.js): Korean for
  // a Korean browser, English for every other, as the game itself chooses.
  const language = /^ko(?![a-z])/i.test(navigator.language || '') ? 'ko' : 'en';
  const catalog = (typeof VelmoraTexts === 'object' && VelmoraTexts[language]) || {};
  const Text = (id) => catalog[id] || id;
  document.documentElement.lang = language;
  document.title = Text('Velmora');
  document.getElementById('box-ok').textContent = Text('OK');
  document.getElementById('ended-title').textContent = Text('The game has ended.');
  document.getElementById('ended-again').textContent = Text('To play again, reload the page.');

  const canvas = document.getElementById('canvas');
  // The game's screen size, as the build wrote it into the page: the screen SDL sees (screen.js).
  const Width = canvas.width;
  const Height = canvas.height;
  const hint = document.getElementById('hint');
  hint.textContent = Text('Click or press a key to start the sound.');

  // The largest whole factor that fits, as the desktop's full screen does; a window smaller
  // than the game gets it scaled down whole instead of cut.
  function fit() {
    const fits = Math.min(window.innerWidth / Width, window.innerHeight / Height);
    const scale = fits >= 1 ? Math.floor(fits) : fits;
    const w = Math.round(Width * scale);
    const h = Math.round(Height * scale);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.floor((window.innerWidth - w) / 2) + 'px';
    canvas.style.top = Math.floor((window.innerHeight - h) / 2) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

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

  function startSound() {
    routeMixer();
    if (audio.state !== 'running') audio.resume().catch(() => {});
    hint.hidden = true;
    Module.velmoraMusic.start();
  }
  for (const type of ['mousedown', 'keydown', 'touchstart']) window.addEventListener(type, startSound, true);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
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
    velmoraPage: {showMessage, keptMap},
    velmoraMusic: VelmoraMusic(audio, master),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onExit: ended,
    // The game ended before any frame (an error during set-up) or at F12: the page says so.
    onAbort: () => ended(1),
  };
  canvas.focus();
})();
