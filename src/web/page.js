// The page's side of the browser host (web/web_host.cpp): the screen as text,
// the keyboard, the speaker through WebAudio, the data files and the
// download of a saved sheet. The program calls the Ashcomb object's methods;
// nothing here runs on a timer while the program waits for a key.
"use strict";

const Ashcomb = {
  ROWS: 25,
  COLS: 80,
  NO_KEY: -1,
  RESTART: -2,
  BLINK_MS: 457,
  CELL_WIDTH: 1233 / 2048, // em: DejaVu Sans Mono's advance, as in ashcomb.css
  CELL_HEIGHT: 1.15,

  glyphs: new Array(256).fill(" "),
  keys: new Map(),        // "modifiers key" -> press
  queue: [],              // presses not yet read
  waiter: null,           // resolves the program's wait for a key
  endWaiter: null,        // resolves the wait after a run
  restartPending: false,
  cells: [],
  shown: null,
  cursor: null,           // the text cursor: one element over the cells
  cursorAt: 0,
  userFiles: {},          // name -> bytes of the files the user loaded
  examples: null,         // a promise of the example files, name -> bytes
  audio: null,
  gain: null,
  toneEnd: 0,             // performance.now() when the last queued tone ends
  audioEnd: 0,            // the same on the audio clock
  idleTimer: 0,
  tones: [],              // the most recent tones: hertz, seconds, when asked, when due
  presses: [],            // the most recent presses taken from the keyboard
  toneCount: 0,           // tones asked for, in all runs
  runTones: -1,           // toneCount when this run started (-1: it has read a key)
  startupReport: false,   // this run ended on a start-up report
  reportRuns: 0,          // start-up reports in a row on the same files

  // ---- set-up by the program --------------------------------------------
  defineGlyph(code, codepoint) { this.glyphs[code] = String.fromCodePoint(codepoint); },
  defineKey(key, modifiers, press) { this.keys.set(modifiers + " " + key, press); },

  build() {
    const screen = document.getElementById("screen");
    const shown = new Uint8Array(this.ROWS * this.COLS * 4);
    for (let r = 0; r < this.ROWS; r++) {
      const row = document.createElement("div");
      row.className = "row";
      for (let c = 0; c < this.COLS; c++) {
        const cell = document.createElement("span");
        cell.className = "f7 b0";
        cell.textContent = " ";
        row.appendChild(cell);
        this.cells.push(cell);
        const i = (r * this.COLS + c) * 4;
        shown[i] = 32; shown[i + 1] = 7;
      }
      screen.appendChild(row);
    }
    this.shown = shown;
    this.cursor = document.createElement("div");
    this.cursor.id = "cursor";
    this.cursor.hidden = true;
    screen.appendChild(this.cursor);
    document.addEventListener("keydown", e => this.onKey(e), true);
    screen.addEventListener("click", () => { this.startAudio(); screen.focus(); });
    // The page's own controls are reached with their access keys (the
    // accesskey attributes in index.html): those chords are the page's.
    this.accessCodes = new Set([...document.querySelectorAll("[accesskey]")]
      .map(el => "Key" + el.accessKey.toUpperCase()));
    document.getElementById("new-character").addEventListener("click", () => {
      this.startAudio();
      this.finishEnd();
    });
    document.getElementById("data-files").addEventListener("change", e => this.loadFiles(e.target));
    document.getElementById("example-data").addEventListener("click", () => {
      this.userFiles = {};
      this.reportRuns = 0;
      this.showData([]);
      screen.focus();
      this.restart();
    });
    screen.focus();
  },

  // ---- the screen --------------------------------------------------------
  present(cells, row, col, visible) {
    const shown = this.shown;
    let delay = null;  // blinking starts in step with everything that blinks
    for (let i = 0, n = 0; n < this.ROWS * this.COLS; n++, i += 4) {
      const code = cells[i], fg = cells[i + 1], bg = cells[i + 2], blink = cells[i + 3];
      const el = this.cells[n];
      if (code !== shown[i] || blink !== shown[i + 3]) {
        if (blink) {
          // Only the character blinks, not its background: an inner element
          // fades in and out (an opacity animation, which the browser runs
          // off the page's main thread).
          const inner = document.createElement("b");
          inner.className = "k";
          inner.textContent = this.glyphs[code];
          inner.style.animationDelay = delay || (delay = this.blinkDelay());
          el.replaceChildren(inner);
        } else {
          el.textContent = this.glyphs[code];
        }
      }
      if (fg !== shown[i + 1] || bg !== shown[i + 2]) el.className = "f" + fg + " b" + bg;
    }
    shown.set(cells);
    const cursor = this.cursor;
    if (visible && row >= 1 && row <= this.ROWS && col >= 1 && col <= this.COLS) {
      const fg = cells[((row - 1) * this.COLS + (col - 1)) * 4 + 1];
      const moved = cursor.hidden || this.cursorAt !== row * 100 + col;
      cursor.className = "f" + fg;
      cursor.style.left = (col - 1) * this.CELL_WIDTH + "em";
      cursor.style.top = (row - 1) * this.CELL_HEIGHT + "em";
      if (moved) cursor.style.animationDelay = delay || this.blinkDelay();
      cursor.hidden = false;
      this.cursorAt = row * 100 + col;
    } else if (!cursor.hidden) {
      cursor.hidden = true;
    }
  },

  blinkDelay() { return -(performance.now() % this.BLINK_MS) + "ms"; },

  // ---- the keyboard ------------------------------------------------------
  pressFor(e) {
    if (e.isComposing || e.metaKey) return undefined;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    let press = this.keys.get(mods + " " + e.key);
    if (press === undefined && [...e.key].length === 1) {
      // A typed character: Shift is in the character; Ctrl with Alt is AltGr.
      let m = mods & ~1;
      if (m === 6) m = 0;
      press = this.keys.get(m + " " + e.key);
    }
    return press;
  },

  // Whether a key is for the page rather than the program: any key while
  // one of the page's controls has focus (Tab moves on, Space opens the
  // file chooser), and the access keys' chords.
  forThePage(e) {
    const target = e.target;
    if (target instanceof Element && target.closest("#controls")) return true;
    return e.altKey && this.accessCodes.has(e.code);
  },

  onKey(e) {
    if (this.forThePage(e)) return;
    const press = this.pressFor(e);
    if (press === undefined) return;  // the browser's own key
    e.preventDefault();
    e.stopPropagation();
    this.presses.push(press);
    if (this.presses.length > 400) this.presses.splice(0, 200);
    this.startAudio();
    if (this.endWaiter) { this.finishEnd(); return; }  // any key: a new character
    if (this.waiter) {
      const resolve = this.waiter;
      this.waiter = null;
      document.body.dataset.state = "running";
      resolve(press);
    } else {
      this.queue.push(press);
    }
  },

  pollKey() {
    // A run that reads a key before it has asked for a tone shows a
    // start-up report: a run on usable files begins with the sweep.
    if (this.runTones >= 0) this.startupReport = this.toneCount === this.runTones;
    this.runTones = -1;
    if (this.restartPending) { this.restartPending = false; return this.RESTART; }
    return this.queue.length ? this.queue.shift() : this.NO_KEY;
  },

  waitKey() {
    return new Promise(resolve => {
      this.waiter = resolve;
      document.body.dataset.state = "waiting";
      this.idleAudio();
    });
  },

  restart() {
    this.queue = [];
    if (this.endWaiter) { this.finishEnd(); return; }
    if (this.waiter) {
      const resolve = this.waiter;
      this.waiter = null;
      resolve(this.RESTART);
    } else {
      this.restartPending = true;
    }
  },

  // ---- the speaker -------------------------------------------------------
  // Sound starts with the first key or click (browsers allow it only after
  // a gesture); until then the tones keep their timing silently.
  startAudio() {
    this.gestured = true;
    if (this.audioOpened) {
      this.openAudio();  // again: a few milliseconds
    } else {
      // The first audio device of a page takes the browser some 50 ms to
      // open: opened once this key has reached the screen (after the next
      // frame), it leaves the key's own click silent instead of late.
      requestAnimationFrame(() => setTimeout(() => { this.audioOpened = true; this.openAudio(); }, 0));
    }
  },

  openAudio() {
    if (this.audio || !this.audioOpened || typeof AudioContext === "undefined") return;
    try {
      this.audio = new AudioContext();
      this.gain = new GainNode(this.audio, { gain: 0.08 });
      this.gain.connect(this.audio.destination);
      this.audioEnd = 0;
    } catch (err) {
      this.audio = null;
    }
    if (this.waiter || this.endWaiter) this.idleAudio();  // opened while waiting
  },

  // Queues a tone after the ones before it; returns the milliseconds until
  // it starts.
  tone(hertz, seconds) {
    const now = performance.now();
    const start = Math.max(now, this.toneEnd);
    this.toneEnd = start + seconds * 1000;
    this.tones.push([hertz, seconds, now, start]);
    this.toneCount++;
    if (this.tones.length > 400) this.tones.splice(0, 200);
    clearTimeout(this.idleTimer);
    this.openAudio();
    const audio = this.audio;
    if (audio && seconds > 0 && hertz > 0) {
      // Tones that follow each other follow each other on the audio clock
      // to the sample; a new run of tones starts a little ahead of now.
      const ahead = audio.currentTime + 0.01 + (start - now) / 1000;
      const at = this.audioEnd > audio.currentTime && start > now ? this.audioEnd : ahead;
      const osc = new OscillatorNode(audio, { type: "square", frequency: Math.min(hertz, audio.sampleRate / 2) });
      osc.connect(this.gain);
      osc.start(at);
      osc.stop(at + seconds);
      this.audioEnd = at + seconds;
    }
    return start - now;
  },

  // While the program waits for a key the audio device is closed once the
  // last tone has sounded (even a suspended one keeps the browser busy);
  // the next key or tone opens it again, in a few milliseconds.
  idleAudio() {
    if (!this.audio) return;
    clearTimeout(this.idleTimer);
    const left = Math.max(0, this.toneEnd - performance.now()) + 500;
    this.idleTimer = setTimeout(() => {
      if (!this.audio || !(this.waiter || this.endWaiter)) return;
      this.audio.close();
      this.audio = null;
    }, left);
  },

  // ---- runs and data files -----------------------------------------------
  secondsSinceMidnight() {
    const fixed = new URLSearchParams(location.search).get("seconds");  // for tests
    if (fixed !== null && /^\d+$/.test(fixed)) return Number(fixed) % 86400;
    const d = new Date();
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
  },

  // The example data, fetched while the program loads.
  fetchExamples() {
    const one = name => fetch("data/" + name)
      .then(response => (response.ok ? response.arrayBuffer() : null))
      .then(bytes => [name, bytes && new Uint8Array(bytes)])
      .catch(() => [name, null]);  // missing: the program reports it as on the terminal
    this.examples = Promise.all(["skills.dat", "careers.dat"].map(one)).then(pairs => {
      const files = {};
      for (const [name, bytes] of pairs) if (bytes) files[name] = bytes;
      return files;
    });
  },

  async dataFiles() {
    const examples = await this.examples;
    document.body.dataset.state = "running";
    this.runTones = this.toneCount;
    this.startupReport = false;
    return Object.assign({}, examples, this.userFiles);
  },

  async loadFiles(input) {
    const taken = [], ignored = [];
    for (const file of input.files) {
      const name = file.name.toLowerCase();
      if (name === "skills.dat" || name === "careers.dat") {
        this.userFiles[name] = new Uint8Array(await file.arrayBuffer());
        taken.push(name);
      } else {
        ignored.push(file.name);
      }
    }
    input.value = "";
    input.blur();
    document.getElementById("screen").focus();
    if (taken.length) this.reportRuns = 0;
    this.showData(ignored);
    if (taken.length) this.restart();
  },

  showData(ignored) {
    const which = name => (this.userFiles[name] ? "your " : "the example ") + name;
    let text = "Data: " + which("skills.dat") + ", " + which("careers.dat") + ".";
    if (ignored.length) text += " Not used (only skills.dat and careers.dat are read): " + ignored.join(", ") + ".";
    document.getElementById("status").textContent = text;
    document.getElementById("example-data").hidden = Object.keys(this.userFiles).length === 0;
  },

  runEnded(status) {
    if (this.restartPending) {  // files were loaded as the run ended
      this.restartPending = false;
      return Promise.resolve();
    }
    document.body.dataset.state = "ended";
    document.body.dataset.status = String(status);
    const button = document.getElementById("new-character");
    const note = document.getElementById("report-note");
    if (this.startupReport) {
      // The report stays as the program shows it; the page says what to do.
      this.reportRuns++;
      button.textContent = "Start again";
      note.textContent = (this.reportRuns > 1 ? "Started again (" + this.reportRuns + " times): the same files, the same report. " : "") +
        "These data files cannot be used: load corrected files, or go back to the example data. " +
        "\u201cStart again\u201d or any key runs them again; " +
        "ashcomb --check on a computer with the program installed tells what is wrong.";
    } else {
      this.reportRuns = 0;
      button.textContent = "New character";
      note.textContent = "";
    }
    note.hidden = !this.startupReport;
    button.hidden = false;
    return new Promise(resolve => {
      this.endWaiter = resolve;
      this.idleAudio();
    });
  },

  finishEnd() {
    const resolve = this.endWaiter;
    if (!resolve) return;
    this.endWaiter = null;
    this.queue = [];
    this.restartPending = false;
    document.getElementById("new-character").hidden = true;
    document.getElementById("report-note").hidden = true;
    document.body.dataset.state = "running";
    document.getElementById("screen").focus();
    resolve();
  },

  // ---- the saved sheet ---------------------------------------------------
  download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    this.downloads = (this.downloads || 0) + 1;
    document.body.dataset.downloads = String(this.downloads);
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  },
};

Ashcomb.fetchExamples();
Ashcomb.build();
