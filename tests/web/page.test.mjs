// The page round the game as players of web games expect it: a phone's screen and touch, a
// hidden tab, the full-screen and mute controls, the keys and the menu left to the rest of the
// page, the progress until the first frame, the soundfont at the first input, the compressed
// files and the service worker's offline start.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import zlib from 'node:zlib';

import {Height, Width, defaultSite, nextFrame, openGame, serveSite, sourceDir, tapAudio, waitFor,
        waitForFog, waitForLitLand} from './harness.mjs';

const Centre = [220, 165, 200, 150];

// The canvas's box on the page, and the game pixel (x, y) as a point of the page.
async function placement(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const scale = box.width / Width;
  return {box, at: (x, y) => ({x: box.left + (x + 0.5) * scale, y: box.top + (y + 0.5) * scale})};
}

// Waits until a quarter of the centre differs from the frame noted before.
async function viewGlides(page, what, seconds = 5) {
  await waitFor(what, seconds, async () => {
    await nextFrame(page);
    return page.evaluate((centre) => velmoraPictures.changed(window.velmoraBefore, window.velmoraFrames[0].pixels, centre) > 7500, Centre);
  });
}

async function noteFrame(page) {
  await nextFrame(page);
  await page.evaluate(() => { window.velmoraBefore = window.velmoraFrames[0].pixels; });
}

