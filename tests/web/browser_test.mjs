// The browser build in headless Chromium, driven over the DevTools protocol (playwright-core
// with the Chromium installed on this machine; it downloads no browser). For each product:
//   - the first screen is drawn (the page's pixels are not a blank canvas),
//   - on the puzzle products, a finger on the tutorial's side slot places the piece (the log),
//     and that first touch starts the sound (the audio context runs only after a gesture),
//   - after a reload, and after the browser is closed and opened again on the same profile, the
//     main menu opens (the documents folder survived in IndexedDB),
//   - the page is the product's own (none of another product's resources, no file packed twice,
//     files named by their contents with .br and .gz copies the server sends) and installable,
//   - a lost and restored graphics context draws the screen again, the game's state untouched,
//   - after one visit the page starts and draws with the server gone (the service worker),
//   - a second tab of the product says the game is open in another tab, never starts it (so it
//     cannot overwrite the first tab's progress) and takes over when the first tab is closed,
//   - (first product) a failed download says so and trying again starts the game.
//
//   - with --native, the headless driver in the browser gives the same dumps, screenshot, data
//     file and log as the native executable for the same script, seed, clock and window.
//
// usage: node browser_test.mjs [--native DIR_OF_EXECUTABLES] WEB_DIR [PRODUCT...]
// ZV_BROWSER_SHOTS=DIR keeps each product's screenshots there.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createHash } from 'node:crypto';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PLAN } from './plan.mjs';
import { serve } from './server.mjs';
import zlib from 'node:zlib';

const argv = process.argv.slice(2);
let nativeDir = '';
if (argv[0] === '--native') {
  nativeDir = path.resolve(argv[1]);
  argv.splice(0, 2);
}
const webDir = path.resolve(argv[0] || 'build/web');
const products = argv.length > 1 ? argv.slice(1) : ['zolvane', 'trevicle', 'skarrow'];
const scenarioDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../scenarios');
const shotsDir = process.env.ZV_BROWSER_SHOTS || '';
const VIEWPORT = { width: 360, height: 640 };  // a phone, in CSS pixels
const DEVICE_SCALE = 3;                         // ... at 1080 x 1920 device pixels
const STEP_TIMEOUT_MS = 90_000;                 // SwiftShader on a busy 2-core machine is slow

function findChromium() {
  if (process.env.ZV_CHROMIUM) return process.env.ZV_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* try the next name */ }
  }
  throw new Error('no chromium on PATH (scripts/build-web.sh installs it)');
}

// One start of a product: a browser on `profile`, the page, its console lines.
async function start(executablePath, profile, url) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  // Chromium refuses to start its sandbox as root.
  if (typeof process.geteuid === 'function' && process.geteuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, args, viewport: VIEWPORT, deviceScaleFactor: DEVICE_SCALE,
    hasTouch: true, isMobile: true, timeout: STEP_TIMEOUT_MS,
  });
  const page = context.pages()[0] || await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  await page.goto(url, { timeout: STEP_TIMEOUT_MS });
  return { context, page, lines };
}

async function waitForLine(run, text, what) {
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  while (Date.now() < deadline) {
    if (run.lines.some((l) => l.includes(text))) return;
    const fatal = run.lines.find((l) => l.startsWith('pageerror') || l.includes('Aborted('));
    if (fatal) throw new Error(`${what}: the page failed: ${fatal}`);
    await run.page.waitForTimeout(100);
  }
  throw new Error(`${what}: no console line with ${JSON.stringify(text)}; last lines:\n` +
    run.lines.slice(-15).join('\n'));
}

// Waits for the first console line with one of `texts`: the text it has.
async function firstLineOf(run, texts, what) {
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  while (Date.now() < deadline) {
    const line = run.lines.find((l) => texts.some((t) => l.includes(t)));
    if (line) return texts.find((t) => line.includes(t));
    await run.page.waitForTimeout(100);
  }
  throw new Error(`${what}: none of ${JSON.stringify(texts)} in the console; last lines:\n` + run.lines.slice(-15).join('\n'));
}

