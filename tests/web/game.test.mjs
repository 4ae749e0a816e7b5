// The browser build, end to end in headless Chromium: it starts clean and shows the game's first
// scene, walks with footsteps and the tune, paints the cell under the pointer, and F12 ends it.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {captureFrames, nextFrame, openGame, reference, tapAudio, waitFor, waitForFog, waitForLitLand} from './harness.mjs';

// Game pixels around the centre, where the selected person stands lit, and the ring's box.
const Centre = [220, 165, 200, 150];
const RingBox = [295, 234, 50, 30];
// The pointer rests at the centre until it moves: its sprite and the cursor diamonds there are
// not part of the scene.
const PointerBox = [270, 190, 100, 100];
// Half the width of the lit land round the persons on the first screen, in game pixels.
const LitRadius = 220;

// The tests' readings run in the page (window.velmoraPictures): lit land is r + g + b > 0.15,
// the ring's green g > 0.78 with r and b under 0.4, as the desktop's end-to-end checks read them.

describe('the first screen', () => {
  let game;
  before(async () => { game = await openGame({captureFirst: 12}); });
  after(async () => { await game?.close(); });

  test('shows the lit land with the ring, no error on the console', async () => {
    const first = await waitFor('a frame with the lit land', 10, () => game.page.evaluate((centre) => {
      const frame = window.velmoraFrames.find((f) => velmoraPictures.fraction(f.pixels, centre, (r, g, b) => r + g + b > 0.15) > 0.5);
      return frame ? {at: frame.at, index: window.velmoraFrames.indexOf(frame)} : null;
    }, Centre));
    // How soon is a benchmark's figure (bench/web/run.mjs), not this test's.
    console.log(`the first lit frame came ${Math.round(first.at)} ms after the page started`);
    const readings = await game.page.evaluate((index, centre, box) => {
      const pixels = window.velmoraFrames[index].pixels;
      return {
        lit: velmoraPictures.fraction(pixels, centre, (r, g, b) => r + g + b > 0.15),
        ring: velmoraPictures.fraction(pixels, box, (r, g, b) => g > 0.78 && r < 0.4 && b < 0.4),
      };
    }, first.index, Centre, RingBox);
    assert.ok(readings.ring > 0.005, `no green ring at the centre (${readings.ring})`);
    // No click or key yet: the sound waits for one, and the page says so.
    assert.equal(await game.page.evaluate(() => document.getElementById('hint').hidden), false);
    assert.deepEqual(game.errors, []);
  });

  // The reference has every cell explored; the game starts with the unexplored ones under fog.
  // So the lit land round the persons (an ellipse of the view's proportions) must be the
  // reference's pixel for pixel; beyond it, only the fog's edge may differ.
  test('draws the lit land of the headless reference picture pixel for pixel', async () => {
    const result = await game.page.evaluate(async (png, centre, mask, radius) => {
      const expected = await velmoraPictures.decode(png);
      const frame = window.velmoraFrames.find((f) => velmoraPictures.fraction(f.pixels, centre, (r, g, b) => r + g + b > 0.15) > 0.5);
      const [mx, my, mw, mh] = mask;
      const count = {same: 0, wrong: 0, outside: 0};
      let firstWrong = null;
      for (let y = 0; y < 480; ++y)
        for (let x = 0; x < 640; ++x) {
          if (x >= mx && x < mx + mw && y >= my && y < my + mh) continue;
          if (Math.hypot(x - 320, (y - 240) * 2) >= radius) {
            ++count.outside;
            continue;
          }
          const i = (y * 640 + x) * 4;
          const a = frame.pixels, b = expected;
          // Compared in the display's own 5-6-5 terms: the expansion to 8 bits is the viewer's.
          if ((a[i] >> 3) === (b[i] >> 3) && (a[i + 1] >> 2) === (b[i + 1] >> 2) && (a[i + 2] >> 3) === (b[i + 2] >> 3)) {
            ++count.same;
          } else {
            ++count.wrong;
            firstWrong ??= {x, y, got: [a[i], a[i + 1], a[i + 2]], want: [b[i], b[i + 1], b[i + 2]]};
          }
        }
      return {...count, firstWrong};
    }, reference('scene.png'), Centre, PointerBox, LitRadius);
    assert.equal(result.wrong, 0, `pixels unlike the reference: ${JSON.stringify(result)}`);
    assert.ok(result.same > 60000, `too little of the scene compared: ${JSON.stringify(result)}`);
  });
});