describe('a phone, 390 x 844 with touch', () => {
  let game;
  before(async () => { game = await openGame({width: 390, height: 844, mobile: true}); });
  after(async () => { await game?.close(); });

  test('shows the whole game and the hint inside the screen, scaled down, the hint saying how by touch', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    const {box} = await placement(page);
    // The screen itself, not the layout: a page widened to the canvas would pass innerWidth.
    assert.ok(box.left >= 0 && box.top >= 0 && box.left + box.width <= 390 + 0.5 && box.top + box.height <= 844 + 0.5,
              `the canvas leaves the screen: ${JSON.stringify(box)}`);
    assert.ok(Math.abs(box.width - 390) < 1 && Math.abs(box.height - 390 * Height / Width) < 1, JSON.stringify(box));
    const hint = await page.evaluate(() => {
      const r = document.getElementById('hint').getBoundingClientRect();
      return {left: r.left, right: r.right, bottom: r.bottom, text: document.getElementById('hint').textContent,
              layout: document.documentElement.scrollWidth};
    });
    assert.ok(hint.left >= 0 && hint.right <= 390 && hint.bottom <= 844, JSON.stringify(hint));
    assert.equal(hint.layout, 390, 'the layout was widened');
    assert.match(hint.text, /Tap/);
    assert.match(hint.text, /hold/);
    assert.deepEqual(game.errors, []);
  });

  test('a tap is the left button at that point, pressed long enough for a frame, and no right button', async () => {
    const {page} = game;
    const {at} = await placement(page);
    await page.evaluate(() => {
      window.velmoraButtons = [];
      const canvas = document.getElementById('canvas');
      for (const type of ['mousedown', 'mouseup']) {
        canvas.addEventListener(type, (event) => {
          const box = canvas.getBoundingClientRect();
          window.velmoraButtons.push({type, button: event.button, at: performance.now(),
                                      x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
                                      y: Math.floor((event.clientY - box.top) * canvas.height / box.height)});
        });
      }
    });
    const point = at(200, 300);
    await page.touchscreen.tap(point.x, point.y);
    const buttons = await waitFor('the button down and up', 5, () => page.evaluate(() =>
      window.velmoraButtons.length >= 2 && window.velmoraButtons));
    assert.deepEqual(buttons.map(({type, button, x, y}) => ({type, button, x, y})),
                     [{type: 'mousedown', button: 0, x: 200, y: 300}, {type: 'mouseup', button: 0, x: 200, y: 300}]);
    assert.ok(buttons[1].at - buttons[0].at >= 50, 'the button was up before the game could see it down');
    assert.deepEqual(await page.evaluate(() => Module.velmoraPointer), [200, 300]);
    assert.deepEqual(game.errors, []);
  });

  test('a long press sends the selected person walking there, and the view glides after it', async () => {
    const {page} = game;
    const {at} = await placement(page);
    await noteFrame(page);
    // Two cells on in x and one in y from the person, as the mouse's walk check clicks.
    const point = at(420, 227);
    await page.touchscreen.touchStart(point.x, point.y);
    try {
      await viewGlides(page, 'the view to glide after the long press');
    } finally {
      await page.touchscreen.touchEnd();
    }
    assert.deepEqual(game.errors, []);
  });

  test('a finger held near an edge scrolls the view; lifted, it leaves the pointer off the edge', async () => {
    const {page} = game;
    const {box} = await placement(page);
    await page.evaluate(() => {
      window.velmoraPresses = 0;
      document.getElementById('canvas').addEventListener('mousedown', () => ++window.velmoraPresses);
    });
    await waitForLitLand(page, Centre);
    // Some CSS pixels in from the right edge: near it, not on it. The finger slides there, so no
    // long press (and no walk the view could follow) comes of it.
    const near = {x: box.left + box.width - 10, y: box.top + box.height / 2};
    await page.touchscreen.touchStart(near.x - 60, near.y);
    await page.touchscreen.touchMove(near.x, near.y);
    try {
      // The game's last column, which on this screen has no CSS pixel of its own.
      assert.equal((await page.evaluate(() => Module.velmoraPointer))[0], Width - 1, 'the finger near the edge is no push');
      // Only a scroll takes the view off the island into the fog: the view that follows a
      // walker, or a wanderer's step, keeps land in the centre.
      await waitForFog(page, Centre, 'the view to scroll off the island');
    } finally {
      await page.touchscreen.touchEnd();
    }
    // A push left at the edge would scroll on for ever (the picture cannot tell: beyond the
    // island the view is black); the pointer's last place says it.
    const last = await waitFor('the pointer moved in', 5, () => page.evaluate((w) => {
      const at = Module.velmoraPointer;
      return at[0] < w - 1 ? at : null;
    }, Width));
    assert.equal(await page.evaluate(() => window.velmoraPresses), 0, 'a button came of the finger held');
    // Where the finger was lifted, then.
    const lifted = Math.floor((near.x - box.left) * Width / box.width);
    assert.ok(Math.abs(last[0] - lifted) <= 1 && last[1] > 0 && last[1] < Height - 1,
              `the lifted finger left the pointer at ${last}, not at ${lifted}`);
    assert.deepEqual(game.errors, []);
  });
});

describe('a phone\'s message box', () => {
  let game;
  // The map cut to 100 bytes in the page's file system, as a damaged file would be.
  const damaged = (script) => script.replace(/("filename":"\/Map\.Dat","start":0,"end":)[^}]+/, '$1100');
  before(async () => {
    game = await openGame({width: 390, height: 844, mobile: true, rewrite: {'velmora.js': damaged}, language: 'ko-KR'});
  });
  after(async () => { await game?.close(); });

  test('and the notice after it lie inside the screen, their text wrapped', async () => {
    const {page} = game;
    const inside = (id) => page.evaluate((which) => {
      const r = document.getElementById(which).getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= 390 && r.bottom <= 844 && r.width > 0 ? true : JSON.stringify(r);
    }, id);
    await waitFor('the message box', 10, () => page.evaluate(() => !document.getElementById('box').hidden));
    assert.equal(await inside('box'), true);
    await page.keyboard.press('Enter');
    await waitFor('the notice that the game has ended', 5, () => page.evaluate(() => !document.getElementById('ended').hidden));
    assert.equal(await inside('ended'), true);
    assert.deepEqual(game.errors, []);
  });
});

