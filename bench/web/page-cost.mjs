// What the page costs the machine: the CPU of all the browser's processes together (the GPU
// process with SwiftShader, the renderer, the browser itself) and the game's presents per
// second, standing idle and while the selected person walks far and the view glides with it;
// then the browser's own floor: a bare canvas of the game's size presenting at those rates.
//   node bench/web/page-cost.mjs [--seconds N] [--software-compositing]
// Run on a quiet machine: the figures are shares of one core, summed over every process. With
// --software-compositing the browser composites its frames without SwiftShader, as a browser
// without a GPU does; VELMORA_SITE names another built folder.
import {readFileSync, readdirSync} from 'node:fs';

import {openGame, waitFor, waitForLitLand} from '../../tests/web/harness.mjs';

const args = process.argv.slice(2);
const secondsAt = args.indexOf('--seconds');
const Seconds = secondsAt >= 0 ? Number(args[secondsAt + 1]) : 5;
const browserArgs = args.includes('--software-compositing') ? ['--disable-gpu-compositing'] : [];
const ClockTicks = 100;  // USER_HZ on Linux

// The process and all its descendants, from /proc.
function tree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // Gone meanwhile.
    }
  }
  const all = [];
  const walk = (pid) => {
    all.push(pid);
    for (const child of children.get(pid) || []) walk(child);
  };
  walk(root);
  return all;
}

// User and system clock ticks of the processes, by pid.
function ticks(pids) {
  const out = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // Gone meanwhile.
    }
  }
  return out;
}

// A process's part in the browser: its --type (gpu-process, renderer, ...), else "browser".
function kind(pid) {
  try {
    const line = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    return (/--type=([\w-]+)/.exec(line) || [, 'browser'])[1];
  } catch {
    return 'gone';
  }
}

async function measure(game, what) {
  const {page} = game;
  const root = game.browser.process().pid;
  const presents = () => page.evaluate(() => window.velmoraPresents);
  const before = ticks(tree(root));
  const presentsBefore = await presents();
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, Seconds * 1000));
  const seconds = (Date.now() - start) / 1000;
  const after = ticks(tree(root));
  let used = 0;
  const shares = [];
  for (const [pid, t] of after) {
    used += t - (before.get(pid) || 0);
    shares.push([kind(pid), (100 * (t - (before.get(pid) || 0))) / ClockTicks / seconds]);
  }
  const cpu = (100 * used) / ClockTicks / seconds;
  const rate = ((await presents()) - presentsBefore) / seconds;
  const parts = shares.filter(([, share]) => share >= 1).sort((a, b) => b[1] - a[1])
                     .map(([name, share]) => `${name} ${share.toFixed(0)}`).join(', ');
  console.log(`${what}: browser processes ${cpu.toFixed(1)} % of a core (${parts}), ${rate.toFixed(1)} presents a second`);
  return {cpu, rate};
}

// A first visit, nothing cached: the bytes that cross the network before the first frame, as
// sent (compressed where the server has it) and as the files are.
{
  const game = await openGame({readable: false, browserArgs});
  const session = await game.page.createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.setCacheDisabled', {cacheDisabled: true});
  const sizes = new Map();
  session.on('Network.responseReceived', ({requestId, response}) => {
    sizes.set(requestId, {url: response.url, sent: 0, whole: 0});
  });
  session.on('Network.dataReceived', ({requestId, dataLength}) => {
    if (sizes.has(requestId)) sizes.get(requestId).whole += dataLength;
  });
  session.on('Network.loadingFinished', ({requestId, encodedDataLength}) => {
    if (sizes.has(requestId)) sizes.get(requestId).sent = encodedDataLength;
  });
  const shown = () => game.page.evaluate(() => window.velmoraPresents > 0);
  await game.page.reload();
  await waitFor('the first frame', 30, shown);
  let sent = 0, whole = 0;
  for (const file of sizes.values()) {
    sent += file.sent;
    whole += file.whole;
  }
  const names = [...sizes.values()].filter((f) => !f.url.startsWith('data:'))
                    .map((f) => new URL(f.url).pathname.slice(1) || 'index.html').join(' ');
  console.log(`first visit to the first frame: ${(sent / 1e6).toFixed(2)} MB sent for ${(whole / 1e6).toFixed(2)} MB ` +
              `of files (${names})`);
  await game.close();
}

const BareCanvas = `<!doctype html><body style="margin:0;background:#000">
<canvas width="640" height="480"></canvas><script>
  window.velmoraPresents = 0;
  window.presentAt = (perSecond) => {
    const context = document.querySelector('canvas').getContext('2d', {alpha: false});
    const rows = new ImageData(640, 40);
    setInterval(() => {
      const n = ++window.velmoraPresents;
      for (let i = 0; i < rows.data.length; i += 4) rows.data.set([(i + n * 7) & 255, n & 255, 90, 255], i);
      context.putImageData(rows, 0, (n * 40) % 480);
    }, 1000 / perSecond);
  };
</script>`;

const game = await openGame({readable: false, browserArgs});
try {
  const {page} = game;
  await waitForLitLand(game.page, [220, 165, 200, 150]);
  // Settled after the start: fonts, the audio device, the first scenes.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const idle = await measure(game, 'idle');
  // Sent far one way and then back, again and again, so that the person walks all the time and
  // the view glides with it; the pointer stays clear of the edges that would scroll.
  const targets = [[560, 400], [80, 90]];
  let next = 0;
  const send = async () => {
    const [x, y] = targets[next++ % targets.length];
    await page.mouse.move(x, y);
    await page.mouse.down({button: 'right'});
    await page.mouse.up({button: 'right'});
  };
  await send();
  const sending = setInterval(() => { send().catch(() => {}); }, 2500);
  let walking;
  try {
    walking = await measure(game, 'walking');
  } finally {
    clearInterval(sending);
  }
  // What any page costs this browser for a frame: a canvas and nothing else, each present
  // putting 40 new rows, at the rates the game presented at. The game's own share is the rest.
  for (const [what, rate] of [['idle', idle.rate], ['walking', walking.rate]]) {
    await page.goto('about:blank');  // a new window: the game's loop and timers end with the old one
    await page.setContent(BareCanvas);
    await page.evaluate((perSecond) => window.presentAt(perSecond), Math.max(rate, 0.1));
    await new Promise((resolve) => setTimeout(resolve, 2000));
    await measure(game, `a bare canvas at the ${what} rate`);
  }
} finally {
  await game.close();
}
