// Lighthouse (the version pinned in bench/web/package.json, which runs on Node 18) at its mobile
// settings on each product's page: the performance, accessibility and best-practices scores,
// and the audits that did not pass. Lighthouse 12 has no installability audit: the browser suite
// checks installability (Page.getInstallabilityErrors) for each product.
//
// usage: node bench/web/lighthouse.mjs WEB_DIR [PRODUCT...]
// (npm ci in bench/web first; the page is served like web/nginx.conf serves it)
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../tests/web/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, 'package.json'));
const lighthouse = (await import(require.resolve('lighthouse'))).default;
const chromeLauncher = await import(require.resolve('chrome-launcher'));

const webDir = path.resolve(process.argv[2] || 'build/web');
const products = process.argv.length > 3 ? process.argv.slice(3) : ['zolvane', 'trevicle', 'skarrow'];
const server = await serve(webDir);
const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
if (process.geteuid && process.geteuid() === 0) flags.push('--no-sandbox');
try {
  for (const product of products) {
    const chrome = await chromeLauncher.launch({ chromePath: process.env.ZV_CHROMIUM || '/usr/bin/chromium', chromeFlags: flags });
    try {
      const url = `http://127.0.0.1:${server.address().port}/${product}.html`;
      const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error',
        onlyCategories: ['performance', 'accessibility', 'best-practices'] });
      const { categories, audits } = result.lhr;
      const score = (c) => (categories[c].score === null ? 'n/a' : categories[c].score.toFixed(2));
      console.log(`${product}\tperformance ${score('performance')}\taccessibility ${score('accessibility')}\t` +
        `best practices ${score('best-practices')}\tFCP ${audits['first-contentful-paint'].displayValue}\t` +
        `LCP ${audits['largest-contentful-paint'].displayValue}\tTBT ${audits['total-blocking-time'].displayValue}\t` +
        `${audits['total-byte-weight'].displayValue}`);
      for (const c of ['accessibility', 'best-practices']) {
        for (const ref of categories[c].auditRefs) {
          const a = audits[ref.id];
          if (ref.weight > 0 && a.score !== null && a.score < 1) console.log(`  ${c}: ${a.id}: ${a.title}`);
        }
      }
    } finally {
      await chrome.kill();
    }
  }
} finally {
  server.close();
}
