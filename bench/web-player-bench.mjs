// The web player's seeking, index and pace in headless Chromium (run by bench/web-player.sh).
//   node web-player-bench.mjs CHROMIUM PLAYER_JS REC... (a REC ending in "+play" is also played
//   from its start at 1x for its whole length)
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [browserPath, playerJs, ...recordings] = process.argv.slice(2);
// A server on the loopback address only: an hour's recording is too large to hand over through
// the browser's request interception.
let current = '';
const server = http.createServer((req, res) => {
  const send = (type, body) => res.writeHead(200, { 'content-type': type }).end(body);
  if (req.url === '/index.html') {
    return send('text/html', '<!DOCTYPE html><script src="quorvane-player.js"></script>' +
      '<quorvane-player src="rec.exe"></quorvane-player>');
  }
  if (req.url === '/quorvane-player.js') return send('text/javascript', fs.readFileSync(playerJs));
  if (req.url === '/rec.exe') {
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': fs.statSync(current).size });
    return fs.createReadStream(current).pipe(res);
  }
  return res.writeHead(404).end();
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const Origin = `http://127.0.0.1:${server.address().port}/`;
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, args,
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-bench-')), protocolTimeout: 0 });
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];
try {
  for (const spec of recordings) {
    const play = spec.endsWith('+play');
    const file = play ? spec.slice(0, -5) : spec;
    const page = await browser.newPage();
    current = file;
    await page.goto(`${Origin}index.html`);
    const opened = await page.evaluate(async () => {
      const p = document.querySelector('quorvane-player');
      const start = performance.now();
      await p.ready;
      const ready = performance.now() - start;
      await p.indexed;
      return { ready, indexed: performance.now() - start, frames: p.frameCount, durationMs: p.durationMs,
        heap: p.mod_.HEAPU8.buffer.byteLength, snapshots: p.mod_._qv_snapshot_count(p.handle_),
        snapshotBytes: p.mod_._qv_snapshot_bytes(p.handle_), w: p.canvas.width, h: p.canvas.height };
    });
    const seeks = await page.evaluate(async () => {
      const p = document.querySelector('quorvane-player');
      let seed = 12345;
      const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
      const times = [];
      const targets = [p.frameCount - 1, 0, Math.floor(p.frameCount / 2)];
      for (let i = 0; i < 40; ++i) targets.push(Math.floor(next() * p.frameCount));
      for (const n of targets) {
        const s = performance.now();
        await p.seekToFrame(n);
        p.canvas.getContext('2d').getImageData(0, 0, 1, 1); // the picture has reached the canvas
        times.push(performance.now() - s);
      }
      return times;
    });
    const size = fs.statSync(file).size;
    console.log(`${path.basename(file)}: ${opened.w}x${opened.h}, ${opened.frames} frames, ${(opened.durationMs / 1000).toFixed(0)} s, ` +
      `${(size / 1048576).toFixed(1)} MB; ready in ${opened.ready.toFixed(0)} ms, seek index built in ${(opened.indexed / 1000).toFixed(1)} s ` +
      `(${opened.snapshots} screens kept, ${(opened.snapshotBytes / 1048576).toFixed(1)} MB); module memory ` +
      `${(opened.heap / 1048576).toFixed(0)} MB (the recording's own bytes are held once more by the page)`);
    console.log(`  seek to a frame: median ${quantile(seeks, 0.5).toFixed(1)} ms, 95% ${quantile(seeks, 0.95).toFixed(1)} ms, ` +
      `max ${Math.max(...seeks).toFixed(1)} ms over ${seeks.length} seeks`);
    if (play) {
      const pace = await page.evaluate(async () => {
        const p = document.querySelector('quorvane-player');
        await p.seekToFrame(0);
        const firstShown = new Map();
        const draws = [];
        const draw = p.draw_.bind(p);
        p.draw_ = (ms) => {
          const s = performance.now();
          draw(ms);
          draws.push(performance.now() - s);
          if (!firstShown.has(p.currentFrame)) firstShown.set(p.currentFrame, performance.now());
        };
        const start = performance.now();
        p.play();
        await new Promise((resolve) => {
          const check = () => (p.paused ? resolve() : setTimeout(check, 100));
          check();
        });
        const late = [];
        for (const [frame, at] of firstShown) late.push(at - start - p.mod_._qv_frame_time_ms(p.handle_, frame));
        return { late, draws, shown: firstShown.size, frames: p.frameCount, wall: performance.now() - start,
          durationMs: p.durationMs };
      });
      console.log(`  played at 1x: ${pace.shown} of ${pace.frames} frames drawn in ${(pace.wall / 1000).toFixed(1)} s ` +
        `(recording ${(pace.durationMs / 1000).toFixed(1)} s); a frame's lateness after its due time: median ` +
        `${quantile(pace.late, 0.5).toFixed(1)} ms, 95% ${quantile(pace.late, 0.95).toFixed(1)} ms, max ${Math.max(...pace.late).toFixed(1)} ms; ` +
        `a draw: median ${quantile(pace.draws, 0.5).toFixed(2)} ms, 99% ${quantile(pace.draws, 0.99).toFixed(2)} ms`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
