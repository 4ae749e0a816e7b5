// The last step of the page's build, over the built folder: the service worker named after a
// hash of everything in it, then a .gz and a .br beside every file that shrinks, for servers
// that send them as they are (scripts/serve.py does).
//   node tools/finish_site.mjs SITE SW_TEMPLATE
import {createHash} from 'node:crypto';
import {readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [site, template] = process.argv.slice(2);
if (!site || !template) {
  console.error('usage: node tools/finish_site.mjs SITE SW_TEMPLATE');
  process.exit(2);
}
// What the game needs up to its first frame, in the order the page asks for it.
const Start = ['index.html', 'texts.js', 'music.js', 'touch.js', 'page.js', 'velmora.js', 'velmora.wasm',
               'velmora.data', 'velmora-64.png'];
const Compressed = /\.(gz|br)$/;

const files = readdirSync(site).filter((name) => !Compressed.test(name) && name !== 'sw.js' &&
                                                 statSync(path.join(site, name)).isFile()).sort();
const hash = createHash('sha256');
for (const name of files) {
  hash.update(name + '\0');
  hash.update(readFileSync(path.join(site, name)));
}
const build = hash.digest('hex').slice(0, 16);
const missing = Start.filter((name) => !files.includes(name));
if (missing.length > 0) {
  console.error(`${site} lacks ${missing.join(', ')}`);
  process.exit(1);
}
writeFileSync(path.join(site, 'sw.js'), readFileSync(template, 'utf8').replace('@BUILD@', build)
  .replace('@START@', JSON.stringify(Start)));

let whole = 0;
for (const name of [...files, 'sw.js']) {
  const file = path.join(site, name);
  const bytes = readFileSync(file);
  const forms = {
    gz: () => zlib.gzipSync(bytes, {level: 9}),
    br: () => zlib.brotliCompressSync(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                       [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}),
  };
  for (const [suffix, compress] of Object.entries(forms)) {
    const out = `${file}.${suffix}`;
    // Only where it saves something worth a request's header.
    const packed = compress();
    if (packed.length + 512 < bytes.length) writeFileSync(out, packed);
    else rmSync(out, {force: true});
  }
  whole += bytes.length;
}
// Compressed forms of files that are gone.
for (const name of readdirSync(site).filter((n) => Compressed.test(n))) {
  if (!files.includes(name.replace(Compressed, '')) && name.replace(Compressed, '') !== 'sw.js')
    rmSync(path.join(site, name));
}
console.log(`build ${build}: ${files.length + 1} files, ${(whole / 1e6).toFixed(1)} MB`);
