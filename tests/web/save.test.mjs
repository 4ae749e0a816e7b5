// Saving in the page: Ctrl+S keeps the edited map in the browser's storage while "Map saved"
// shows at the bottom left, a reload plays it, and the page's offer starts from the shipped map
// again, keeping the save until the next Ctrl+S.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {nextFrame, openGame, sourceDir, waitFor, waitForLitLand} from './harness.mjs';

const Centre = [220, 165, 200, 150];
// The heads-up brush behind the save line, at the bottom left.
const LineBox = [2, 463, 56, 10];
const Folder = '/home/web_user/.local/share/velmora';
const shipped = readFileSync(path.join(sourceDir, 'resources/Map.Dat'));

// Terrain and height of every cell, as one string to compare.
const ground = (bytes) => Array.from({length: 10000}, (_, i) => `${bytes[i * 5]},${bytes[i * 5 + 1]}`).join(' ');

// The saved map as the browser's storage holds it (emscripten's IDBFS keeps each file under its path).
function storedMap(page) {
  return page.evaluate((folder) => new Promise((resolve, reject) => {
    const open = indexedDB.open(folder);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get(folder + '/Map.Dat');
      get.onerror = () => reject(get.error);
      get.onsuccess = () => {
        db.close();
        resolve(get.result ? {bytes: Array.from(get.result.contents), at: Number(get.result.timestamp)} : null);
      };
    };
  }), Folder);
}

async function lineShown(page) {
  await nextFrame(page);
  return page.evaluate((box) => velmoraPictures.fraction(window.velmoraFrames[0].pixels, box,
    (r, g, b) => b > 0.6 && r > 0.25 && r < 0.45 && g < 0.25) > 0.5, LineBox);
}

// Ctrl+S, then the line on the canvas and a map in the storage stored after `previous`'s.
async function save(page, previous) {
  await page.keyboard.down('Control');
  await page.keyboard.press('s');
  await page.keyboard.up('Control');
  await waitFor('the save line', 10, () => lineShown(page));
  return waitFor('the map in the browser storage', 10, async () => {
    const stored = await storedMap(page);
    return stored && (!previous || stored.at > previous.at) ? stored : null;
  });
}

describe('saving in the page', () => {
  let game;
  before(async () => { game = await openGame(); });
  after(async () => { await game?.close(); });

  test('Ctrl+S keeps the edited map, a reload plays it, the offer starts from the shipped map', async () => {
    const {page} = game;
    await waitForLitLand(page, Centre);
    assert.equal(await page.evaluate(() => document.getElementById('kept').hidden), true, 'an offer before any save');
    assert.equal(await storedMap(page), null);

    // A digit held over lit land left of the persons paints a cell.
    await page.mouse.move(160, 330);
    for (let i = 0; i < 3; ++i) await nextFrame(page);
    await page.keyboard.down('5');
    for (let i = 0; i < 6; ++i) await nextFrame(page);
    await page.keyboard.up('5');
    const first = await save(page);
    assert.equal(first.bytes.length, 50000);
    assert.notEqual(ground(first.bytes), ground(shipped), 'the paint was not saved');
    await waitFor('the save line to go', 6, async () => !(await lineShown(page)));
    assert.match(await page.evaluate(() => document.getElementById('kept-text').textContent), /saved map/);

    // The reload plays the saved map: saved again, its ground is the same.
    await page.reload();
    await waitForLitLand(page, Centre);
    await waitFor('the offer of the shipped map', 10, () => page.evaluate(() =>
      !document.getElementById('kept').hidden && document.getElementById('kept-switch').textContent));
    const again = await save(page, first);
    assert.equal(ground(again.bytes), ground(first.bytes), 'the reload did not play the saved map');

    // The offer: the shipped map plays, the save stays until Ctrl+S.
    await Promise.all([page.waitForNavigation(), page.click('#kept-switch')]);
    assert.match(page.url(), /\?shipped-map$/);
    await waitForLitLand(page, Centre);
    assert.deepEqual(await storedMap(page), again, 'the shipped map\'s start touched the save');
    assert.match(await page.evaluate(() => document.getElementById('kept-text').textContent), /shipped map/);
    const shippedSave = await save(page, again);
    assert.equal(ground(shippedSave.bytes), ground(shipped), 'the offer did not start from the shipped map');
    assert.deepEqual(game.errors, []);
  });
});
