// The browser tests' fixture: the built folder served on 127.0.0.1 by the same server
// scripts/web uses, Debian's Chromium headless driven by puppeteer-core, and readings taken
// from the page itself (the canvas after each present, the audio graph's master output).
import {spawn} from 'node:child_process';
import {createRequire} from 'node:module';
import {readFileSync} from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
export const defaultSite = path.join(sourceDir, 'build-web/site');
const require = createRequire(path.join(sourceDir, 'web/package.json'));
const puppeteer = require('puppeteer-core');

export const Width = 640;
export const Height = 480;

// Polls `probe` until it returns a truthy value; fails with `what` after `seconds`.
export async function waitFor(what, seconds, probe) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await probe();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// `port`: that one (a server started again), else a free one.
export async function serveSite(siteDir = process.env.VELMORA_SITE || defaultSite, port = 0) {
  port ||= await freePort();
  const server = spawn('python3', [path.join(sourceDir, 'scripts/serve.py'), String(port), siteDir], {stdio: 'ignore'});
  const url = `http://127.0.0.1:${port}/`;
  await waitFor('the server', 10, async () => {
    try {
      return (await fetch(url)).ok;
    } catch {
      return false;
    }
  });
  return {url, close: () => server.kill()};
}

// Runs in the page before its own scripts: the game presents (or skips a still frame) and then
// asks for the next animation frame (platform/web/screen.js), so a copy taken when a frame is
// asked for is the picture on the canvas then, read at 1:1 from the canvas's own pixels. A
// present is a turn that drew on the canvas; `readable` keeps the canvas's pixels after the
// browser has shown them (WebGL's preserveDrawingBuffer), so that a still frame reads too.
function pageCapture(readable) {
  window.velmoraFrames = [];
  window.velmoraCapture = 0;
  window.velmoraPresents = 0;
  // Every turn of the game that handed the page control, presented or not.
  window.velmoraTurns = 0;
  let drew = false;
  for (const kind of ['WebGLRenderingContext', 'WebGL2RenderingContext']) {
    const proto = window[kind] && window[kind].prototype;
    if (!proto) continue;
    for (const name of ['drawArrays', 'drawElements']) {
      const draw = proto[name];
      proto[name] = function(...args) {
        drew = true;
        return draw.apply(this, args);
      };
    }
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    if (this.canvas && this.canvas.id === 'canvas') drew = true;
    return put.apply(this, args);
  };
  if (readable) {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function(type, attributes) {
      if (this.id === 'canvas' && /webgl/.test(type)) attributes = {...attributes, preserveDrawingBuffer: true};
      return getContext.call(this, type, attributes);
    };
  }
  const request = window.requestAnimationFrame.bind(window);
  // The browser's own frames, counted apart from the game's presents: a clock for "not presenting".
  window.velmoraTicks = 0;
  const tick = () => {
    ++window.velmoraTicks;
    request(tick);
  };
  request(tick);
  window.requestAnimationFrame = (callback) => {
    ++window.velmoraTurns;
    if (drew) ++window.velmoraPresents;
    drew = false;
    const canvas = document.getElementById('canvas');
    if (window.velmoraCapture > 0 && canvas && canvas.width > 0) {
      const copy = new OffscreenCanvas(canvas.width, canvas.height);
      const context = copy.getContext('2d');
      context.drawImage(canvas, 0, 0);
      window.velmoraFrames.push({at: performance.now(), pixels: context.getImageData(0, 0, canvas.width, canvas.height).data});
      --window.velmoraCapture;
    }
    return request(callback);
  };
}

// Runs in the page before its own scripts: every start the game asks of the page's synthesizer
// (media/web/music.js), as [tune number, plays], in window.velmoraTunePlays.
function pageMusicRequests() {
  window.velmoraTunePlays = [];
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      const music = value && value.velmoraMusic;
      if (!music || music.velmoraWatched) return;
      const play = music.play.bind(music);
      music.play = (number, plays) => {
        window.velmoraTunePlays.push([number, plays]);
        return play(number, plays);
      };
      music.velmoraWatched = true;
    },
  });
}

// Picture readings in the page, on frames as captured: {pixels} of Width x Height RGBA.
function pagePictures() {
  const at = (pixels, x, y) => {
    const i = (y * 640 + x) * 4;
    return [pixels[i] / 255, pixels[i + 1] / 255, pixels[i + 2] / 255];
  };
  window.velmoraPictures = {
    // Share of the box's pixels that pass `test` (r, g, b in 0..1).
    fraction(pixels, [x0, y0, w, h], test) {
      let hits = 0;
      for (let y = y0; y < y0 + h; ++y)
        for (let x = x0; x < x0 + w; ++x) if (test(...at(pixels, x, y))) ++hits;
      return hits / (w * h);
    },
    // Pixels that differ between two frames inside the box.
    changed(a, b, [x0, y0, w, h]) {
      let count = 0;
      for (let y = y0; y < y0 + h; ++y)
        for (let x = x0; x < x0 + w; ++x) {
          const i = (y * 640 + x) * 4;
          if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
        }
      return count;
    },
    async decode(base64) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                             {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    },
  };
}

