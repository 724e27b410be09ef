// The test server of the browser build: WEB_DIR on 127.0.0.1 only, nothing outside it. Like
// web/nginx.conf it sends the precompressed copy (.br, else .gz) the browser accepts, with
// Content-Encoding, and lets the browser keep content-hashed names. `extra` maps a URL prefix to
// another folder (the driver scripts). `server.down = true` drops every connection (no network);
// `server.requests` lists what was sent.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
// A name with a content hash (web/package.py): its contents never change.
export const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

export function serve(root, extra = {}) {
  const server = http.createServer((req, res) => {
    if (server.down) {
      req.socket.destroy();
      return;
    }
    let file, base = root;
    try {
      let rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      if (rel === '/') rel = '/index.html';
      for (const [prefix, dir] of Object.entries(extra)) {
        if (rel.startsWith(prefix + '/')) {
          base = dir;
          rel = rel.substring(prefix.length);
        }
      }
      file = path.resolve(base, '.' + rel);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      Vary: 'Accept-Encoding' };
    const accepts = String(req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
    let body = file;
    for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepts.includes(enc) && fs.existsSync(file + ext)) {
        body = file + ext;
        headers['Content-Encoding'] = enc;
        break;
      }
    }
    headers['Content-Length'] = fs.statSync(body).size;
    server.requests.push({ url: req.url, bytes: headers['Content-Length'], encoding: headers['Content-Encoding'] || '' });
    const send = () => {
      res.writeHead(200, headers);
      fs.createReadStream(body).pipe(res);
    };
    // A slow network for some files: server.slow = { pattern, ms }.
    if (server.slow && server.slow.pattern.test(file)) setTimeout(send, server.slow.ms);
    else send();
  });
  server.down = false;
  server.slow = null;
  server.requests = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The pixels of a PNG (8 bits per channel, grey, RGB or RGBA, not interlaced; what browsers'
// screenshots are): how much is not black and how many colours (4 bits per channel).
export function pngSummary(png) {
  const zlibInflate = (buf) => zlib.inflateSync(buf);
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), kind = png.toString('ascii', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('png: only 8-bit, non-interlaced pictures');
      type = body[9];
    } else if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
  if (!channels) throw new Error(`png: colour type ${type}`);
  const raw = zlibInflate(Buffer.concat(idat));
  const stride = width * channels, rows = Buffer.alloc(stride * height);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
    prev = out;
  }
  let lit = 0;
  const colours = new Set();
  for (let i = 0; i < rows.length; i += channels) {
    const r = rows[i], g = rows[i + (channels >= 3 ? 1 : 0)], bl = rows[i + (channels >= 3 ? 2 : 0)];
    if (r + g + bl > 30) lit++;
    colours.add((r >> 4) << 8 | (g >> 4) << 4 | (bl >> 4));
  }
  return { width, height, lit: lit / (width * height), colours: colours.size };
}
