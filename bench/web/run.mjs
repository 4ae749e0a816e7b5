// Runs the scene benchmark page (build-web*/bench/) in headless Chromium and the page start of
// the game (build-web/site/), cold, and prints their figures:
//   node bench/web/run.mjs [bench folder ...]
import path from 'node:path';

import {openGame, sourceDir, waitFor} from '../../tests/web/harness.mjs';

const folders = process.argv.slice(2);
if (folders.length === 0) folders.push(path.join(sourceDir, 'build-web/bench'));
for (const folder of folders) {
  process.env.VELMORA_SITE = folder;
  const game = await openGame();
  const line = await waitFor('the benchmark', 120, () => game.page.evaluate(() => {
    const text = document.getElementById('out')?.textContent || '';
    return /DrawScene_us/.test(text) ? text.trim() : null;
  }));
  console.log(`${folder}: ${line}`);
  await game.close();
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