// rewrite: {[file name]: (text) => text} applied to those files as the page loads them;
// replace: {[file name]: {status, body}} served instead of those files.
// `language` is the browser's own (navigator.language), English unless a case asks otherwise.
// `readable: false` leaves the canvas as the product has it (for the benchmarks' costs).
export async function openGame({width = Width, height = Height, captureFirst = 0, rewrite = {}, replace = {},
                                language = 'en-US', readable = true, mobile = false, site: served = null,
                                browserArgs = []} = {}) {
  // `site`: a server of the caller's (serveSite), left running at the end.
  const site = served || await serveSite();
  // Headless Chromium takes its navigator.language from --accept-lang.
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--hide-scrollbars',
                `--lang=${language}`, `--accept-lang=${language}`, ...browserArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.VELMORA_CHROMIUM || '/usr/bin/chromium',
                                          headless: true, args});
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error.message || error)));
  // A phone: a touch screen, the page laid out for the device's width.
  await page.setViewport(mobile ? {width, height, isMobile: true, hasTouch: true} : {width, height});
  await page.evaluateOnNewDocument(pageCapture, readable);
  await page.evaluateOnNewDocument(pagePictures);
  await page.evaluateOnNewDocument(pageMusicRequests);
  if (captureFirst > 0) await page.evaluateOnNewDocument((n) => { window.velmoraCapture = n; }, captureFirst);
  if (Object.keys(rewrite).length + Object.keys(replace).length > 0) {
    // What the page fetches must pass here, not be answered by the page's service worker.
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      const name = new URL(request.url()).pathname.slice(1);
      if (replace[name]) return request.respond({contentType: 'application/octet-stream', ...replace[name]});
      if (!rewrite[name]) return request.continue();
      const original = await (await fetch(request.url())).text();
      return request.respond({status: 200, contentType: 'text/javascript', body: rewrite[name](original)});
    });
  }
  await page.goto(site.url);
  return {
    page, browser, errors, url: site.url,
    async close() {
      await browser.close();
      if (!served) site.close();
    },
  };
}

// Frames copied after presents from now on: `count` of them, each {at, pixels}.
export async function captureFrames(page, count) {
  await page.evaluate((n) => { window.velmoraFrames = []; window.velmoraCapture = n; }, count);
}

// The next frame presented, copied into window.velmoraFrames[0].
export async function nextFrame(page) {
  await captureFrames(page, 1);
  await waitFor('a frame', 5, () => page.evaluate(() => window.velmoraFrames.length === 1));
}

// Waits for a frame whose box shows mostly lit land (r + g + b above 0.15).
export async function waitForLitLand(page, box) {
  await waitFor('the lit land', 10, async () => {
    await nextFrame(page);
    return page.evaluate((b) => velmoraPictures.fraction(window.velmoraFrames[0].pixels, b, (r, g, bl) => r + g + bl > 0.15) > 0.5, box);
  });
}

// Waits for a frame whose box shows (almost) no lit land: the view has gone off into the fog.
export async function waitForFog(page, box, what = 'the fog', seconds = 10) {
  await waitFor(what, seconds, async () => {
    await nextFrame(page);
    return page.evaluate((b) => velmoraPictures.fraction(window.velmoraFrames[0].pixels, b, (r, g, bl) => r + g + bl > 0.15) < 0.05, box);
  });
}

export function reference(name) {
  return readFileSync(path.join(sourceDir, 'tests/reference', name)).toString('base64');
}

// A tap on the page's master output, or on one of its two sources ('mixer', 'music'): the RMS
// of the latest 2048 samples, and the highest since the tap was made or reset.
export async function tapAudio(page, source) {
  await page.evaluate((which) => {
    const audio = Module.audioContext;
    const analyser = audio.createAnalyser();
    analyser.fftSize = 2048;
    const node = which === 'mixer' ? Module.SDL2.audio.scriptProcessorNode : which === 'music' ? Module.velmoraMusic.output : Module.master;
    node.connect(analyser);
    const block = new Float32Array(analyser.fftSize);
    window.velmoraTaps = window.velmoraTaps || {};
    window.velmoraTaps[which] = {peak: 0, now: 0};
    const tap = window.velmoraTaps[which];
    setInterval(() => {
      analyser.getFloatTimeDomainData(block);
      let sum = 0;
      for (const v of block) sum += v * v;
      tap.now = Math.sqrt(sum / block.length);
      tap.peak = Math.max(tap.peak, tap.now);
    }, 20);
  }, source);
  return {
    now: () => page.evaluate((which) => window.velmoraTaps[which].now, source),
    peak: () => page.evaluate((which) => window.velmoraTaps[which].peak, source),
    resetPeak: () => page.evaluate((which) => { window.velmoraTaps[which].peak = 0; }, source),
  };
}
