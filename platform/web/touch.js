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

  function mouse(type, x, y, button, buttons) {
    canvas.dispatchEvent(new MouseEvent(type, {clientX: x, clientY: y, screenX: x, screenY: y, button, buttons,
                                               bubbles: true, cancelable: true, view: window}));
  }

  // The finger's point, pushed onto the game's edge when it is near one; with `inward`, kept a
  // game pixel inside instead, so that a lifted finger leaves no push behind. Mouse events carry
  // whole CSS pixels, and SDL maps them to game pixels rounding down and clamps them to the
  // game's screen: an edge is the box's own border, inside is a whole pixel that maps within.
  function place(x, y, inward) {
    const box = canvas.getBoundingClientRect();
    const axis = (v, low, high, pixels) => {
      const size = high - low;
      if (inward) {
        const first = Math.ceil(size / pixels), last = Math.ceil(size * (pixels - 1) / pixels) - 1;
        return low + Math.min(Math.max(Math.round(v - low), first), last);
      }
      if (v <= low + EdgeReach) return low;
      if (v >= high - EdgeReach) return high;
      return Math.round(v);
    };
    return [axis(x, box.left, box.right, width), axis(y, box.top, box.bottom, height)];
  }

  function click(x, y, button) {
    const [px, py] = place(x, y, false);
    mouse('mousemove', px, py, 0, 0);
    mouse('mousedown', px, py, button, button === 2 ? 2 : 1);
    setTimeout(() => mouse('mouseup', px, py, button, 0), Held);
  }

  function start(event) {
    const touch = event.changedTouches[0];
    if (finger || !touch) return;
    const [x, y] = place(touch.clientX, touch.clientY, false);
    finger = {id: touch.identifier, x: touch.clientX, y: touch.clientY, startX: touch.clientX, startY: touch.clientY,
              pressed: false};
    mouse('mousemove', x, y, 0, 0);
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
      const [x, y] = place(finger.x, finger.y, false);
      mouse('mousemove', x, y, 0, 0);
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
      const [x, y] = place(touch.clientX, touch.clientY, true);
      setTimeout(() => mouse('mousemove', x, y, 0, 0), tap ? 2 * Held : 0);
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
