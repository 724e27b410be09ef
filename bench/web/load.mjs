// The first and the offline start of each product's page as a phone on a mobile network meets
// them: headless Chromium at 360 x 640 CSS pixels (x3), 9 Mbps down, 150 ms round trip and the
// CPU slowed 4 times (the DevTools protocol's Network.emulateNetworkConditions and
// Emulation.setCPUThrottlingRate). For each product, on a fresh profile:
//   - bytes transferred (what the server wrote to its connections, headers and compression
//     included; the service worker's downloads too): all of them, the files the page adds after
//     the start (the daily puzzles' pictures) included, and those before the first touch, with
//     the moment the last file was in the program's tree,
//   - time to first touch: from the navigation until the program runs and two animation frames
//     were drawn after its first screen was made (the earliest a touch is taken),
//   - the long tasks (over 50 ms) of the main thread until then: count, total and longest,
// then with the network switched off and the server stopped, the same start again (the service
// worker's copies); "fails" when the page cannot start.
//
// usage: node bench/web/load.mjs WEB_DIR [PRODUCT...]   (WEB_DIR: build/web, or an older build)
// Serves WEB_DIR like web/nginx.conf does (precompressed copies when present).
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/web/package.json'));
const { chromium } = require('playwright-core');

const webDir = path.resolve(process.argv[2] || 'build/web');
const products = process.argv.length > 3 ? process.argv.slice(3) : ['zolvane', 'trevicle', 'skarrow'];
const NETWORK = { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 };
const CPU_SLOWDOWN = 4;
const TIMEOUT_MS = 120_000;
const OFFLINE_TIMEOUT_MS = 30_000;  // a page that cannot start offline fails at once or never

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
const server = http.createServer((req, res) => {
  if (server.down) return req.socket.destroy();
  const file = path.resolve(webDir, '.' + decodeURIComponent(new URL(req.url, 'http://x').pathname));
  if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404).end();
  const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': /\.[0-9a-f]{12}\.[a-z]+$/.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache' };
  const accepts = String(req.headers['accept-encoding'] || '');
  let body = file;
  for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (accepts.includes(enc) && fs.existsSync(file + ext)) { body = file + ext; headers['Content-Encoding'] = enc; break; }
  }
  headers['Content-Length'] = fs.statSync(body).size;
  const socket = req.socket, before = socket.bytesWritten;
  res.on('finish', () => { server.sent += socket.bytesWritten - before; });
  res.writeHead(200, headers);
  fs.createReadStream(body).pipe(res);
});
server.down = false;
server.sent = 0;

// In the page before anything runs: long tasks, and the moment the program can take a touch.
const PROBE = () => {
  window.zvBench = { longTasks: [], firstTouch: 0 };
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.zvBench.longTasks.push(e.duration);
    }).observe({ type: 'longtask', buffered: true });
  } catch { /* no long-task timing */ }
  const poll = setInterval(() => {
    if (window.Module && window.Module.calledRun) {
      clearInterval(poll);
      requestAnimationFrame(() => requestAnimationFrame(() => {
        window.zvBench.firstTouch = performance.now();
        window.zvBench.longTasksAtTouch = window.zvBench.longTasks.length;
      }));
    }
  }, 5);
  const complete = setInterval(() => {
    if (window.Module && window.Module.calledRun && !window.Module.zvResourcesPending) {
      clearInterval(complete);
      window.zvBench.complete = performance.now();
    }
  }, 5);
};

async function oneStart(page, cdp, what) {
  const sentBefore = server.sent;
  const t0 = Date.now();
  try {
    await page.reload({ timeout: TIMEOUT_MS, waitUntil: 'commit' }).catch(() => null);
    await page.waitForFunction(() => window.zvBench && window.zvBench.firstTouch > 0, null, { timeout: OFFLINE_TIMEOUT_MS });
  } catch (e) {
    return { what, fails: true, bytes: server.sent - sentBefore, reason: e.message.split('\n')[0] };
  }
  const r = await page.evaluate(() => window.zvBench);
  const bytes = server.sent - sentBefore;
  const tasks = r.longTasks.slice(0, r.longTasksAtTouch);
  return { what, bytes, firstTouchMs: Math.round(r.firstTouch), wallMs: Date.now() - t0, longTasks: tasks.length,
    longTaskMs: Math.round(tasks.reduce((a, b) => a + b, 0)), longestTaskMs: Math.round(Math.max(0, ...tasks)) };
}

async function measure(product) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zv-bench-load-${product}-`));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.ZV_CHROMIUM || '/usr/bin/chromium', headless: true, args,
    viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  try {
    await context.addInitScript(PROBE);
    const page = context.pages()[0] || await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.clearBrowserCache');
    await cdp.send('Network.emulateNetworkConditions', NETWORK);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
    await page.goto('about:blank');
    await page.evaluate((u) => { location.href = u; }, `http://127.0.0.1:${server.address().port}/${product}.html`);
    const first = await (async () => {
      const sentBefore = server.sent;
      let beforeTouch = 0, bytes = 0;
      try {
        await page.waitForFunction(() => window.zvBench && window.zvBench.firstTouch > 0, null, { timeout: TIMEOUT_MS });
        beforeTouch = server.sent - sentBefore;
        await page.waitForFunction(() => window.zvBench.complete > 0, null, { timeout: TIMEOUT_MS });
        await page.waitForTimeout(300);
        bytes = server.sent - sentBefore;
      } catch (e) {
        return { what: 'first', fails: true, bytes: server.sent - sentBefore, reason: e.message.split('\n')[0] };
      }
      const r = await page.evaluate(() => window.zvBench);
      const tasks = r.longTasks.slice(0, r.longTasksAtTouch);
      return { what: 'first', bytes, beforeTouch, completeMs: Math.round(r.complete), firstTouchMs: Math.round(r.firstTouch),
        longTasks: tasks.length, longTaskMs: Math.round(tasks.reduce((a, b) => a + b, 0)),
        longestTaskMs: Math.round(Math.max(0, ...tasks)) };
    })();
    // Let the page keep its copies and save, then start again with no network at all.
    await page.waitForFunction(() => !window.Module || Module.zvOffline || !('zvOffline' in Module) && Module.calledRun,
      null, { timeout: 30_000 }).catch(() => null);
    await page.waitForTimeout(2000);
    await cdp.send('Network.emulateNetworkConditions', { ...NETWORK, offline: true });
    server.down = true;
    const offline = await oneStart(page, cdp, 'offline');
    server.down = false;
    return [first, offline];
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

await new Promise((r) => server.listen(0, '127.0.0.1', r));
try {
  console.log(`# ${webDir}: 9 Mbps, 150 ms round trip, CPU / ${CPU_SLOWDOWN}, 360 x 640 at 3x`);
  for (const p of products) {
    for (const r of await measure(p)) {
      console.log(`${p}\t${r.what}\t` + (r.fails ? `fails (${r.reason}); ${r.bytes} bytes` :
        `${(r.bytes / 1e6).toFixed(2)} MB` + (r.what === 'first' ? ` (${(r.beforeTouch / 1e6).toFixed(2)} MB before the touch, ` +
        `all files at ${r.completeMs} ms)` : '') + `\tfirst touch ${r.firstTouchMs} ms\tlong tasks ${r.longTasks} ` +
        `(${r.longTaskMs} ms, longest ${r.longestTaskMs} ms)`));
    }
  }
} finally {
  server.close();
}