describe('a hidden tab', () => {
  let game;
  before(async () => { game = await openGame(); });
  after(async () => { await game?.close(); });

  test('is silent by its own audio graph, and comes back with its sound and frames together', async () => {
    const {page, browser} = game;
    await waitForLitLand(page, Centre);
    await page.mouse.click(320, 240);
    const music = await tapAudio(page, 'music');
    await waitFor('the tune', 20, async () => (await music.now()) > 0.01);
    const other = await browser.newPage();
    await other.bringToFront();
    await waitFor('the tab hidden', 5, () => page.evaluate(() => document.visibilityState === 'hidden'));
    await waitFor('the audio context suspended', 5, () => page.evaluate(() => Module.audioContext.state === 'suspended'));
    // Suspended, the graph renders nothing: its clock stands.
    const clock = await page.evaluate(() => Module.audioContext.currentTime);
    await waitFor('a while of the other tab', 5, async () => (await other.evaluate(() => new Promise((r) => setTimeout(() => r(true), 300)))));
    assert.equal(await page.evaluate(() => Module.audioContext.currentTime), clock, 'the hidden tab kept sounding');
    await page.bringToFront();
    await waitFor('the audio context running', 5, () => page.evaluate(() => Module.audioContext.state === 'running'));
    // Turns of the game, which a hidden tab stops; a still scene presents nothing.
    const turns = await page.evaluate(() => window.velmoraTurns);
    await waitFor('frames again', 5, async () => (await page.evaluate(() => window.velmoraTurns)) > turns + 10);
    await music.resetPeak();
    await waitFor('the tune again', 5, async () => (await music.peak()) > 0.01);
    await other.close();
    assert.deepEqual(game.errors, []);
  });
});

describe('the controls', () => {
  let game;
  before(async () => { game = await openGame(); });
  after(async () => { await game?.close(); });

  test('the mute button and M silence the master and the choice outlives a reload', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    const state = () => page.evaluate(() => ({gain: Module.master.gain.value, kept: localStorage.getItem('velmora-muted'),
                                               pressed: document.getElementById('mute').getAttribute('aria-pressed')}));
    assert.deepEqual(await state(), {gain: 1, kept: '0', pressed: 'false'});
    await page.click('#mute');
    assert.deepEqual(await state(), {gain: 0, kept: '1', pressed: 'true'});
    await page.reload();
    await waitForLitLand(page, Centre);
    assert.deepEqual(await state(), {gain: 0, kept: '1', pressed: 'true'});
    await page.keyboard.press('m');
    assert.deepEqual(await state(), {gain: 1, kept: '0', pressed: 'false'});
    await page.keyboard.press('m');
    assert.equal((await state()).gain, 0);
    assert.deepEqual(game.errors, []);
  });

  test('the full-screen button and F put the page in full screen and out again', async () => {
    const {page} = game;
    const full = () => page.evaluate(() => document.fullscreenElement === document.documentElement);
    await page.click('#full-screen');
    await waitFor('full screen', 5, full);
    await waitFor('the button pressed', 5, () => page.evaluate(() => document.getElementById('full-screen').getAttribute('aria-pressed') === 'true'));
    await page.keyboard.press('f');
    await waitFor('full screen left', 5, async () => !(await full()));
    await page.keyboard.press('f');
    await waitFor('full screen by F', 5, full);
    await page.keyboard.press('f');
    await waitFor('full screen left by F', 5, async () => !(await full()));
    assert.deepEqual(game.errors, []);
  });

  test('no browser menu anywhere over the game: canvas, margins, controls; a field keeps its own', async () => {
    const {page} = game;
    const prevented = await page.evaluate(() => {
      const field = document.body.appendChild(document.createElement('input'));
      const menu = (target) => {
        const event = new MouseEvent('contextmenu', {bubbles: true, cancelable: true, button: 2});
        target.dispatchEvent(event);
        return event.defaultPrevented;
      };
      const result = {canvas: menu(document.getElementById('canvas')), margin: menu(document.body),
                      page: menu(document.documentElement), control: menu(document.getElementById('mute')),
                      field: menu(field)};
      field.remove();
      return result;
    });
    assert.deepEqual(prevented, {canvas: true, margin: true, page: true, control: true, field: false});
  });
});

