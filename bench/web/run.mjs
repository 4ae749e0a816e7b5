// Runs the scene benchmark page (build-web*/bench/) in headless Chromium, then the game
// (build-web/site/): its cold start and its frames per second; with --native, the desktop's
// BM_DrawScene beside it as a ratio.
//   node bench/web/run.mjs [--native build/velmora_bench] [bench folder ...]
import {execFileSync} from 'node:child_process';
import path from 'node:path';

import {openGame, sourceDir, waitFor} from '../../tests/web/harness.mjs';

const args = process.argv.slice(2);
const nativeAt = args.indexOf('--native');
const native = nativeAt >= 0 ? args.splice(nativeAt, 2)[1] : null;
const folders = args;
if (folders.length === 0) folders.push(path.join(sourceDir, 'build-web/bench'));
const figures = [];
for (const folder of folders) {
  process.env.VELMORA_SITE = folder;
  const game = await openGame();
  const line = await waitFor('the benchmark', 120, () => game.page.evaluate(() => {
    const text = document.getElementById('out')?.textContent || '';
    return /DrawScene_us/.test(text) ? text.trim() : null;
  }));
  console.log(`${folder}: ${line}`);
  figures.push(Number(line.split(' ')[1]));
  await game.close();
}
if (native) {
  const out = execFileSync(native, ['--benchmark_filter=BM_DrawScene$', '--benchmark_repetitions=5',
                                    '--benchmark_report_aggregates_only=true', '--benchmark_format=json'],
                           {env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}});
  const median = JSON.parse(out).benchmarks.find((b) => b.aggregate_name === 'median');
  const us = median.real_time * ({ns: 1e-3, us: 1, ms: 1e3}[median.time_unit]);
  console.log(`native DrawScene_us ${us.toFixed(1)}; wasm / native: ${figures.map((f) => (f / us).toFixed(2)).join(', ')}`);
}

// Page start to the first presented frame, and to the first with the lit land, each in a fresh
// browser (nothing cached).
delete process.env.VELMORA_SITE;
const starts = [];
for (let run = 0; run < 5; ++run) {
  const game = await openGame({captureFirst: 12});
  starts.push(await waitFor('the lit land', 20, () => game.page.evaluate(() => {
    const lit = window.velmoraFrames.find((f) => velmoraPictures.fraction(f.pixels, [220, 165, 200, 150], (r, g, b) => r + g + b > 0.15) > 0.5);
    return lit && {first: Math.round(window.velmoraFrames[0].at), lit: Math.round(lit.at)};
  })));
  await game.close();
}
console.log('page start to first frame / lit land, ms:', JSON.stringify(starts));

// Frames the game presents in two seconds of play.
{
  const game = await openGame();
  await waitFor('the game running', 20, () => game.page.evaluate(() => window.velmoraPresents > 30));
  const count = () => game.page.evaluate(() => window.velmoraPresents);
  // The page's main thread: the game, SDL's mixer callback and the page (the synthesizer runs in
  // the audio worklet's thread).
  const session = await game.page.createCDPSession();
  await session.send('Performance.enable');
  const busy = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const from = await count();
  const busyFrom = await busy();
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const seconds = (Date.now() - start) / 1000;
  console.log(`game frames per second: ${(((await count()) - from) / seconds).toFixed(1)}; ` +
              `main thread busy ${(100 * ((await busy()) - busyFrom) / seconds).toFixed(0)} %`);
  await game.close();
}