// Lets `frames` animation frames of the page run.
async function frames(page, count) {
  await page.evaluate((n) => new Promise((done) => {
    let left = n;
    const step = () => (--left <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

// The page's pixels as the compositor shows them (within `clip`, CSS pixels, when given): how
// much is not black, and how many colours.
async function pixelSummary(page, name, clip) {
  const png = await page.screenshot({ type: 'png', ...(clip ? { clip } : {}) });
  if (shotsDir && name) fs.writeFileSync(path.join(shotsDir, name + '.png'), png);
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let lit = 0;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] + d[i + 1] + d[i + 2] > 30) lit++;
      colours.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4));
    }
    return { width: c.width, height: c.height, lit: lit / (d.length / 4), colours: colours.size };
  }, png.toString('base64'));
}

// Content units -> the page's CSS pixels, as the engine letter-boxes 320 x 568 onto the canvas.
async function toPage(page, cx, cy) {
  return page.evaluate(([x, y]) => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const scale = Math.min(r.width / 320, r.height / 568);
    const left = (r.width / scale - 320) / 2, top = (r.height / scale - 568) / 2;
    return [r.left + (x + left) * scale, r.top + (y + top) * scale];
  }, [cx, cy]);
}

// A finger on the page through the DevTools protocol's touch events (a tap or a drag).
async function finger(page, from, to) {
  const cdp = await page.context().newCDPSession(page);
  const point = ([x, y]) => [{ x, y, id: 1, radiusX: 2, radiusY: 2, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  await frames(page, 2);
  const steps = to ? 12 : 0;
  for (let i = 1; i <= steps; i++) {
    const p = [from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await frames(page, 1);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// The state of the browser's audio context that SDL opened ('suspended' until a gesture).
async function audioState(page) {
  return page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
}

// Waits until every write of the program has reached IndexedDB.
async function documentsSaved(page) {
  await page.waitForFunction(() => window.Module && Module.zvDocumentsSaved && Module.zvDocumentsSaved() &&
    Module.zvDocumentsSaves() > 0, null, { timeout: STEP_TIMEOUT_MS });
}

// The data file as the browser stores it: IndexedDB database <mount>, store FILE_DATA, one
// record per path (the layout of emscripten's IDBFS).
async function storedDataFile(page, product) {
  return page.evaluate((mount) => new Promise((resolve, reject) => {
    const open = indexedDB.open(mount);
    open.onerror = () => reject(new Error('cannot open ' + mount));
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(mount + '/cache');
      get.onerror = () => reject(new Error('cannot read the data file'));
      get.onsuccess = () => {
        const rec = get.result;
        resolve(rec && rec.contents ? JSON.parse(new TextDecoder().decode(rec.contents)) : null);
      };
    };
  }), `/persistent/${product}`);
}

async function launchesStored(page, product, launches) {
  const data = await storedDataFile(page, product);
  check(data && data.usr_launches === launches, `${product}: the data file in IndexedDB counts ${launches} launches ` +
    `(${data ? data.usr_launches : 'no data file'})`);
}

async function testProduct(executablePath, base, product, server) {
  const plan = PLAN[product];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zv-browser-${product}-`));
  const url = `${base}/${product}.html?--test-build&--seed&1`;
  try {
    // First start.
    let run = await start(executablePath, profile, url);
    try {
      await waitForLine(run, plan.firstScreen, `${product} first start`);
      // The splash fades and the board's entrance ends before the first screen's pixels are read.
      await frames(run.page, 90);
      await run.page.waitForTimeout(1500);
      const px = await pixelSummary(run.page, `${product}-first`);
      check(px.width === VIEWPORT.width * DEVICE_SCALE && px.height === VIEWPORT.height * DEVICE_SCALE,
        `${product}: the page is ${px.width} x ${px.height} device pixels`);
      check(px.lit > 0.2 && px.colours > 20,
        `${product}: the first screen is drawn (${(px.lit * 100).toFixed(0)} % lit, ${px.colours} colours)`);
      // The page makes the WebGL context before the program asks for it: with what it asks for.
      const graphics = await run.page.evaluate(() => ({ mismatch: Module.zvGraphicsMismatch || '',
        attributes: Module.ctx && Module.ctx.getContextAttributes() }));
      check(!graphics.mismatch && graphics.attributes && graphics.attributes.alpha === false && graphics.attributes.depth === true,
        `${product}: the canvas's context has the attributes the program asks for (${JSON.stringify(graphics)})`);
      await checkOwnFiles(run, product, base);
      if (plan.place) {
        const slots = plan.slots;
        const target = await toPage(run.page, ...slots.slot);
        const middle = await toPage(run.page, ...slots.middle);
        const soundBefore = await audioState(run.page);
        if (plan.place === 'tap') await finger(run.page, target, null);
        else await finger(run.page, middle, target);
        const outcome = await firstLineOf(run, [plan.placed, 'gameEvent\treleasePiece'], `${product} placing the tutorial's piece`);
        check(outcome === plan.placed,
          `${product}: the finger on the tutorial's slot placed the piece${outcome === plan.placed ? '' : ' (it went home)'}`);
        const soundAfter = await audioState(run.page);
        check(soundBefore === 'suspended' && soundAfter === 'running',
          `${product}: sound starts with the first touch (${soundBefore} -> ${soundAfter})`);
        await frames(run.page, 30);
        await pixelSummary(run.page, `${product}-placed`);
      }
      // No WebGL extension is enabled unless asked for: the frames so far (the splash, the first
      // screen's entrance, the masks' composition, the placed piece) asked for none that is off.
      const glError = await run.page.evaluate(() => Module.ctx.getError());
      check(glError === 0, `${product}: the frames drawn raised no WebGL error (${glError})`);
      await documentsSaved(run.page);
      // A reload of the page: the saved launch counter skips the tutorial.
      run.lines.length = 0;
      await run.page.reload({ timeout: STEP_TIMEOUT_MS });
      await waitForLine(run, plan.secondStart, `${product} start after a reload`);
      check(!run.lines.some((l) => l.includes('onStartTutorial')), `${product}: after a reload the main menu opens`);
      await documentsSaved(run.page);
      await launchesStored(run.page, product, 2);
      await checkContextLoss(run, product);
      await checkOffline(run, product, server, plan);
      await launchesStored(run.page, product, 3);
    } finally {
      await run.context.close();
    }
    // The browser closed and opened again on the same profile.
    run = await start(executablePath, profile, url);
    try {
      await waitForLine(run, plan.secondStart, `${product} third start`);
      check(!run.lines.some((l) => l.includes('onStartTutorial')), `${product}: after the browser was closed the main menu opens`);
      await documentsSaved(run.page);
      await launchesStored(run.page, product, 4);
      await frames(run.page, 90);
      await pixelSummary(run.page, `${product}-second`);
    } finally {
      await run.context.close();
    }
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// How many colours the page shows in a square of content units around (cx, cy).
async function coloursAround(page, cx, cy, half) {
  const [x0, y0] = await toPage(page, cx - half, cy - half), [x1, y1] = await toPage(page, cx + half, cy + half);
  return (await pixelSummary(page, '', { x: x0, y: y0, width: x1 - x0, height: y1 - y0 })).colours;
}

// On a slow network the page's later file (the daily puzzles' pictures, which the tutorial's
// pieces draw from) comes after the tutorial's board is on the screen: once it is in, the board
// shows its pieces.
async function testLatePictures(executablePath, base, product, server) {
  const plan = PLAN[product];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zv-browser-${product}-`));
  server.slow = { pattern: /-later\.[0-9a-f]{12}\.data$/, ms: 6000 };
  try {
    const run = await start(executablePath, profile, `${base}/${product}.html?--test-build&--seed&1`);
    try {
      await waitForLine(run, plan.firstScreen, `${product} first start, the later file held back`);
      await frames(run.page, 60);
      const pending = await run.page.evaluate(() => !!Module.zvResourcesPending);
      const before = await coloursAround(run.page, ...plan.slots.middle, 40);
      await run.page.waitForFunction(() => !Module.zvResourcesPending, null, { timeout: STEP_TIMEOUT_MS });
      await frames(run.page, 60);
      await run.page.waitForTimeout(500);
      const after = await coloursAround(run.page, ...plan.slots.middle, 40);
      if (shotsDir) await pixelSummary(run.page, `${product}-late-pictures`);
      check(pending, `${product}: the tutorial's board showed before the later file was in`);
      check(after > before + 15, `${product}: once the later file is in, the board's centre piece shows ` +
        `(${before} colours around it before, ${after} after)`);
    } finally {
      await run.context.close();
    }
  } finally {
    server.slow = null;
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The log lines (tab-separated, as the program's log forms them) of a text.
const logLines = (lines) => lines.filter((l) => l.includes('\t'));

// The files a driver script writes (its dumps and screenshots), by the names it gives them.
const scriptOutputs = (script) => fs.readFileSync(path.join(scenarioDir, script), 'utf8').split('\n')
  .map((l) => l.trim().split(/\s+/)).filter((w) => (w[0] === 'dump' || w[0] === 'screenshot') && w[1]).map((w) => w[1]);

// Files of the program's file system in the page (emscripten's FS is a global of the page), as
// base64: the driver's outputs in the working folder and every file of the documents folder.
async function browserFiles(page, outputs, documents) {
  return page.evaluate(([outputs, documents]) => {
    const b64 = (bytes) => {
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(s);
    };
    const read = (p) => { try { return b64(FS.readFile(p)); } catch { return null; } };
    const docs = {};
    for (const name of FS.readdir(documents)) {
      if (name === '.' || name === '..' || !FS.isFile(FS.stat(documents + '/' + name).mode)) continue;
      docs[name] = read(documents + '/' + name);
    }
    return { outputs: Object.fromEntries(outputs.map((o) => [o, read('/' + o)])), docs };
  }, [outputs, documents]);
}

const nativeFile = (file) => (fs.existsSync(file) ? fs.readFileSync(file).toString('base64') : null);

// The most a channel of a screenshot may differ between the browser and the desktop.
const kBlendRounding = 8;

// The pixels of two PNG pictures (base64), decoded by the page: the same size and how many
// pixels differ. Their bytes may differ where the pixels do not (another PNG encoder).
async function samePixels(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const pixels = async (b64) => {
      // As stored: no colour management (one encoder may write a gamma chunk, the other not).
      const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
      const img = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.width !== q.width || p.height !== q.height) return { sameSize: false, differing: -1 };
    let differing = 0, most = 0;
    for (let i = 0; i < p.data.length; i += 4) {
      let d = 0;
      for (let k = 0; k < 4; k++) d = Math.max(d, Math.abs(p.data[i + k] - q.data[i + k]));
      if (d) differing++;
      most = Math.max(most, d);
    }
    return { sameSize: true, differing, most, width: p.width, height: p.height };
  }, [a, b]);
}

// The same driver script, seed, clock and window in the browser's headless driver and in the
// native executable give the same dumps, the same screenshots, the same documents folder (the
// data file and whatever else is kept there) and the same log.
async function testHeadlessLikeNative(executablePath, base, product, script, server) {
  const opts = ['--headless', '--test-build', '--seed', '1', '--now', '1767268800', '--window', '640x1136'];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zv-browser-${product}-`));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `zv-native-${product}-`));
  const documents = path.join(work, 'documents');
  const outputs = scriptOutputs(script);
  try {
    const native = execFileSync(path.join(nativeDir, product),
      [...opts, '--documents', documents, '--script', path.join(scenarioDir, script)],
      { cwd: work, encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
    const query = [...opts, '--script', `url:scenarios/${script}`].map(encodeURIComponent).join('&');
    // The files the page adds after the start come late, as on a slow network: the headless run
    // still draws what the desktop draws (the level icons among them).
    server.slow = { pattern: /-later\.[0-9a-f]{12}\.data$/, ms: 4000 };
    const run = await start(executablePath, profile, `${base}/${product}.html?${query}`);
    try {
      await run.page.waitForFunction(() => window.Module && Module.zvMainReturned, null, { timeout: STEP_TIMEOUT_MS });
      server.slow = null;
      const browser = await browserFiles(run.page, outputs, `/persistent/${product}`);
      const browserLog = logLines(run.lines), nativeLog = logLines(native.split('\n'));
      const firstDiff = nativeLog.findIndex((l, i) => l !== browserLog[i]);
      check(nativeLog.length > 20 && browserLog.length === nativeLog.length && firstDiff < 0,
        `${product}: ${script} headless in the browser logs what the native build logs ` +
        `(${browserLog.length} / ${nativeLog.length} lines` +
        (firstDiff >= 0 ? `; first difference at ${firstDiff}: ${JSON.stringify(browserLog[firstDiff])} ` +
          `instead of ${JSON.stringify(nativeLog[firstDiff])}` : '') + ')');
      for (const o of outputs) {
        const mine = nativeFile(path.join(work, o)), theirs = browser.outputs[o];
        if (shotsDir && mine !== theirs) {
          for (const [side, b64] of [['native', mine], ['browser', theirs]]) {
            if (b64 !== null) fs.writeFileSync(path.join(shotsDir, `${product}-${side}-${o}`), Buffer.from(b64, 'base64'));
          }
        }
        if (mine === null || theirs === null) {
          check(false, `${product}: ${script}: ${o} ${mine === null ? 'missing natively' : 'missing in the browser'}`);
        } else if (o.endsWith('.png')) {
          const px = await samePixels(run.page, theirs, mine);
          // SDL's software blitters round a blend differently with and without SIMD (the desktop
          // has it, WebAssembly here has not): a few levels in a channel (5 seen), never a shape.
          check(px.sameSize && px.most <= kBlendRounding, `${product}: ${script}: ${o} in the browser has the native ` +
            `one's pixels (${px.sameSize ? `${px.differing} of ${px.width} x ${px.height} differ, by up to ${px.most}` : 'another size'})`);
        } else {
          check(theirs === mine, `${product}: ${script}: ${o} in the browser is the native one, byte for byte`);
        }
      }
      const nativeDocs = fs.readdirSync(documents).filter((n) => fs.statSync(path.join(documents, n)).isFile()).sort();
      const browserDocs = Object.keys(browser.docs).sort();
      check(nativeDocs.includes('cache') && JSON.stringify(nativeDocs) === JSON.stringify(browserDocs),
        `${product}: ${script}: the documents folder holds the same files (${browserDocs.join(', ')} / ${nativeDocs.join(', ')})`);
      for (const n of nativeDocs) {
        check(browser.docs[n] === nativeFile(path.join(documents, n)),
          `${product}: ${script}: documents/${n} in the browser is the native one`);
      }
    } finally {
      server.slow = null;
      await run.context.close();
    }
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// Game id and mode of each product, and which files of the resource tree only that product uses.
const FLAVOUR = { zolvane: 'quorrel_pies', trevicle: 'quorrel_dotGrid', skarrow: 'skarrow_regular' };
function othersFiles(product) {
  const mine = FLAVOUR[product], game = mine.split('_')[0];
  return Object.entries(FLAVOUR).filter(([p]) => p !== product).flatMap(([, f]) => [
    ...(f.split('_')[0] !== game ? [new RegExp(`^/resources/game_${f.split('_')[0]}/`)] : []),
    new RegExp(`^/resources/config/game_${f}_config\\.json$`),
    new RegExp(`^/resources/images/(large/)?(splashscreen|logo)_${f}\\.png$`)]);
}

// The files of the resource tree as the page's program has them: packed files (path, size, a
// hash of the bytes) and links (path, target), walked in emscripten's file system.
async function packedTree(page) {
  return page.evaluate(() => {
    const files = [], links = [];
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const p = dir + '/' + name;
        const st = FS.lstat(p);
        if (FS.isLink(st.mode)) links.push([p, FS.readlink(p)]);
        else if (FS.isDir(st.mode)) walk(p);
        else {
          const b = FS.readFile(p);
          let h = 2166136261;
          for (let i = 0; i < b.length; i++) h = Math.imul(h ^ b[i], 16777619) >>> 0;
          files.push([p, b.length, h]);
        }
      }
    };
    walk('/resources');
    const linked = links.map(([p]) => { try { return [p, FS.stat(p).size > 0]; } catch { return [p, false]; } });
    return { files, links, linked };
  });
}