describe('playing', () => {
  let game;
  before(async () => { game = await openGame(); });
  after(async () => { await game?.close(); });

  // Each step builds on the one before: the first click also starts the sound.
  test('a right click far away makes the view glide with footsteps, and the tune plays', async () => {
    const {page} = game;
    await waitFor('the audio device', 10, () => page.evaluate(() => !!(Module.SDL2?.audio?.scriptProcessorNode)));
    const frame = () => nextFrame(page);
    await frame();
    await page.evaluate(() => { window.velmoraBefore = window.velmoraFrames[0].pixels; });
    // Two cells on in x and one in y from the person, as the desktop's walk check clicks.
    await page.mouse.move(420, 227);
    await page.mouse.down({button: 'right'});
    await page.mouse.up({button: 'right'});
    const clicked = Date.now();
    const mixer = await tapAudio(page, 'mixer');
    const music = await tapAudio(page, 'music');
    const master = await tapAudio(page, 'master');
    // A quarter of the centre changing, as the desktop's walk check asks.
    await waitFor('the view to glide', 5, async () => {
      await frame();
      return page.evaluate((centre) => velmoraPictures.changed(window.velmoraBefore, window.velmoraFrames[0].pixels, centre) > 7500, Centre);
    });
    assert.equal(await page.evaluate(() => document.getElementById('hint').hidden), true, 'the hint outlived the click');
    await waitFor('footsteps from the mixer', 5, async () => (await mixer.peak()) > 0.01);
    await waitFor('the tune', 15, async () => (await music.now()) > 0.01);
    console.log(`the tune sounded ${Date.now() - clicked} ms after the first click; footsteps peak RMS ${(await mixer.peak()).toFixed(3)}`);
    await waitFor('the tune on the master output', 5, async () => (await master.now()) > 0.01);
    // Once, with the desktop's 10,000 repeats: 10,001 plays.
    assert.deepEqual((await page.evaluate(() => window.velmoraTunePlays)).map(([, plays]) => plays), [10001]);
    assert.deepEqual(game.errors, []);
  });

  test('F12 ends the game, silences it, and the page says so', async () => {
    const {page} = game;
    await page.keyboard.press('F12');
    await waitFor('the notice that the game has ended', 5, () => page.evaluate(() => !document.getElementById('ended').hidden));
    const master = await tapAudio(page, 'master');
    const music = await tapAudio(page, 'music');
    await waitFor('silence', 5, async () => (await master.now()) === 0 && (await music.now()) === 0);
    const text = await page.evaluate(() => document.getElementById('ended').innerText);
    assert.match(text, /The game has ended/);
    assert.match(text, /reload the page/);
    assert.deepEqual(game.errors, []);
  });
});

