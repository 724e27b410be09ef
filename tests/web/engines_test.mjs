// The browser build in the two other engines a phone may bring, Debian's own packages of them:
// Firefox ESR (headless, over WebDriver BiDi with puppeteer-core) and WebKitGTK (its WebDriver,
// WebKitWebDriver, driving MiniBrowser in a virtual X display). For each product in each:
//   - the first screen is drawn (a screenshot that is not a blank page),
//   - on the puzzle products, a pointer on the tutorial's side slot places the piece,
//   - after a reload the main menu opens and the data file in IndexedDB counts two launches.
// The program's log lines are read from the page (Module.zvLines), which every driver can reach.
//
// usage: node engines_test.mjs WEB_DIR [ENGINE...] (engines: firefox, webkit; default both)
// ZV_BROWSER_SHOTS=DIR keeps the screenshots there.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { PLAN } from './plan.mjs';
import { pngSummary, serve } from './server.mjs';

const argv = process.argv.slice(2);
const webDir = path.resolve(argv[0] || 'build/web');
const engines = argv.length > 1 ? argv.slice(1) : ['firefox', 'webkit'];
const products = (process.env.ZV_BROWSER_PRODUCTS || 'zolvane trevicle skarrow').split(/\s+/).filter(Boolean);
const shotsDir = process.env.ZV_BROWSER_SHOTS || '';
const VIEWPORT = { width: 360, height: 640 };
const STEP_TIMEOUT_MS = 120_000;  // software WebGL in both engines on a busy machine is slow

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Firefox ESR over WebDriver BiDi.
async function firefoxDriver(profile) {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: process.env.ZV_FIREFOX || '/usr/bin/firefox-esr', headless: true,
    userDataDir: profile, protocol: 'webDriverBiDi', timeout: STEP_TIMEOUT_MS,
    // WebGL on the software rasteriser, which a headless machine has.
    extraPrefsFirefox: { 'webgl.force-enabled': true, 'webgl.disabled': false },
  });
  const page = await browser.newPage();
  await page.setViewport(VIEWPORT);
  return {
    open: (url) => page.goto(url, { timeout: STEP_TIMEOUT_MS }),
    reload: () => page.reload({ timeout: STEP_TIMEOUT_MS }),
    eval: (fn, ...args) => page.evaluate(fn, ...args),
    screenshot: async () => Buffer.from(await page.screenshot({ type: 'png' })),
    tap: async ([x, y]) => {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await sleep(100);
      await page.mouse.up();
    },
    drag: async ([x0, y0], [x1, y1]) => {
      await page.mouse.move(x0, y0);
      await page.mouse.down();
      for (let i = 1; i <= 12; i++) {
        await page.mouse.move(x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12);
        await sleep(30);
      }
      await page.mouse.up();
    },
    close: () => browser.close(),
  };
}

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// WebKitGTK: WebKitWebDriver in a virtual X display, spoken to over WebDriver's HTTP protocol.
async function webkitDriver() {
  const port = await freePort();
  const driver = spawn('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', 'WebKitWebDriver', `--port=${port}`],
    // In a virtual display without a GPU: Mesa's software GL, and no DMA-BUF buffers (without
    // these the web process crashes once WebGL draws).
    { detached: true, stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1', LIBGL_ALWAYS_SOFTWARE: '1' } });
  let stderr = '';
  driver.stderr.on('data', (d) => { stderr += d; });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, url, body) => {
    const res = await fetch(base + url, { method, headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const json = await res.json();
    if (!res.ok) throw new Error(`webdriver ${url}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  };
  const deadline = Date.now() + 30_000;
  for (;;) {
    try {
      await call('GET', '/status');
      break;
    } catch (e) {
      if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not start: ${e.message} ${stderr}`);
      await sleep(250);
    }
  }
  const browserBinary = process.env.ZV_MINIBROWSER ||
    execFileSync('sh', ['-c', 'ls /usr/lib/*/webkit2gtk-4.*/MiniBrowser | head -1'], { encoding: 'utf8' }).trim();
  const session = await call('POST', '/session', { capabilities: { alwaysMatch: {
    'webkitgtk:browserOptions': { binary: browserBinary, args: ['--automation'] } } } });
  const id = session.sessionId;
  const s = (u) => `/session/${id}${u}`;
  await call('POST', s('/window/rect'), { width: VIEWPORT.width, height: VIEWPORT.height + 80 }).catch(() => null);
  const pointer = (steps) => call('POST', s('/actions'), { actions: [{ type: 'pointer', id: 'finger',
    parameters: { pointerType: 'mouse' }, actions: steps }] });
  const at = ([x, y]) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 });
  return {
    open: (url) => call('POST', s('/url'), { url }),
    reload: () => call('POST', s('/refresh'), {}),
    // A function's source and its arguments: WebDriver runs a script body.
    eval: (fn, ...args) => call('POST', s('/execute/async'), {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve((${fn.toString()}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
          .then(done, (e) => done({ __error: String(e) }));`, args }).then((v) => {
      if (v && v.__error) throw new Error(v.__error);
      return v;
    }),
    screenshot: async () => Buffer.from(await call('GET', s('/screenshot')), 'base64'),
    tap: (p) => pointer([at(p), { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 100 },
      { type: 'pointerUp', button: 0 }]),
    drag: (from, to) => pointer([at(from), { type: 'pointerDown', button: 0 },
      ...Array.from({ length: 12 }, (_, i) => ({ ...at([from[0] + (to[0] - from[0]) * (i + 1) / 12,
        from[1] + (to[1] - from[1]) * (i + 1) / 12]), duration: 30 })), { type: 'pointerUp', button: 0 }]),
    close: async () => {
      await call('DELETE', s('')).catch(() => null);
      try { process.kill(-driver.pid); } catch { /* gone already */ }
    },
  };
}

async function waitForLine(d, text, what) {
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  while (Date.now() < deadline) {
    const state = await d.eval((t) => {
      const lines = (window.Module && Module.zvLines) || [];
      return { found: lines.some((l) => l.includes(t)), last: lines.slice(-8),
        said: (document.getElementById('message') || {}).textContent || '' };
    }, text).catch((e) => ({ found: false, last: [String(e)] }));
    if (state.found) return;
    if (/stopped|cannot run/.test(state.said)) throw new Error(`${what}: the page says: ${state.said}`);
    await sleep(250);
  }
  const state = await d.eval(() => ({ lines: ((window.Module && Module.zvLines) || []).slice(-10),
    page: String(location.href), loaded: window.Module ? `${Module.zvLoaded} of ${Module.zvTotal} bytes` : 'no Module',
    message: (document.getElementById('message') || {}).textContent || '',
    waiting: !!(window.Module && Module.zvWaitingForTab) })).catch((e) => ({ lines: [], error: String(e) }));
  throw new Error(`${what}: no log line ${JSON.stringify(text)}; the page: ${JSON.stringify({ ...state, lines: undefined })}; ` +
    `last lines:\n${state.lines.join('\n')}`);
}

async function waitFor(d, fn, what) {
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  while (Date.now() < deadline) {
    if (await d.eval(fn).catch(() => false)) return;
    await sleep(250);
  }
  throw new Error(`${what}: timed out`);
}

// Content units -> the page's CSS pixels, as the engine letter-boxes 320 x 568 onto the canvas.
const toPage = (d, [cx, cy]) => d.eval(([x, y]) => {
  const r = document.getElementById('canvas').getBoundingClientRect();
  const scale = Math.min(r.width / 320, r.height / 568);
  const left = (r.width / scale - 320) / 2, top = (r.height / scale - 568) / 2;
  return [r.left + (x + left) * scale, r.top + (y + top) * scale];
}, [cx, cy]);

const storedLaunches = (d, product) => d.eval((mount) => new Promise((resolve) => {
  const open = indexedDB.open(mount);
  open.onerror = () => resolve(null);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
    const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(mount + '/cache');
    get.onerror = () => resolve(null);
    get.onsuccess = () => {
      const rec = get.result;
      resolve(rec && rec.contents ? JSON.parse(new TextDecoder().decode(rec.contents)).usr_launches : null);
    };
  };
}), `/persistent/${product}`);

async function testProduct(engine, d, base, product) {
  const plan = PLAN[product];
  await d.open(`${base}/${product}.html?--test-build&--seed&1`);
  await waitForLine(d, plan.firstScreen, `${engine} ${product} first start`);
  await sleep(2500);
  const shot = await d.screenshot();
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, `${engine}-${product}-first.png`), shot);
  const px = pngSummary(shot);
  check(px.lit > 0.2 && px.colours > 20, `${engine}: ${product}: the first screen is drawn ` +
    `(${px.width} x ${px.height}, ${(px.lit * 100).toFixed(0)} % lit, ${px.colours} colours)`);
  if (plan.place) {
    const target = await toPage(d, plan.slots.slot), middle = await toPage(d, plan.slots.middle);
    if (plan.place === 'tap') await d.tap(target);
    else await d.drag(middle, target);
    await waitForLine(d, plan.placed, `${engine} ${product} placing the tutorial's piece`);
    check(true, `${engine}: ${product}: the pointer on the tutorial's slot placed the piece`);
  }
  await waitFor(d, () => window.Module && Module.zvDocumentsSaved && Module.zvDocumentsSaved() &&
    Module.zvDocumentsSaves() > 0, `${engine} ${product} saving`);
  await d.reload();
  await waitForLine(d, plan.secondStart, `${engine} ${product} start after a reload`);
  await waitFor(d, () => window.Module && Module.zvDocumentsSaved && Module.zvDocumentsSaved() &&
    Module.zvDocumentsSaves() > 0, `${engine} ${product} saving after the reload`);
  const launches = await storedLaunches(d, product);
  check(launches === 2, `${engine}: ${product}: after a reload the main menu opens and IndexedDB counts ${launches} launches`);
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, `${engine}-${product}-second.png`), await d.screenshot());
}

async function main() {
  const server = await serve(webDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    for (const engine of engines) {
      for (const product of products) {
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zv-${engine}-${product}-`));
        let d = null;
        try {
          d = engine === 'firefox' ? await firefoxDriver(profile) : await webkitDriver();
          await testProduct(engine, d, base, product);
        } catch (e) {
          check(false, `${engine}: ${product}: ${e.message}`);
        } finally {
          if (d) await d.close().catch(() => null);
          fs.rmSync(profile, { recursive: true, force: true });
        }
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
