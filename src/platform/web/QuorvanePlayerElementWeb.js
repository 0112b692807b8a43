// The page's side of the web player: the <quorvane-player> element over the WebAssembly module
// (QuorvaneWasm, above in the same file). The module reads and draws; this script only keeps the
// clock, puts the module's RGBA picture on a canvas, feeds Web Audio and offers the controls.
(function () {
  'use strict';
  if (typeof window === 'undefined' || typeof customElements === 'undefined') return;
  if (customElements.get('quorvane-player')) return;

  const Speeds = [0.25, 0.5, 1, 1.5, 2, 4];
  const JumpMs = 5000; // the desktop player's Left and Right
  const SampleRate = 8000;
  const SoundChunk = 4000; // samples per scheduled buffer: half a second
  const SoundAheadS = 1.0; // how far ahead of the clock sound is scheduled
  const IndexSliceBytes = 16 << 20; // work per idle slice of the seek index

  let modulePromise = null;
  const wasm = () => (modulePromise = modulePromise || QuorvaneWasm());
  let fileNumber = 0;

  const styleText = `
:host { display: block; position: relative; background: #222; color: #eee; font: 13px sans-serif;
  outline: none; }
:host(:focus-visible) { box-shadow: 0 0 0 2px #58f; }
.view { overflow: auto; display: flex; justify-content: center; align-items: flex-start; }
:host([data-fit]) .view canvas { width: 100%; height: auto; }
canvas { display: block; image-rendering: pixelated; image-rendering: crisp-edges; }
:host(:fullscreen) .view { height: calc(100% - 64px); align-items: center; }
:host(:fullscreen[data-fit]) .view canvas { width: auto; height: auto; max-width: 100%; max-height: 100%; }
.bar { display: flex; gap: 6px; align-items: center; padding: 4px 6px; flex-wrap: wrap; }
.bar button, .bar select { background: #333; color: #eee; border: 1px solid #555; border-radius: 3px;
  padding: 2px 6px; font: inherit; cursor: pointer; }
.seek { position: relative; flex: 1 1 200px; min-width: 120px; height: 20px; }
.seek input { width: 100%; margin: 0; position: absolute; top: 2px; }
.marks { position: absolute; left: 0; right: 0; top: 0; height: 6px; pointer-events: none; }
.marks i { position: absolute; width: 2px; height: 6px; background: #f33; }
.marks i.right { background: #37f; }
.time { font-variant-numeric: tabular-nums; white-space: nowrap; }
.problem { color: #fb4; padding: 2px 6px; }
.problem:empty { display: none; }
.clicks { padding: 0 6px 4px; }
.clicks button { background: none; border: 0; color: #9cf; cursor: pointer; padding: 0 4px; font: inherit; }
`;

  function durationText(ms) {
    const s = Math.floor(Math.max(0, ms) / 1000);
    const two = (v) => String(v).padStart(2, '0');
    return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
  }

  async function bytesOf(source) {
    if (source instanceof ArrayBuffer) return new Uint8Array(source);
    if (ArrayBuffer.isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
    if (typeof Blob !== 'undefined' && source instanceof Blob) return new Uint8Array(await source.arrayBuffer());
    const response = await fetch(String(source));
    if (!response.ok) throw new Error(`cannot fetch ${source}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  class QuorvanePlayerElement extends HTMLElement {
    static get observedAttributes() {
      return ['src'];
    }

    constructor() {
      super();
      this.mod_ = null;
      this.handle_ = -1;
      this.loadNumber_ = 0;
      this.paused_ = true;
      this.speed_ = 1;
      this.basePos_ = 0; // position at baseTime_
      this.baseTime_ = 0;
      this.shown_ = -1;
      this.status_ = false;
      this.image_ = null;
      this.audio_ = null; // the AudioContext, made at the first gesture
      this.sources_ = [];
      this.soundNext_ = -1; // next sample to schedule, -1: not scheduling
      this.soundAt_ = 0;
      this.indexed = Promise.resolve();
      this.setReady_();

      const root = this.attachShadow({ mode: 'open' });
      root.innerHTML = `<style>${styleText}</style>
<div class="view"><canvas width="1" height="1"></canvas></div>
<div class="problem" role="status"></div>
<div class="bar">
 <button class="play" title="Play / pause (Space)">Play</button>
 <button class="prev" title="Previous frame (,)">&lt; frame</button>
 <button class="next" title="Next frame (.)">frame &gt;</button>
 <div class="seek"><div class="marks"></div><input type="range" min="0" max="0" value="0" step="1"
   aria-label="Position"></div>
 <span class="time">00:00:00 / 00:00:00</span>
 <select class="speed" title="Speed">${Speeds.map((s) => `<option value="${s}"${s === 1 ? ' selected' : ''}>${s}x</option>`).join('')}</select>
 <button class="fit" title="Fit to width or 1:1">1:1</button>
 <button class="full" title="Full screen (F)">Full screen</button>
</div>
<details class="clicks"><summary>Clicks</summary><div class="list"></div></details>`;
      const $ = (sel) => root.querySelector(sel);
      this.canvas = $('canvas');
      this.context_ = this.canvas.getContext('2d');
      this.problem_ = $('.problem');
      this.seek_ = $('.seek input');
      this.marks_ = $('.marks');
      this.time_ = $('.time');
      this.playButton_ = $('.play');
      this.clickList_ = $('.clicks .list');
      this.clicksBox_ = $('.clicks');

      this.playButton_.addEventListener('click', () => (this.paused_ ? this.play() : this.pause()));
      $('.prev').addEventListener('click', () => this.step(-1));
      $('.next').addEventListener('click', () => this.step(1));
      $('.speed').addEventListener('change', (e) => this.setSpeed(Number(e.target.value)));
      $('.fit').addEventListener('click', (e) => {
        this.toggleAttribute('data-fit');
        e.target.textContent = this.hasAttribute('data-fit') ? '1:1' : 'Fit';
      });
      $('.full').addEventListener('click', () => this.toggleFullScreen());
      this.seek_.addEventListener('input', () => this.seekToFrame(Number(this.seek_.value)));
      this.addEventListener('keydown', (e) => this.onKey_(e));
      this.addEventListener('dragover', (e) => e.preventDefault());
      this.addEventListener('drop', (e) => {
        e.preventDefault();
        const file = e.dataTransfer && e.dataTransfer.files[0];
        if (file) this.load(file);
      });
      // Browsers let sound start only from a user's gesture: the first one anywhere on the page.
      this.gesture_ = () => this.startSound_();
      this.tick_ = () => this.onFrame_();
    }

    connectedCallback() {
      // Attributes only now: an element the parser makes may not have any set in its constructor.
      for (const kind of ['pointerdown', 'keydown']) document.addEventListener(kind, this.gesture_, { capture: true });
      if (!this.fitSet_) {
        this.fitSet_ = true;
        this.setAttribute('data-fit', '');
        if (!this.hasAttribute('tabindex')) this.tabIndex = 0;
      }
      if (this.hasAttribute('src') && this.handle_ < 0 && !this.loading_) this.load(this.getAttribute('src'));
    }

    disconnectedCallback() {
      for (const kind of ['pointerdown', 'keydown']) document.removeEventListener(kind, this.gesture_, { capture: true });
      this.pause();
    }

    attributeChangedCallback(name, before, after) {
      if (name === 'src' && after !== before && after && this.isConnected) this.load(after);
    }

    get src() {
      return this.getAttribute('src') || '';
    }
    set src(v) {
      this.setAttribute('src', v);
    }
    get frameCount() {
      return this.handle_ < 0 ? 0 : this.mod_._qv_playable(this.handle_);
    }
    get currentFrame() {
      return this.shown_;
    }
    get durationMs() {
      return this.handle_ < 0 ? 0 : this.mod_._qv_total_ms(this.handle_);
    }
    get paused() {
      return this.paused_;
    }
    get speed() {
      return this.speed_;
    }
    // Why playing stops early (a cut, damage), or ''.
    get problem() {
      return this.handle_ < 0 ? this.problem_.textContent : this.mod_.UTF8ToString(this.mod_._qv_problem(this.handle_));
    }

    setReady_() {
      this.ready = new Promise((resolve, reject) => {
        this.resolveReady_ = resolve;
        this.rejectReady_ = reject;
      });
      this.ready.catch(() => {}); // the page shows the reason; a caller awaiting it still sees it
    }

    // Reads a recording from a URL, an ArrayBuffer (or typed array) or a File; returns `ready`.
    load(source) {
      const number = ++this.loadNumber_;
      if (this.handle_ >= 0 || this.loading_ === false) this.setReady_();
      this.loading_ = true;
      this.pause();
      this.close_();
      this.problem_.textContent = '';
      this.read_(source, number);
      return this.ready;
    }

    async read_(source, number) {
      try {
        const [mod, bytes] = await Promise.all([wasm(), bytesOf(source)]);
        if (number !== this.loadNumber_) return;
        this.mod_ = mod;
        const path = `/recording-${++fileNumber}`;
        mod.FS.writeFile(path, bytes, { canOwn: true });
        const pathPtr = this.cString_(path);
        const handle = mod._qv_open(pathPtr);
        mod._free(pathPtr);
        mod.FS.unlink(path); // the reader keeps the file open
        if (handle < 0) throw new Error(mod.UTF8ToString(mod._qv_last_error()));
        this.handle_ = handle;
        this.opened_();
        this.loading_ = false;
        this.resolveReady_(this);
      } catch (error) {
        this.loading_ = false;
        this.problem_.textContent = `Cannot play this recording: ${error.message || error}`;
        this.rejectReady_(error);
      }
    }

    cString_(text) {
      const bytes = new TextEncoder().encode(text);
      const ptr = this.mod_._malloc(bytes.length + 1);
      this.mod_.HEAPU8.set(bytes, ptr);
      this.mod_.HEAPU8[ptr + bytes.length] = 0;
      return ptr;
    }

    close_() {
      this.stopSound_();
      if (this.handle_ >= 0) this.mod_._qv_close(this.handle_);
      this.handle_ = -1;
      this.shown_ = -1;
      this.image_ = null;
    }

    opened_() {
      const m = this.mod_;
      const h = this.handle_;
      this.canvas.width = m._qv_width(h);
      this.canvas.height = m._qv_height(h);
      const frames = m._qv_playable(h);
      this.seek_.max = String(Math.max(0, frames - 1));
      this.problem_.textContent = this.problem;
      this.listClicks_(frames);
      this.basePos_ = 0;
      this.draw_(0);
      this.indexed = this.index_(h);
      if (this.hasAttribute('autoplay')) this.play();
    }

    listClicks_(frames) {
      const m = this.mod_;
      const total = Math.max(1, m._qv_total_ms(this.handle_));
      this.marks_.textContent = '';
      this.clickList_.textContent = '';
      let count = 0;
      for (let f = 0; f < frames; ++f) {
        const code = m._qv_click_code(this.handle_, f);
        if (!code) continue;
        ++count;
        const at = m._qv_frame_time_ms(this.handle_, f);
        const tick = document.createElement('i');
        tick.style.left = `${(100 * at) / total}%`;
        if (code === 2) tick.className = 'right';
        this.marks_.append(tick);
        const button = document.createElement('button');
        button.textContent = `${durationText(at)} ${code === 2 ? 'right' : 'left'} (frame ${f})`;
        button.addEventListener('click', () => this.seekToFrame(f));
        this.clickList_.append(button);
      }
      this.clicksBox_.hidden = count === 0;
    }

    // Fills the seek index a slice at a time while the page is idle.
    index_(h) {
      return new Promise((resolve) => {
        const step = () => {
          if (h !== this.handle_) return resolve();
          const more = this.mod_._qv_index_step(h, IndexSliceBytes);
          if (more === 1) return setTimeout(step, 0);
          const problem = this.problem;
          if (problem) this.problem_.textContent = problem;
          this.seek_.max = String(Math.max(0, this.frameCount - 1));
          resolve();
        };
        setTimeout(step, 0);
      });
    }

    positionMs_() {
      if (this.paused_) return this.basePos_;
      const at = this.basePos_ + Math.max(0, performance.now() - this.baseTime_) * this.speed_;
      return Math.min(at, this.durationMs);
    }

    setPosition_(ms) {
      this.basePos_ = Math.min(Math.max(0, ms), this.durationMs);
      this.baseTime_ = performance.now();
      this.restartSound_();
    }

    draw_(ms) {
      if (this.handle_ < 0) return;
      const m = this.mod_;
      this.shown_ = m._qv_show(this.handle_, ms);
      const w = this.canvas.width;
      const h = this.canvas.height;
      const ptr = m._qv_rgba(this.handle_);
      if (!this.image_ || this.image_.data.buffer !== m.HEAPU8.buffer || this.imagePtr_ !== ptr) {
        this.image_ = new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, ptr, w * h * 4), w, h);
        this.imagePtr_ = ptr;
        this.context_.putImageData(this.image_, 0, 0);
      } else {
        const d = m.HEAP32.subarray(m._qv_dirty() >> 2, (m._qv_dirty() >> 2) + 4);
        if (d[2] > 0) this.context_.putImageData(this.image_, 0, 0, d[0], d[1], d[2], d[3]);
      }
      this.seek_.value = String(Math.max(0, this.shown_));
      let text = `${durationText(ms)} / ${durationText(this.durationMs)}`;
      if (this.status_) text += ` - frame ${this.shown_ + 1}/${this.frameCount}`;
      this.time_.textContent = text;
      const problem = this.problem;
      if (problem !== this.problem_.textContent) this.problem_.textContent = problem;
    }

    onFrame_() {
      this.raf_ = 0;
      if (this.paused_ || this.handle_ < 0) return;
      const ms = this.positionMs_();
      this.draw_(ms);
      this.feedSound_();
      if (ms >= this.durationMs) {
        this.pause();
        return;
      }
      this.raf_ = requestAnimationFrame(this.tick_);
    }

    play() {
      if (this.handle_ < 0 || !this.paused_) return;
      this.paused_ = false;
      // At the end, playing starts again from the beginning, as in the desktop player.
      this.setPosition_(this.basePos_ >= this.durationMs ? 0 : this.basePos_);
      this.playButton_.textContent = 'Pause';
      if (!this.raf_) this.raf_ = requestAnimationFrame(this.tick_);
    }

    pause() {
      if (this.paused_) return;
      this.basePos_ = this.positionMs_();
      this.paused_ = true;
      this.stopSound_();
      this.playButton_.textContent = 'Play';
      if (this.raf_) cancelAnimationFrame(this.raf_);
      this.raf_ = 0;
      this.draw_(this.basePos_);
    }

    // Draws frame n, paused; resolves once it is on the canvas.
    seekToFrame(n) {
      if (this.handle_ < 0) return this.ready.then(() => this.seekToFrame(n));
      this.pause();
      const frame = Math.min(Math.max(0, Math.floor(n)), Math.max(0, this.frameCount - 1));
      this.setPosition_(this.mod_._qv_frame_time_ms(this.handle_, frame));
      this.draw_(this.basePos_);
      return Promise.resolve(this.shown_);
    }

    seekToMs(ms) {
      this.setPosition_(ms);
      this.draw_(this.positionMs_());
    }

    step(delta) {
      return this.seekToFrame(Math.max(0, this.shown_) + delta);
    }

    setSpeed(speed) {
      const at = this.positionMs_();
      this.speed_ = Speeds.includes(speed) ? speed : 1;
      this.setPosition_(at);
      const select = this.shadowRoot.querySelector('.speed');
      if (Number(select.value) !== this.speed_) select.value = String(this.speed_);
    }

    toggleFullScreen() {
      if (document.fullscreenElement === this) document.exitFullscreen();
      else if (this.requestFullscreen) this.requestFullscreen();
    }

    onKey_(e) {
      if (this.handle_ < 0 || e.ctrlKey || e.altKey || e.metaKey) return;
      switch (e.key) {
        case ' ':
          this.paused_ ? this.play() : this.pause();
          break;
        case 'ArrowLeft':
          this.seekToMs(this.positionMs_() - JumpMs);
          break;
        case 'ArrowRight':
          this.seekToMs(this.positionMs_() + JumpMs);
          break;
        case 'Home':
          this.seekToMs(0);
          break;
        case 's':
        case 'S':
          this.status_ = !this.status_;
          this.draw_(this.positionMs_());
          break;
        case ',':
          this.step(-1);
          break;
        case '.':
          this.step(1);
          break;
        case 'f':
        case 'F':
          this.toggleFullScreen();
          break;
        case 'Escape':
        case 'q':
        case 'Q':
          // The desktop player quits; a page has nothing to close, so these stop playing.
          if (document.fullscreenElement === this) document.exitFullscreen();
          this.pause();
          break;
        default:
          return;
      }
      e.preventDefault();
    }

    // --- sound ---

    hasSound_() {
      return this.handle_ >= 0 && this.mod_._qv_sample_count(this.handle_) > 0;
    }

    startSound_() {
      if (this.audio_ || typeof AudioContext === 'undefined') return;
      this.audio_ = new AudioContext();
      this.audio_.resume();
      this.restartSound_();
    }

    stopSound_() {
      for (const s of this.sources_) {
        try {
          s.stop();
        } catch (e) {
          /* already ended */
        }
      }
      this.sources_ = [];
      this.soundNext_ = -1;
    }

    restartSound_() {
      this.stopSound_();
      if (!this.audio_ || this.paused_ || !this.hasSound_()) return;
      const ms = this.positionMs_();
      this.soundNext_ = Math.floor((ms * SampleRate) / 1000);
      // The sample at the position plays as the clock reaches it: the clock started now.
      this.soundAt_ = this.audio_.currentTime + 0.05;
      this.baseTime_ = performance.now() + 50;
      this.basePos_ = ms;
      this.feedSound_();
    }

    // Sound buffers of the samples from `first` on (null past the end).
    soundBuffer_(context, first, count) {
      const got = this.mod_._qv_read_audio(this.handle_, first, count);
      if (got <= 0) return null;
      const buffer = context.createBuffer(1, got, SampleRate);
      const out = buffer.getChannelData(0);
      const samples = this.mod_.HEAP16.subarray(this.mod_._qv_samples() >> 1, (this.mod_._qv_samples() >> 1) + got);
      for (let i = 0; i < got; ++i) out[i] = samples[i] / 32768;
      return buffer;
    }

    feedSound_() {
      if (!this.audio_ || this.soundNext_ < 0 || this.paused_) return;
      const context = this.audio_;
      // Fed too late (a hidden tab runs no animation frames): start again in step with the clock.
      if (this.soundAt_ < context.currentTime - 0.1) return this.restartSound_();
      while (this.soundAt_ < context.currentTime + SoundAheadS) {
        const buffer = this.soundBuffer_(context, this.soundNext_, SoundChunk);
        if (!buffer) {
          this.soundNext_ = -1;
          return;
        }
        const source = context.createBufferSource();
        source.buffer = buffer;
        source.playbackRate.value = this.speed_;
        source.connect(context.destination);
        source.start(Math.max(this.soundAt_, context.currentTime));
        source.onended = () => (this.sources_ = this.sources_.filter((s) => s !== source));
        this.sources_.push(source);
        this.soundAt_ += buffer.length / SampleRate / this.speed_;
        this.soundNext_ += buffer.length;
      }
    }

    // Plays `ms` of the sound from `fromMs` through an OfflineAudioContext at `rate` and resolves
    // to its samples: the same buffers the player schedules, for checking what would be heard.
    async renderSound(fromMs, ms, rate = 48000) {
      await this.ready;
      const context = new OfflineAudioContext(1, Math.ceil((ms * rate) / 1000), rate);
      let next = Math.floor((fromMs * SampleRate) / 1000);
      const end = next + Math.floor((ms * SampleRate) / 1000);
      let at = 0;
      while (next < end) {
        const buffer = this.soundBuffer_(context, next, Math.min(SoundChunk, end - next));
        if (!buffer) break;
        const source = context.createBufferSource();
        source.buffer = buffer;
        source.connect(context.destination);
        source.start(at);
        at += buffer.length / SampleRate;
        next += buffer.length;
      }
      return (await context.startRendering()).getChannelData(0);
    }
  }

  customElements.define('quorvane-player', QuorvanePlayerElement);
  window.QuorvanePlayerElement = QuorvanePlayerElement;
})();