describe('pointer picking in a scaled page', () => {
  // 1300 x 1000: the game at twice its size, 10 px in from the left and 20 from the top.
  const scale = 2, left = 10, top = 20;
  let game;
  before(async () => { game = await openGame({width: 1300, height: 1000}); });
  after(async () => { await game?.close(); });

  test('a digit held with the pointer at a point paints the cell under that point', async () => {
    const {page} = game;
    // Lit land well left of the persons, who walk about on their own near the centre.
    const point = {x: 160, y: 330};
    await waitForLitLand(page, Centre);
    const Cell = [point.x - 50, point.y - 66, 100, 80];
    await page.mouse.move(left + scale * point.x + scale / 2, top + scale * point.y + scale / 2);
    // The pointer's diamonds settle on the cell first: the paint is then all that changes.
    const frame = () => nextFrame(page);
    await waitFor('the pointer to settle on the cell', 5, async () => {
      await frame();
      return page.evaluate((cell) => {
        const now = window.velmoraFrames[0].pixels;
        const settled = window.velmoraSettle && velmoraPictures.changed(window.velmoraSettle, now, cell) === 0;
        window.velmoraSettle = now;
        return settled;
      }, Cell);
    });
    await page.keyboard.down('5');
    // The painted cell's neighbours redraw their edges too, so the change is read near the point:
    // its centre must lie on the cell under the point (a cell is 90 x 45 game pixels).
    const near = [point.x - 90, point.y - 45, 180, 90];
    let change;
    try {
      change = await waitFor('the paint', 5, async () => {
        await frame();
        return page.evaluate((cell, [x0, y0, w, h]) => {
          const before = window.velmoraSettle, now = window.velmoraFrames[0].pixels;
          if (velmoraPictures.changed(before, now, cell) < 200) return null;
          let count = 0, sx = 0, sy = 0;
          for (let y = y0; y < y0 + h; ++y)
            for (let x = x0; x < x0 + w; ++x) {
              const i = (y * 640 + x) * 4;
              if (before[i] === now[i] && before[i + 1] === now[i + 1] && before[i + 2] === now[i + 2]) continue;
              ++count; sx += x; sy += y;
            }
          return {count, x: sx / count, y: sy / count};
        }, Cell, near);
      });
    } finally {
      await page.keyboard.up('5');
    }
    console.log('the paint round', JSON.stringify(point), JSON.stringify(change));
    assert.ok(Math.abs(change.x - point.x) < 45 && Math.abs(change.y - point.y) < 23,
              `the paint centres at (${change.x}, ${change.y}), off the cell under ${JSON.stringify(point)}`);
    assert.deepEqual(game.errors, []);
  });

  test('shows the arrow as the browser\'s pointer at the page\'s scale, its two pictures in turn, none in the canvas', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    const point = {x: 160, y: 330};
    await page.mouse.move(left + scale * point.x + scale / 2, top + scale * point.y + scale / 2);
    const arrow = [point.x, point.y, 18, 18];
    await captureFrames(page, 2);
    const pointers = await page.evaluate(async () => {
      const canvas = document.getElementById('canvas');
      const seen = new Set();
      for (let turn = 0; turn < 12; ++turn) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        seen.add(canvas.style.cursor);
      }
      const sizes = [];
      for (const css of seen) {
        const image = new Image();
        image.src = /url\("?([^")]*)"?\)/.exec(css)?.[1] ?? '';
        await image.decode().catch(() => {});
        sizes.push([image.naturalWidth, image.naturalHeight]);
      }
      return {css: [...seen], sizes};
    });
    assert.equal(pointers.css.length, 2, JSON.stringify(pointers.css.map((c) => c.slice(-20))));
    for (const css of pointers.css) assert.match(css, /^url\("data:image\/png;base64,[^"]+"\) 0 0, none$/);
    // The sheet's 18-pixel arrow, at twice the size as the game is.
    assert.deepEqual(pointers.sizes, [[36, 36], [36, 36]]);
    const still = await waitFor('two frames', 5, () => page.evaluate((box) => window.velmoraFrames.length === 2 &&
      velmoraPictures.changed(window.velmoraFrames[0].pixels, window.velmoraFrames[1].pixels, box) === 0 ? 'still' : null, arrow));
    assert.equal(still, 'still', 'the canvas changed under the arrow');
    assert.deepEqual(game.errors, []);
  });

  test('the pointer against the right edge scrolls the view off the island', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    // The mouse came in over the canvas long ago: the window had the pointer from the start.
    await page.mouse.move(left + scale * 639 + scale / 2, top + scale * 240);
    try {
      // Only a scroll takes the centre into the fog; a walker the view follows keeps it lit.
      await waitForFog(page, Centre, 'the view to scroll into the fog');
      // A scrolling view shows no pointer.
      assert.equal(await page.evaluate(() => document.getElementById('canvas').style.cursor), 'none');
    } finally {
      await page.mouse.move(left + scale * 320, top + scale * 240);
    }
    assert.deepEqual(game.errors, []);
  });
});

describe('Escape', () => {
  let game;
  before(async () => { game = await openGame(); });
  after(async () => { await game?.close(); });

  test('ends the game as F12 does', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    await page.keyboard.press('Escape');
    await waitFor('the notice that the game has ended', 5, () => page.evaluate(() => !document.getElementById('ended').hidden));
    assert.match(await page.evaluate(() => document.getElementById('ended-why').textContent), /F12 or Escape/);
    assert.deepEqual(game.errors, []);
  });
});