describe('another field of the page', () => {
  let game;
  before(async () => { game = await openGame(); });
  after(async () => { await game?.close(); });

  test('gets the keys typed into it; a click on the game takes them back', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    await page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 'field';
      field.style.cssText = 'position: fixed; right: 10px; bottom: 40px; z-index: 2';
      document.body.appendChild(field);
    });
    await page.click('#field');
    // Escape would end the game (its selected person stands idle), M would mute the page.
    await page.keyboard.type('m5 f');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('field').value), 'm5 f');
    assert.equal(await page.evaluate(() => Module.master.gain.value), 1, 'M reached the page');
    assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), true, 'Escape reached the game');
    await page.mouse.click(320, 240);
    await page.keyboard.press('F12');
    await waitFor('the game to end by F12', 5, () => page.evaluate(() => !document.getElementById('ended').hidden));
    assert.deepEqual(game.errors, []);
  });
});

describe('loading', () => {
  let game;
  before(async () => {
    game = await openGame({});
  });
  after(async () => { await game?.close(); });

  test('a progress bar until the first frame, the soundfont only at the first input', async () => {
    const {page} = game;
    const fonts = [];
    page.on('request', (request) => {
      if (/TimGM6mb\.sf2$/.test(request.url())) fonts.push(Date.now());
    });
    // The bar was there from the page's start, and it grew.
    await page.reload();
    const early = await page.evaluate(() => ({shown: !document.getElementById('loading').hidden}));
    assert.equal(early.shown, true);
    await waitFor('some progress', 20, () => page.evaluate(() =>
      Number(document.getElementById('loading').getAttribute('aria-valuenow')) > 0 || document.getElementById('loading').hidden));
    await waitForLitLand(page, Centre);
    assert.equal(await page.evaluate(() => document.getElementById('loading').hidden), true, 'the bar outlived the first frame');
    // The desktop's first frames are up: no soundfont without a click, tap or key.
    const idle = await page.evaluate(() => window.velmoraTurns);
    await waitFor('120 turns of the game', 10, async () => (await page.evaluate(() => window.velmoraTurns)) > idle + 120);
    assert.deepEqual(fonts, [], 'the soundfont came without any input');
    const music = await tapAudio(page, 'music');
    await page.mouse.click(320, 240);
    await waitFor('the soundfont requested', 5, () => fonts.length > 0);
    await waitFor('the tune once it is in', 20, async () => (await music.now()) > 0.01);
    assert.deepEqual(game.errors, []);
  });
});

describe('compressed files', () => {
  let site;
  before(async () => { site = await serveSite(); });
  after(() => site?.close());

  const cases = [
    {accept: 'br, gzip', encoding: 'br', decode: zlib.brotliDecompressSync},
    {accept: 'gzip;q=1.0, br;q=0', encoding: 'gzip', decode: zlib.gunzipSync},
    {accept: 'identity', encoding: null, decode: (b) => b},
  ];
  for (const file of ['velmora.wasm', 'velmora.data', 'index.html']) {
    for (const {accept, encoding, decode} of cases) {
      test(`${file} with Accept-Encoding: ${accept}`, async () => {
        const original = readFileSync(path.join(defaultSite, file));
        const response = await fetch(site.url + (file === 'index.html' ? '' : file), {headers: {'Accept-Encoding': accept}});
        assert.equal(response.status, 200);
        assert.equal(response.headers.get('content-encoding'), encoding);
        if (encoding) assert.equal(response.headers.get('vary'), 'Accept-Encoding');
        if (file === 'velmora.wasm') assert.equal(response.headers.get('content-type'), 'application/wasm');
        // Node's fetch decodes on its own: the bytes as sent come another way.
        const raw = await rawBody(site.url + (file === 'index.html' ? '' : file), accept);
        assert.ok(decode(raw).equals(original), 'the compressed form is not the file');
        if (encoding && file !== 'index.html') assert.ok(raw.length < original.length / 2, `${raw.length} of ${original.length}`);
      });
    }
  }
});

