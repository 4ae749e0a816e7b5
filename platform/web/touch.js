// A finger on the game as the pointer the game knows: a tap is the left button at that point,
// a long press the right button (the selected person walks there), and a finger held near an
// edge pushes the pointer against it, so the view scrolls as it does under the mouse. The game
// (SDL) gets mouse events only; the touches themselves never reach it.
'use strict';

function VelmoraTouch(canvas, width, height) {
  const LongPress = 500;   // ms a finger stays down for the right button
  const Held = 100;        // ms a button stays down: the game reads it once a frame
  const Slop = 12;         // CSS px a finger may wander and still tap
  const EdgeReach = 24;    // CSS px from the game's edge that count as at the edge

  let finger = null;  // {id, x, y, startX, startY, timer, pressed}

  // SDL learns the buttons from mouse events, which carry whole CSS pixels: on a screen that
  // shows the game scaled down, some game pixels (the last column and row among them) have no
  // CSS pixel of their own. So the game pixel the finger means is also told apart
  // (Module.velmoraPointer, platform/GamePointerWeb.cpp), until a real mouse moves.
  function mouse(type, [clientX, clientY, gameX, gameY], button, buttons) {
    canvas.dispatchEvent(new MouseEvent(type, {clientX, clientY, screenX: clientX, screenY: clientY, button, buttons,
                                               bubbles: true, cancelable: true, view: window}));
    if (window.Module) window.Module.velmoraPointer = [gameX, gameY];
  }
  canvas.addEventListener('mousemove', (event) => {
    if (event.isTrusted && window.Module) window.Module.velmoraPointer = null;
  }, true);

  // The finger's point: the CSS pixel for SDL, inside the canvas, and the game pixel. Near an
  // edge it is pushed onto the game's edge; with `inward`, kept a game pixel inside instead,
  // so that a lifted finger leaves no push behind.
  function place(x, y, inward) {
    const box = canvas.getBoundingClientRect();
    const axis = (v, low, high, pixels) => {
      let game = Math.floor((v - low) * pixels / (high - low));
      if (!inward && v <= low + EdgeReach) game = 0;
      if (!inward && v >= high - EdgeReach) game = pixels - 1;
      game = inward ? Math.min(Math.max(game, 1), pixels - 2) : Math.min(Math.max(game, 0), pixels - 1);
      const client = Math.min(Math.max(Math.round(low + (game + 0.5) * (high - low) / pixels), Math.ceil(low)),
                              Math.ceil(high) - 1);
      return [client, game];
    };
    const [clientX, gameX] = axis(x, box.left, box.right, width);
    const [clientY, gameY] = axis(y, box.top, box.bottom, height);
    return [clientX, clientY, gameX, gameY];
  }

  function click(x, y, button) {
    const at = place(x, y, false);
    mouse('mousemove', at, 0, 0);
    mouse('mousedown', at, button, button === 2 ? 2 : 1);
    setTimeout(() => mouse('mouseup', at, button, 0), Held);
  }

  function start(event) {
    const touch = event.changedTouches[0];
    if (finger || !touch) return;
    const at = place(touch.clientX, touch.clientY, false);
    finger = {id: touch.identifier, x: touch.clientX, y: touch.clientY, startX: touch.clientX, startY: touch.clientY,
              pressed: false};
    mouse('mousemove', at, 0, 0);
    finger.timer = setTimeout(() => {
      if (!finger) return;
      finger.pressed = true;
      click(finger.x, finger.y, 2);
    }, LongPress);
  }

  function move(event) {
    for (const touch of event.changedTouches) {
      if (!finger || touch.identifier !== finger.id) continue;
      finger.x = touch.clientX;
      finger.y = touch.clientY;
      if (Math.hypot(finger.x - finger.startX, finger.y - finger.startY) > Slop) clearTimeout(finger.timer);
      mouse('mousemove', place(finger.x, finger.y, false), 0, 0);
    }
  }

  function end(event) {
    for (const touch of event.changedTouches) {
      if (!finger || touch.identifier !== finger.id) continue;
      clearTimeout(finger.timer);
      const tap = !finger.pressed && event.type === 'touchend' &&
                  Math.hypot(touch.clientX - finger.startX, touch.clientY - finger.startY) <= Slop;
      if (tap) click(touch.clientX, touch.clientY, 0);
      // No push at the edge outlives the finger.
      const rest = place(touch.clientX, touch.clientY, true);
      setTimeout(() => mouse('mousemove', rest, 0, 0), tap ? 2 * Held : 0);
      finger = null;
    }
  }

  // Taken before SDL's own listeners on the canvas see them; the browser's scrolling, zooming
  // and emulated mouse events are left out too.
  const handlers = {touchstart: start, touchmove: move, touchend: end, touchcancel: end};
  for (const [type, handler] of Object.entries(handlers)) {
    window.addEventListener(type, (event) => {
      if (event.target !== canvas && event.target !== document.body && event.target !== document.documentElement) return;
      event.stopPropagation();
      if (event.cancelable) event.preventDefault();
      handler(event);
    }, {capture: true, passive: false});
  }
  return {
    // Whether this screen is a touch screen, for the hint.
    touchScreen: () => navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches,
  };
}