describe('an error at start', () => {
  let game;
  // The map cut to 100 bytes in the page's file system, as a damaged file would be.
  const damaged = (script) => script.replace(/("filename":"\/Map\.Dat","start":0,"end":)[^}]+/, '$1100');
  before(async () => { game = await openGame({rewrite: {'velmora.js': damaged}}); });
  after(async () => { await game?.close(); });

  test('is shown in the page\'s box; once it is closed the page says the game ended after an error', async () => {
    const {page} = game;
    const text = await waitFor('the message box', 10, () => page.evaluate(() =>
      document.getElementById('box').hidden ? null : document.getElementById('box-text').textContent));
    assert.match(text, /Map\.Dat.*damaged/);
    await page.keyboard.press('Enter');
    await waitFor('the notice that the game has ended', 5, () => page.evaluate(() => !document.getElementById('ended').hidden));
    assert.match(await page.evaluate(() => document.getElementById('ended-why').textContent), /after an error/);
    assert.deepEqual(game.errors, []);
  });
});

describe('a Korean browser', () => {
  let game;
  const damaged = (script) => script.replace(/("filename":"\/Map\.Dat","start":0,"end":)[^}]+/, '$1100');
  before(async () => { game = await openGame({rewrite: {'velmora.js': damaged}, language: 'ko-KR'}); });
  after(async () => { await game?.close(); });

  test('gets the page and the damaged map\'s box in Korean', async () => {
    const {page} = game;
    assert.equal(await page.evaluate(() => navigator.language), 'ko-KR');
    const text = await waitFor('the message box', 10, () => page.evaluate(() =>
      document.getElementById('box').hidden ? null : document.getElementById('box-text').textContent));
    assert.match(text, /^맵 파일 "\/Map\.Dat" 이\(가\) 손상되었습니다: 50000 바이트가 필요한데 100 바이트뿐입니다\.$/);
    assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.getElementById('hint').textContent,
                                                document.getElementById('box-ok').textContent]),
                     ['ko', '소리를 켜려면 클릭하거나 키를 누르세요.', '확인']);
    await page.keyboard.press('Enter');
    await waitFor('the notice that the game has ended', 5, () => page.evaluate(() => !document.getElementById('ended').hidden));
    assert.match(await page.evaluate(() => document.getElementById('ended').innerText), /게임이 끝났습니다\.[^]*오류로 끝났습니다/);
    assert.deepEqual(game.errors, []);
  });
});

describe('a soundfont that is no soundfont', () => {
  let game;
  before(async () => { game = await openGame({replace: {'TimGM6mb.sf2': {status: 200, body: 'not a soundfont'}}}); });
  after(async () => { await game?.close(); });

  test('leaves the game running and silent, as the desktop is without one', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    // The synthesizer loads at the click at the latest; with the soundfont in, it has tried.
    const fetched = ['TimGM6mb.sf2', 'js-synthesizer.min.js'].map((name) =>
      page.waitForResponse((response) => response.url().endsWith('/' + name), {timeout: 10000}));
    await page.mouse.click(320, 240);
    const music = await tapAudio(page, 'music');
    await Promise.all(fetched);
    // Turns, not presents: a still scene presents nothing.
    const turns = await page.evaluate(() => window.velmoraTurns);
    await waitFor('frames going on', 5, async () => (await page.evaluate(() => window.velmoraTurns)) > turns + 60);
    // Silence: FluidSynth's empty output measures about 2e-8 (below -150 dB), not the tune's 0.01 and more.
    assert.ok((await music.peak()) < 1e-4, `the synthesizer sounded (${await music.peak()})`);
    assert.deepEqual(game.errors.filter((e) => !/fluidsynth/i.test(e)), []);
  });
});

describe('the page losing the focus', () => {
  let game;
  before(async () => { game = await openGame(); });
  after(async () => { await game?.close(); });

  test('pauses the game as the desktop\'s full screen does, and it comes back with its picture', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    const counts = () => page.evaluate(() => ({ticks: window.velmoraTicks, presents: window.velmoraPresents}));
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    // The frames already under way end within a few of the browser's frames; then, over 30 more,
    // the game presents none.
    const ticks = async (n) => {
      const from = (await counts()).ticks;
      await waitFor(`${n} browser frames`, 5, async () => (await counts()).ticks >= from + n);
      return counts();
    };
    const blurred = await ticks(10);
    const paused = await ticks(30);
    assert.equal(paused.presents - blurred.presents, 0, 'the game went on presenting without the focus');
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    // The surfaces it gave up come back whole: a present, though the scene stands still.
    await waitFor('the game presenting again', 5, async () => (await counts()).presents > paused.presents);
    // The surfaces it gave up are restored, the sprite sheet reloaded.
    await waitForLitLand(page, Centre);
    assert.deepEqual(game.errors, []);
  });
});
