// Frame time and memory of the browser build in headless Chromium at a phone's size (360 x 640
// CSS pixels at 3x = 1080 x 1920), for each product's first screen while it animates.
// Frame time is the program's work in one animation frame (events, timers, tweens, drawing
// calls), timed around emscripten's main-loop iteration; the interval between animation frames
// shows the frames the page really got. Memory is the WebAssembly memory and the page's JS heap.
//
// usage: node bench/web/browser_frames.mjs WEB_DIR [SECONDS] [PRODUCT...]
// Each product is opened on a fresh profile, so the puzzle products show the tutorial.
// (needs tests/web/node_modules: ./scripts/setup.sh installs it)
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/web/package.json'));
const { chromium } = require('playwright-core');

const webDir = path.resolve(process.argv[2] || 'build/web');
const seconds = Number(process.argv[3] || 20);
const products = process.argv.length > 4 ? process.argv.slice(4) : ['zolvane', 'trevicle', 'skarrow'];
// ZV_BENCH_QUERY="?--test-build" measures a development build (its debug overlay runs every frame).
const query = process.env.ZV_BENCH_QUERY || '';
// ZV_BENCH_CPU_SLOWDOWN=4 slows the page's CPU down like a mid-range phone's (the DevTools
// protocol's Emulation.setCPUThrottlingRate, as bench/web/load.mjs does).
const slowdown = Number(process.env.ZV_BENCH_CPU_SLOWDOWN || 1);

const server = http.createServer((req, res) => {
  const file = path.resolve(webDir, '.' + decodeURIComponent(new URL(req.url, 'http://x').pathname));
  if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file)) return res.writeHead(404).end();
  const type = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' }[path.extname(file)];
  res.writeHead(200, { 'Content-Type': type || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}`;
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--enable-precise-memory-info'];
if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');

const pct = (a, p) => a[Math.min(a.length - 1, Math.floor(a.length * p))];
// ZV_BENCH_STARTS=2 measures the second start on the same profile (the main menu).
const starts = Number(process.env.ZV_BENCH_STARTS || 1);
for (const product of products) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-bench-'));
  for (let start = 1; start <= starts; start++) {
  const context = await chromium.launchPersistentContext(profile, { executablePath, headless: true, args,
    viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const page = context.pages()[0] || await context.newPage();
  if (slowdown > 1) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  }
  const wallStart = Date.now();
  await page.goto(`${base}/${product}.html${query}`);
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 120000 });
  const startMs = Date.now() - wallStart;
  await page.waitForTimeout(3000);  // past the splash
  if (start < starts) {
    await page.waitForFunction(() => Module.zvDocumentsSaved() && Module.zvDocumentsSaves() > 0);
    await context.close();
    continue;
  }
  const r = await page.evaluate((ms) => new Promise((done) => {
    const work = [], gaps = [];
    let t0 = 0, last = 0, calls = 0, drawn = 0;
    // Frames that issued any WebGL draw call: a still screen is not drawn.
    const gl = Module.ctx;
    for (const name of ['drawArrays', 'drawElements']) {
      const f = gl[name].bind(gl);
      gl[name] = (...a) => { calls++; return f(...a); };
    }
    Module.preMainLoop = () => { t0 = performance.now(); calls = 0; if (last) gaps.push(t0 - last); last = t0; };
    Module.postMainLoop = () => { work.push(performance.now() - t0); if (calls) drawn++; };
    setTimeout(() => {
      Module.preMainLoop = Module.postMainLoop = undefined;
      done({ work, gaps, drawn, wasm: Module.HEAP8.byteLength, js: performance.memory ? performance.memory.usedJSHeapSize : 0 });
    }, ms);
  }), seconds * 1000);
  const w = r.work.sort((a, b) => a - b), g = r.gaps.sort((a, b) => a - b);
  console.log(`${product}${query}${slowdown > 1 ? ` (CPU / ${slowdown})` : ''}: start ${startMs} ms; ${w.length} frames (${r.drawn} drawn) in ${seconds} s; frame work ms ` +
    `median ${pct(w, 0.5).toFixed(2)} p95 ${pct(w, 0.95).toFixed(2)} max ${w[w.length - 1].toFixed(2)}; ` +
    `frame interval ms median ${pct(g, 0.5).toFixed(1)} p95 ${pct(g, 0.95).toFixed(1)} max ${g[g.length - 1].toFixed(1)}; ` +
    `wasm memory ${(r.wasm / 2 ** 20).toFixed(1)} MiB, JS heap ${(r.js / 2 ** 20).toFixed(1)} MiB`);
  await context.close();
  }
  fs.rmSync(profile, { recursive: true, force: true });
}
server.close();