// The body exactly as the server sent it, undecoded.
async function rawBody(url, accept) {
  const http = await import('node:http');
  return new Promise((resolve, reject) => {
    http.get(url, {headers: {'Accept-Encoding': accept}}, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve(Buffer.concat(parts)));
      response.on('error', reject);
    }).on('error', reject);
  });
}

describe('the service worker', () => {
  let folder, site, game;
  before(async () => {
    // A copy of the build, to make a new build of.
    folder = mkdtempSync(path.join(os.tmpdir(), 'velmora-site-'));
    cpSync(defaultSite, folder, {recursive: true});
    site = await serveSite(folder);
    game = await openGame({site});
  });
  after(async () => {
    await game?.close();
    site?.close();
    if (folder) rmSync(folder, {recursive: true, force: true});
  });

  const kept = (page) => page.evaluate(async () => {
    const names = (await caches.keys()).filter((name) => name.startsWith('velmora-'));
    if (names.length !== 1 || !navigator.serviceWorker.controller) return null;
    const cache = await caches.open(names[0]);
    return {name: names[0], count: (await cache.keys()).length};
  });

  test('a visited page starts again with the server gone', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    const first = await waitFor('the build kept', 20, async () => {
      const k = await kept(page);
      return k && k.count >= 9 && k;
    });
    site.close();
    await waitFor('the server gone', 5, async () => {
      try {
        await fetch(site.url);
        return false;
      } catch {
        return true;
      }
    });
    await page.reload();
    await waitForLitLand(page, Centre);
    assert.equal((await kept(page)).name, first.name);
    assert.deepEqual(game.errors.filter((e) => !/Failed to load resource/.test(e)), []);
  });

  test('a new build is picked up when the server has one', async () => {
    const {page} = game;
    const before = (await kept(page)).name;
    // A new build: a page script changed, the folder finished as the build does.
    const script = path.join(folder, 'page.js');
    writeFileSync(script, readFileSync(script, 'utf8') + '\nwindow.velmoraNewBuild = true;\n');
    execFileSync(process.execPath, [path.join(sourceDir, 'tools/finish_site.mjs'), folder,
                                    path.join(sourceDir, 'platform/web/sw.js')]);
    // The same port again, so the page's address stays.
    site = await serveSite(folder, Number(new URL(game.url).port));
    await page.reload();
    await waitFor('the new build kept', 20, async () => {
      const k = await kept(page);
      return k && k.name !== before && k.count >= 9;
    });
    await page.reload();
    await waitForLitLand(page, Centre);
    assert.equal(await page.evaluate(() => window.velmoraNewBuild), true);
  });
});

describe('the tab title', () => {
  // The caption in each catalog, from the page's start and after the game's first frames.
  for (const {language, title} of [{language: 'en-US', title: 'Velmora'}, {language: 'ko-KR', title: '롤플레잉 예제'}]) {
    test(`is the ${language} catalog's caption from the start and after the first frames`, async () => {
      const game = await openGame({language});
      try {
        const {page} = game;
        // Every title from the page's own scripts on (they have run by DOMContentLoaded).
        await page.evaluateOnNewDocument(() => {
          window.velmoraTitles = [];
          document.addEventListener('DOMContentLoaded', () => {
            const note = () => {
              if (window.velmoraTitles.at(-1) !== document.title) window.velmoraTitles.push(document.title);
            };
            note();
            setInterval(note, 5);
          });
        });
        await page.reload();
        await waitForLitLand(page, Centre);
        assert.equal(await page.title(), title);
        assert.deepEqual(await page.evaluate(() => window.velmoraTitles), [title]);
      } finally {
        await game.close();
      }
    });
  }
});