// The page is the product's own: the resource tree holds none of another product's files and
// no file twice, every path packed once under two names still opens, and the page's files are
// named by their contents with a brotli and a gzip copy that the server sends.
async function checkOwnFiles(run, product, base) {
  // The daily puzzles' pictures come after the start, in a file of their own.
  const page = await run.page.evaluate(() => ZV_PAGE);
  if (product !== 'skarrow') {
    check(page.later && page.later.files.length > 10 && page.later.files.every(([p]) => /\/dailypuzzles\//.test(p)),
      `${product}: the daily puzzles' pictures come in a file of their own (${page.later ? page.later.files.length : 0} files)`);
  }
  await run.page.waitForFunction(() => !Module.zvResourcesPending, null, { timeout: STEP_TIMEOUT_MS });
  const tree = await packedTree(run.page);
  const foreign = tree.files.filter(([p]) => othersFiles(product).some((r) => r.test(p)));
  check(tree.files.length > 10 && foreign.length === 0,
    `${product}: the page's resources hold none of another product's files (${tree.files.length} files` +
    (foreign.length ? `; foreign: ${foreign.slice(0, 5).map(([p]) => p).join(', ')}` : '') + ')');
  check(tree.files.some(([p]) => p === `/resources/config/game_${FLAVOUR[product]}_config.json`),
    `${product}: the page's resources hold its own product settings`);
  const seen = new Map(), twice = [];
  for (const [p, size, h] of tree.files) {
    const key = size + ':' + h;
    if (seen.has(key)) twice.push(`${p} = ${seen.get(key)}`);
    else seen.set(key, p);
  }
  check(twice.length === 0, `${product}: no file is packed twice${twice.length ? ': ' + twice.slice(0, 3).join(', ') : ''}`);
  check(tree.linked.every(([, ok]) => ok), `${product}: every linked path opens (${tree.links.length} links)`);
  if (product !== 'skarrow') {
    check(tree.links.some(([p]) => p.endsWith('/dailypuzzlesPies')),
      `${product}: the two identical picture folders are packed once`);
  }

  const names = [...Object.values(page.files).map((f) => f.url), ...page.assets, ...(page.later ? [page.later.url] : [])];
  for (const name of names) {
    const plain = fs.readFileSync(path.join(webDir, name));
    const hash = createHash('sha256').update(plain).digest('hex').slice(0, 12);
    const named = name.includes(`.${hash}.`) || name.endsWith('.webmanifest');
    const br = zlib.brotliDecompressSync(fs.readFileSync(path.join(webDir, name + '.br')));
    const gz = zlib.gunzipSync(fs.readFileSync(path.join(webDir, name + '.gz')));
    check(named && br.equals(plain) && gz.equals(plain), `${product}: ${name} is named by its contents and has .br and .gz copies`);
  }
  const sent = await fetchRaw(`${base}/${page.files.data.url}`, 'br, gzip');
  check(sent.encoding === 'br' && sent.bytes === fs.statSync(path.join(webDir, page.files.data.url + '.br')).size,
    `${product}: the server sends the brotli copy with Content-Encoding (${sent.encoding}, ${sent.bytes} bytes)`);

  // Installable: the browser finds no fault in the manifest, icons and service worker.
  const manifest = JSON.parse(fs.readFileSync(path.join(webDir, page.assets[0]), 'utf8'));
  check(manifest.orientation === 'portrait' && /^(fullscreen|standalone)$/.test(manifest.display) &&
    manifest.icons.some((i) => i.sizes === '192x192') && manifest.icons.some((i) => i.sizes === '512x512'),
  `${product}: the manifest asks for portrait, ${manifest.display}, icons 192 and 512`);
  const cdp = await run.page.context().newCDPSession(run.page);
  const installable = await cdp.send('Page.getInstallabilityErrors');
  await cdp.detach();
  check(installable.installabilityErrors.length === 0, `${product}: installable (` +
    (installable.installabilityErrors.map((e) => e.errorId).join(', ') || 'no errors') + ')');
}

function fetchRaw(url, encoding) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { 'Accept-Encoding': encoding } }, (res) => {
      let bytes = 0;
      res.on('data', (d) => { bytes += d.length; });
      res.on('end', () => resolve({ status: res.statusCode, encoding: res.headers['content-encoding'] || '', bytes }));
    }).on('error', reject);
  });
}

