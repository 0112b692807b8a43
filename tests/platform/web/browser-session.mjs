// Drives one headless browser session through the web player's test pages and writes what it
// saw to a folder: each frame's canvas as RGBA bytes (PAGE-N.rgba), sound rendered offline
// (PAGE.s16, 48 kHz), the player's state (results.txt).
//   node browser-session.mjs JOB.json
// JOB: { browser, product ("chrome" | "firefox"), out, files: {name: path}, pages: [{ name, url,
//        player: "page" | "element" | "file", frames: [n...], sound: [fromMs, ms] }] }
// Pages under http://quorvane.test/ are served from `files`; every other request is refused and
// listed in the results, so a page that reaches outside itself is seen.
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const job = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const Origin = 'http://quorvane.test/';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

const firefox = job.product === 'firefox';
const args = firefox ? [] : ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic'];
if (!firefox && process.getuid?.() === 0) args.push('--no-sandbox'); // Chromium refuses to start as root without it
const browser = await puppeteer.launch({
  executablePath: job.browser, browser: firefox ? 'firefox' : 'chrome', headless: true, args,
  userDataDir: fs.mkdtempSync(path.join(job.out, 'profile-')),
});
const results = { pages: {}, blocked: [] };
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => results.blocked.push(`page error: ${e.message}`));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith('file://') || url.startsWith('data:') || url.startsWith('blob:')) return request.continue();
    if (url.startsWith(Origin)) {
      const file = job.files[url.slice(Origin.length).split(/[?#]/)[0]];
      if (file) {
        return request.respond({ status: 200, contentType: types[path.extname(file)] || 'application/octet-stream',
          body: fs.readFileSync(file) });
      }
    }
    // The browser's own look for a page icon is no request of the page's.
    if (url === `${Origin}favicon.ico`) return request.respond({ status: 404, body: '' });
    results.blocked.push(url);
    return request.abort();
  });
  for (const p of job.pages) {
    const r = { frames: {} };
    results.pages[p.name] = r;
    try {
      await visit(page, p, r);
    } catch (e) {
      r.error = `session: ${e.message}`;
    }
  }
} finally {
  await browser.close();
  // One "PAGE KEY VALUE" line each (frames as "PAGE frame.N.KEY"), for the C++ side to read.
  const lines = results.blocked.map((url) => `- blocked ${url.replace(/\s+/g, ' ')}`);
  for (const [name, r] of Object.entries(results.pages)) {
    for (const [key, value] of Object.entries(r)) {
      if (key !== 'frames') lines.push(`${name} ${key} ${String(value).replace(/\s+/g, ' ')}`);
    }
    for (const [n, f] of Object.entries(r.frames)) {
      for (const [key, value] of Object.entries(f)) lines.push(`${name} frame.${n}.${key} ${String(value).replace(/\s+/g, ' ')}`);
    }
  }
  fs.writeFileSync(path.join(job.out, 'results.txt'), lines.join('\n') + '\n');
}

async function visit(page, p, r) {
  await page.goto(p.url, { waitUntil: 'load' });
  // Waits in the page for `test` to hold (by state; the cap only ends a hung page) and resolves to it.
  await page.evaluate(() => {
    window.until = (test) => new Promise((resolve) => {
      const started = performance.now();
      const look = () => (test() || performance.now() - started > 20000 ? resolve(test()) : setTimeout(look, 20));
      look();
    });
  });
    const state = await page.evaluate(async (kind) => {
      let player;
      if (kind === 'page') {
        player = window.quorvane.players[0];
      } else {
        player = document.querySelector('quorvane-player');
        if (kind === 'file') {
          const bytes = await (await fetch(player.dataset.file)).arrayBuffer();
          player.load(new File([bytes], 'dropped.exe'));
        }
      }
      window.testPlayer = player;
      let error = '';
      try {
        await player.ready;
        // The page seeks to #frame=N once ready: waited for by the frame shown, not by time.
        const wanted = /^#frame=(\d+)$/.exec(location.hash);
        if (wanted) await until(() => player.currentFrame === Number(wanted[1]));
      } catch (e) {
        error = String(e.message || e);
      }
      return { error, frameCount: player.frameCount, currentFrame: player.currentFrame, durationMs: player.durationMs,
        paused: player.paused, userAgent: navigator.userAgent,
        clickButtons: player.shadowRoot.querySelectorAll('.clicks .list button').length,
        clickTicks: player.shadowRoot.querySelectorAll('.marks i').length,
        seekMax: player.shadowRoot.querySelector('.seek input').max, shownProblem: player.shadowRoot.querySelector('.problem').textContent,
        width: player.canvas.width, height: player.canvas.height,
        cssWidth: player.canvas.getBoundingClientRect().width };
    }, p.player);
    Object.assign(r, state);
    for (const n of p.frames || []) {
      const shot = await page.evaluate(async (frame) => {
        const player = window.testPlayer;
        await player.seekToFrame(frame);
        const c = player.canvas;
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
        return { shown: player.currentFrame, paused: player.paused, rgba: btoa(text),
          problem: player.shadowRoot.querySelector('.problem').textContent };
      }, n);
      fs.writeFileSync(path.join(job.out, `${p.name}-${n}.rgba`), Buffer.from(shot.rgba, 'base64'));
      r.frames[n] = { shown: shot.shown, paused: shot.paused, problem: shot.problem };
    }
    if (p.controls) {
      // Playing moves on (waited for by progress, not by time), pausing holds, and the desktop
      // player's keys and the frame keys act.
      const c = await page.evaluate(async () => {
        const player = window.testPlayer;
        await player.seekToFrame(0);
        player.play();
        const moved = await until(() => player.currentFrame >= 2);
        player.pause();
        const held = player.currentFrame;
        // Playing draws once an animation frame: a paused player is seen through several of them.
        for (let i = 0; i < 10; ++i) await new Promise((resolve) => requestAnimationFrame(resolve));
        return { moved, paused: player.paused, held: held === player.currentFrame };
      });
      r.playMoved = c.moved;
      r.pauseHeld = c.held && c.paused;
      await page.evaluate(() => window.testPlayer.seekToFrame(5));
      await page.focus('quorvane-player');
      await page.keyboard.press('Period');
      r.afterPeriod = await page.evaluate(() => window.testPlayer.currentFrame);
      await page.keyboard.press('Comma');
      await page.keyboard.press('Comma');
      r.afterComma = await page.evaluate(() => window.testPlayer.currentFrame);
      await page.keyboard.press(' ');
      r.spacePlays = await page.evaluate(() => !window.testPlayer.paused);
      await page.keyboard.press(' ');
      r.spacePauses = await page.evaluate(() => window.testPlayer.paused);
      await page.keyboard.press('Home');
      r.afterHome = await page.evaluate(() => window.testPlayer.currentFrame);
    }
    if (p.sound) {
      const samples = await page.evaluate(async ([from, ms]) => {
        const data = await window.testPlayer.renderSound(from, ms);
        return Array.from(data, (v) => Math.round(v * 32767));
      }, p.sound);
      fs.writeFileSync(path.join(job.out, `${p.name}.s16`), Buffer.from(new Int16Array(samples).buffer));
      r.soundRate = 48000;
    }
  }