// The canvas's pixels (the compositor's), and how much of the screen is drawn.
async function drawn(page, name) {
  await frames(page, 30);
  return pixelSummary(page, name);
}

// A lost and restored graphics context draws the screen again, and the game goes on where it
// was: no screen is made anew.
async function checkContextLoss(run, product) {
  const before = await drawn(run.page, `${product}-before-loss`);
  const screensBefore = run.lines.filter((l) => l.includes('screens\tCreating')).length;
  const lost = await run.page.evaluate(async () => {
    const gl = Module.canvas.getContext('webgl2') || Module.canvas.getContext('webgl');
    const ext = gl && gl.getExtension('WEBGL_lose_context');
    if (!ext) return 'no WEBGL_lose_context';
    ext.loseContext();
    await new Promise((r) => setTimeout(r, 300));
    if (!Module.zvContextLost) return 'no webglcontextlost event';
    ext.restoreContext();
    await new Promise((r) => setTimeout(r, 300));
    return Module.zvContextRestored ? 'restored' : 'no webglcontextrestored event';
  });
  check(lost === 'restored', `${product}: the page sees the context lost and restored (${lost})`);
  const after = await drawn(run.page, `${product}-after-restore`);
  check(after.lit > 0.2 && after.colours > 20 && Math.abs(after.lit - before.lit) < 0.1,
    `${product}: after a lost context the screen is drawn again (${(after.lit * 100).toFixed(0)} % lit, ` +
    `${after.colours} colours; before ${(before.lit * 100).toFixed(0)} %)`);
  const screensAfter = run.lines.filter((l) => l.includes('screens\tCreating')).length;
  check(screensAfter === screensBefore, `${product}: the game's state is untouched by the lost context`);
}

// After one visit the page starts with the server gone: the service worker answers from the
// copies the page kept.
async function checkOffline(run, product, server, plan) {
  await run.page.waitForFunction(() => window.Module && Module.zvOffline, null, { timeout: STEP_TIMEOUT_MS });
  await documentsSaved(run.page);
  server.down = true;
  try {
    run.lines.length = 0;
    await run.page.reload({ timeout: STEP_TIMEOUT_MS });
    await waitForLine(run, plan.secondStart, `${product} start without a network`);
    const pictures = await run.page.waitForFunction(() => !Module.zvResourcesPending, null, { timeout: STEP_TIMEOUT_MS })
      .then(() => 'all there', (e) => e.message.split('\n')[0]);
    check(pictures === 'all there', `${product}: with no network the files that come after the start come too (${pictures})`);
    const px = await drawn(run.page, `${product}-offline`);
    check(px.lit > 0.2 && px.colours > 20, `${product}: with no network after one visit the game starts and draws ` +
      `(${(px.lit * 100).toFixed(0)} % lit)`);
  } finally {
    server.down = false;
  }
}

// A second tab of the product does not start the game (so it never writes), says why, and
// takes over when the first tab is closed; no launch is lost.
async function testSecondTab(executablePath, base, product) {
  const plan = PLAN[product];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zv-browser-${product}-`));
  const url = `${base}/${product}.html?--test-build&--seed&1`;
  const run = await start(executablePath, profile, url);
  try {
    await waitForLine(run, plan.firstScreen, `${product} first tab`);
    await documentsSaved(run.page);
    const second = await run.context.newPage();
    const lines = [];
    second.on('console', (m) => lines.push(m.text()));
    await second.goto(url, { timeout: STEP_TIMEOUT_MS });
    await second.waitForFunction(() => window.Module && Module.zvWaitingForTab, null, { timeout: STEP_TIMEOUT_MS });
    await second.waitForTimeout(3000);
    const shown = await second.evaluate(() => {
      const el = document.getElementById('elsewhere');
      return el.hidden ? '' : el.innerText;
    });
    check(/open in another tab/.test(shown), `${product}: a second tab says the game is open in another tab (${JSON.stringify(shown.split('\n')[0])})`);
    check(!lines.some((l) => l.includes('screens\tCreating')), `${product}: the second tab does not start the game`);
    check(await second.evaluate(() => !!Module.zvDocumentsLoaded && !Module.zvDocumentsLoaded()),
      `${product}: the second tab has not read the documents while the first holds them`);
    await launchesStored(run.page, product, 1);
    await run.page.close();
    const taken = { page: second, lines };
    await waitForLine(taken, plan.secondStart, `${product} second tab after the first was closed`);
    await documentsSaved(second);
    await launchesStored(second, product, 2);
  } finally {
    await run.context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// A download that fails says so in words and offers to try again; trying again starts the game.
async function testFailedDownload(executablePath, base, product) {
  const plan = PLAN[product];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zv-browser-${product}-`));
  const run = await start(executablePath, profile, 'about:blank');
  try {
    await run.page.route('**/*.data', (route) => route.abort('connectionreset'));
    await run.page.goto(`${base}/${product}.html?--test-build&--seed&1`, { timeout: STEP_TIMEOUT_MS });
    await run.page.waitForSelector('#retry:not([hidden])', { timeout: STEP_TIMEOUT_MS });
    const said = await run.page.textContent('#message');
    check(/could not be downloaded/.test(said), `${product}: a failed download says so (${JSON.stringify(said)})`);
    await run.page.unroute('**/*.data');
    await run.page.click('#retry');
    await waitForLine(run, plan.firstScreen, `${product} start after trying the download again`);
    check(true, `${product}: trying the download again starts the game`);
  } finally {
    await run.context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
}

async function main() {
  for (const p of products) {
    if (!PLAN[p]) throw new Error(`unknown product ${p}`);
    if (!fs.existsSync(path.join(webDir, `${p}.html`))) throw new Error(`${webDir}/${p}.html missing (run scripts/build-web.sh)`);
  }
  const executablePath = findChromium();
  const server = await serve(webDir, { '/scenarios': scenarioDir });
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    for (const p of products) {
      try {
        await testProduct(executablePath, base, p, server);
        await testSecondTab(executablePath, base, p);
        if (p === products[0]) await testFailedDownload(executablePath, base, p);
        if (p === 'zolvane') await testLatePictures(executablePath, base, p, server);
        if (nativeDir) await testHeadlessLikeNative(executablePath, base, p, 'tutorialTap.txt', server);
      } catch (e) {
        check(false, `${p}: ${e.message}`);
      }
    }
  } finally {
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
