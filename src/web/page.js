// The page's side of the browser host (web/web_host.cpp): the screen as text,
// the keyboard, the speaker through WebAudio, the data files and the
// download of a saved sheet, the answers to a question before the full
// screen, and the character in progress kept in the browser's storage. The
// program calls eleven of the Ashcomb object's methods, each from one line
// of web_host.cpp: defineGlyph, defineKey, present, pollKey, waitKey, tone,
// sleep, startRun, reportAnswer, fileSaved and runEnded; and the kept*
// methods from web_kept_store.cpp. Nothing here runs on a timer while the
// program waits for a key, but the blink while something blinks.
"use strict";

const Ashcomb = {
  ROWS: 25,
  COLS: 80,
  NO_KEY: -1,
  RESTART: -2,
  BLINK_MS: 457,
  CELL_WIDTH: 1233 / 2048, // em: DejaVu Sans Mono's advance, as in ashcomb.css
  CELL_HEIGHT: 1.15,
  MAX_FILE_BYTES: 1 << 20,  // a loaded data file larger than this is not read

  glyphs: new Array(256).fill(" "),
  keys: new Map(),        // "modifiers key" -> press
  queue: [],              // presses not yet read
  waiter: null,           // resolves the program's wait for a key
  endWaiter: null,        // resolves the wait after a run
  restartPending: false,
  cells: [],
  shown: null,
  cursor: null,           // the text cursor: one element over the cells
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
      row.setAttribute("aria-hidden", "true");  // read from the rows' text below
      screen.appendChild(row);
    }
    this.shown = shown;
    this.cursor = document.createElement("div");
    this.cursor.id = "cursor";
    this.cursor.hidden = true;
    this.cursor.setAttribute("aria-hidden", "true");
    screen.appendChild(this.cursor);
    this.buildReading();
    this.buildBlink();
    document.addEventListener("keydown", e => this.onKey(e), true);
    screen.addEventListener("click", () => { this.startAudio(); screen.focus(); });
    this.buildTouchKeys();
    // The page's own controls are reached with their access keys (the
    // accesskey attributes in index.html): those chords are the page's.
    this.accessCodes = new Set([...document.querySelectorAll("[accesskey]")]
      .map(el => "Key" + el.accessKey.toUpperCase()));
    document.getElementById("answers").addEventListener("click", e => {
      const button = e.target.closest("button");
      if (!button) return;
      screen.focus();
      this.deliver(Number(button.dataset.press));
    });
    this.buildKeeping();
    this.buildCheck();
    document.getElementById("new-character").addEventListener("click", () => {
      this.startAudio();
      this.finishEnd();
    });
    document.getElementById("data-files").addEventListener("change", e => this.loadFiles(e.target));
    document.getElementById("example-data").addEventListener("click", () => {
      this.userFiles = {};
      this.reportRuns = 0;
      this.closeCheck();
      this.showData([]);
      screen.focus();
      this.restart();
    });
    screen.focus();
  },

  // ---- the screen --------------------------------------------------------
  present(cells, row, col, visible) {
    const shown = this.shown;
    let blinking = 0;
    for (let i = 0, n = 0; n < this.ROWS * this.COLS; n++, i += 4) {
      const code = cells[i], fg = cells[i + 1], bg = cells[i + 2], blink = cells[i + 3];
      const el = this.cells[n];
      blinking += blink;
      if (code !== shown[i] || blink !== shown[i + 3]) {
        this.changedRows |= 1 << (n / this.COLS | 0);
        if (blink) {
          // Only the character blinks, not its background: an inner element
          // that the blink hides and shows.
          const inner = document.createElement("b");
          inner.className = "k";
          inner.textContent = this.glyphs[code];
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
      cursor.className = "f" + fg;
      cursor.style.left = (col - 1) * this.CELL_WIDTH + "em";
      cursor.style.top = (row - 1) * this.CELL_HEIGHT + "em";
      cursor.hidden = false;
    } else if (!cursor.hidden) {
      cursor.hidden = true;
    }
    this.blinkCells = blinking;
    this.blinkWhileNeeded();
  },

  // ---- blinking ------------------------------------------------------------
  // Blinking text and the cursor blink together at the PC's rate, shown
  // and hidden for 16 frames each at 70 Hz: in the second half of every
  // 457 ms of the page's clock the screen has the class "blink-off", which
  // hides both. A timer sets it at each half, and runs only while
  // something blinks, the page is in view and the system does not ask for
  // reduced motion: the browser draws nothing between two changes (an
  // animation would have it make frames all the time).
  blinkCells: 0,        // cells shown blinking
  blinkTimer: 0,
  stillMotion: null,    // the system asks for reduced motion

  buildBlink() {
    this.stillMotion = matchMedia("(prefers-reduced-motion: reduce)");
    this.stillMotion.addEventListener("change", () => this.blinkWhileNeeded());
    document.addEventListener("visibilitychange", () => this.blinkWhileNeeded());
  },

  blinkWhileNeeded() {
    const needed = (this.blinkCells > 0 || !this.cursor.hidden) && !this.stillMotion.matches && !document.hidden;
    if (needed && !this.blinkTimer) {
      this.blinkStep();
    } else if (!needed && this.blinkTimer) {
      clearTimeout(this.blinkTimer);
      this.blinkTimer = 0;
      document.getElementById("screen").classList.remove("blink-off");
    }
  },

  blinkStep() {
    const half = this.BLINK_MS / 2, now = performance.now();
    document.getElementById("screen").classList.toggle("blink-off", Math.floor(now / half) % 2 === 1);
    this.blinkTimer = setTimeout(() => this.blinkStep(), half - now % half + 1);
  },

  // ---- the screen for a screen reader -------------------------------------
  // The 25 rows as a list of their text (#screen-text), brought up to date
  // whenever the program waits for a key; the rows that changed since the
  // last wait are read out politely (#screen-news). Line drawing is left
  // out of the text; blinking text is marked.
  changedRows: 0,       // bit r: row r + 1 has changed since it was read
  textRows: [],         // the list's items
  textKeys: [],         // what each item shows, as a comparable string

  buildReading() {
    const list = document.getElementById("screen-text");
    for (let r = 0; r < this.ROWS; r++) {
      const item = document.createElement("div");
      item.setAttribute("role", "listitem");
      list.appendChild(item);
      this.textRows.push(item);
      this.textKeys.push("");
    }
  },

  // The row's text as runs of plain and blinking characters.
  rowRuns(r) {
    const runs = [];
    for (let c = 0; c < this.COLS; c++) {
      const i = (r * this.COLS + c) * 4;
      const ch = this.glyphs[this.shown[i]];
      const drawn = ch >= "\u2500" && ch <= "\u259f" ? " " : ch;  // box drawing and blocks
      const last = runs[runs.length - 1];
      const blink = drawn === " " && last ? last[1] : this.shown[i + 3] === 1;  // blanks join their run
      if (last && last[1] === blink) last[0] += drawn; else runs.push([drawn, blink]);
    }
    const last = runs[runs.length - 1];
    last[0] = last[0].trimEnd();
    if (!last[0]) runs.pop();
    return runs;
  },

  readOut() {
    if (!this.changedRows) return;
    const news = [];
    for (let r = 0; r < this.ROWS; r++) {
      if (!(this.changedRows & (1 << r))) continue;
      const runs = this.rowRuns(r);
      const key = runs.map(([text, blink]) => (blink ? "\u0001" : "\u0002") + text).join("");
      if (key === this.textKeys[r]) continue;
      this.textKeys[r] = key;
      const parts = runs.map(([text, blink]) => {
        if (!blink) return text;
        const mark = document.createElement("mark");
        mark.textContent = text;
        return mark;
      });
      this.textRows[r].replaceChildren(...parts);
      if (runs.some(([text]) => text.trim())) {
        const line = document.createElement("div");
        line.replaceChildren(...parts.map(p => (typeof p === "string" ? p : p.cloneNode(true))));
        news.push(line);
      }
    }
    this.changedRows = 0;
    if (news.length) document.getElementById("screen-news").replaceChildren(...news);
  },

  // ---- the keyboard ------------------------------------------------------
  // The press for a key event from the program's key table (web_keys.h),
  // or undefined when the key is the browser's. A typed character is looked
  // up without Shift, which is already in the character, and Ctrl with Alt
  // on it is AltGr: the character alone.
  pressFor(e) {
    if (e.isComposing || e.metaKey) return undefined;
    const SHIFT = 1, CTRL = 2, ALT = 4;
    let mods = (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT : 0);
    if ([...e.key].length === 1) {
      mods &= ~SHIFT;
      if (mods === (CTRL | ALT)) mods = 0;
    }
    return this.keys.get(mods + " " + e.key);
  },

  // Whether a key is for the page rather than the program: any key while
  // one of the page's controls or on-screen keys has focus (Tab moves on,
  // Space opens the file chooser or presses the key), and the access keys'
  // chords.
  forThePage(e) {
    const target = e.target;
    if (target instanceof Element && target.closest("#controls, #touch-keys button, #check")) return true;
    return e.altKey && this.accessCodes.has(e.code);
  },

  onKey(e) {
    if (this.forThePage(e)) return;
    if ((e.key === "Dead" || e.key === "Process") && e.target.id === "typing") this.composedWhole = true;
    const press = this.pressFor(e);
    if (press === undefined) return;  // the browser's own key
    e.preventDefault();
    e.stopPropagation();
    this.deliver(press);
  },

  // A press for the program, from the keyboard, an on-screen key or the
  // typing field.
  deliver(press) {
    this.clearAnswers();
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
    if (this.runTones >= 0) {
      this.startupReport = this.toneCount === this.runTones;
      if (this.startupReport && this.reportRuns === 0) this.checkData();  // the first on these files
    }
    this.runTones = -1;
    if (this.restartPending) { this.restartPending = false; return this.RESTART; }
    return this.queue.length ? this.queue.shift() : this.NO_KEY;
  },

  waitKey() {
    this.readOut();
    this.keepOffline();
    return new Promise(resolve => {
      this.waiter = resolve;
      document.body.dataset.state = "waiting";
      this.idleAudio();
    });
  },

  restart() {
    this.queue = [];
    this.clearAnswers();
    if (this.endWaiter) { this.finishEnd(); return; }
    if (this.waiter) {
      const resolve = this.waiter;
      this.waiter = null;
      resolve(this.RESTART);
    } else {
      this.restartPending = true;
    }
  },

  // ---- the answers to a question before the full screen -------------------
  // A kept character to continue: its answers are buttons beside the screen
  // ("Continue Ada on the skill screen", "New character", ...), each
  // sending the key the screen names, until the next key press.
  reportAnswer(label, press) {
    const box = document.getElementById("answers");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = shownText(label);
    button.dataset.press = String(press);
    box.appendChild(button);
    box.hidden = false;
  },

  clearAnswers() {
    const box = document.getElementById("answers");
    if (box.hidden) return;
    box.replaceChildren();
    box.hidden = true;
  },

  // ---- the character in progress, kept in the browser's storage -----------
  // One localStorage item per kept character, "ashcomb.kept." and its id,
  // holding the program's record as text (keeping/kept_record.h), and beside
  // it "ashcomb.owner." and the id, naming the tab that has it open. Each
  // tab holds a Web Lock, "ashcomb-tab-" and its own id, for as long as it
  // lives (the browser lets go of it however the tab ends), so an entry
  // whose tab still holds its lock is another tab's. From the first key to
  // the exit screen, closing or reloading the tab asks first.
  KEPT: "ashcomb.kept.",
  OWNER: "ashcomb.owner.",
  TAB_LOCK: "ashcomb-tab-",
  tabId: "",
  liveTabs: new Set(),  // the tab ids whose lock is held, as the run started
  ownKept: null,        // this run's entry
  inProgress: false,    // a character is being built: leaving asks first
  storageTold: false,

  buildKeeping() {
    this.tabId = this.newKeptId();
    if (navigator.locks) navigator.locks.request(this.TAB_LOCK + this.tabId, () => new Promise(() => {}));
    addEventListener("beforeunload", e => {
      if (!this.inProgress) return;
      e.preventDefault();
      e.returnValue = "";
    });
  },

  // When it was begun and six letters: "20251226-101500-Ab3xYz".
  newKeptId() {
    const d = new Date(), two = n => String(n).padStart(2, "0");
    const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const random = crypto.getRandomValues(new Uint8Array(6));
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" + two(d.getHours()) +
      two(d.getMinutes()) + two(d.getSeconds()) + "-" + [...random].map(b => letters[b % letters.length]).join("");
  },

  // Before a run: which tabs are alive, and this tab's last run lets go of
  // its entry (the character stays kept for the offer).
  async startKeeping() {
    this.inProgress = false;
    if (this.ownKept) this.storage(s => s.removeItem(this.OWNER + this.ownKept));
    this.ownKept = null;
    try {
      const locks = navigator.locks ? await navigator.locks.query() : { held: [] };
      this.liveTabs = new Set(locks.held.map(l => l.name.slice(this.TAB_LOCK.length)));
    } catch (err) {
      this.liveTabs = new Set();
    }
  },

  // Runs a step on localStorage; a browser that refuses it (storage turned
  // off, a private window, a full quota) is told of once, and the step
  // gives undefined.
  storage(step) {
    try {
      return step(localStorage);
    } catch (err) {
      if (!this.storageTold) {
        this.storageTold = true;
        const why = err && err.name === "QuotaExceededError" ? "its storage is full" : "it refuses the page its storage";
        const note = document.getElementById("keep-note");
        note.textContent = "This browser cannot keep the character in progress (" + why +
          "): play goes on, but a reload or a closed tab loses it.";
        note.hidden = false;
      }
      return undefined;
    }
  },

  // The ids of the kept characters; items of other forms are not the page's.
  keptIds() {
    return this.storage(s => {
      const ids = [];
      for (let i = 0; i < s.length; i++) {
        const key = s.key(i);
        if (key && key.startsWith(this.KEPT) && /^[0-9A-Za-z-]{1,40}$/.test(key.slice(this.KEPT.length))) {
          ids.push(key.slice(this.KEPT.length));
        }
      }
      return ids;
    }) || [];
  },

  keptRecord(id) {
    const text = this.storage(s => s.getItem(this.KEPT + id));
    return typeof text === "string" ? text : null;
  },

  keptInUse(id) {
    const owner = this.storage(s => s.getItem(this.OWNER + id));
    return !!owner && owner !== this.tabId && this.liveTabs.has(owner);
  },

  // This run goes on with the entry's character (false: another tab has it).
  keptTake(id) {
    if (this.keptInUse(id)) return false;
    this.storage(s => s.setItem(this.OWNER + id, this.tabId));
    this.ownKept = id;
    this.inProgress = true;
    return true;
  },

  // The newest record of this run's character, over the one before; in an
  // entry of its own should another tab have taken this one meanwhile.
  keptKeep(record) {
    this.inProgress = true;
    this.storage(s => {
      if (this.ownKept && s.getItem(this.OWNER + this.ownKept) !== this.tabId) this.ownKept = null;
      const id = this.ownKept || this.newKeptId();
      s.setItem(this.KEPT + id, record);
      if (!this.ownKept) s.setItem(this.OWNER + id, this.tabId);
      this.ownKept = id;
    });
  },

  // The character is saved or given up by Esc.
  keptDrop() {
    this.inProgress = false;
    if (this.ownKept) this.keptDiscard(this.ownKept);
    this.ownKept = null;
  },

  keptDiscard(id) {
    this.storage(s => {
      s.removeItem(this.KEPT + id);
      s.removeItem(this.OWNER + id);
    });
  },

  // ---- the on-screen keys and the typing field ---------------------------
  // For a touch screen, or wherever the player asks for them: the keys the
  // screens need that a soft keyboard lacks, each a button named as the
  // key, and a field whose text (typed on the soft keyboard) is handed to
  // the program character by character.
  TOUCH_KEYS: [
    ["F1"], ["F2"], ["F3"], ["F4"], ["F5"], ["F6"], ["F7"], ["F8"], ["F9"], ["F10"],
    ["1"], ["2"], ["3"], ["4"], ["5"], ["6"], ["7"], ["8"], ["9"], ["0"],
    ["Escape", "Esc", 2], ["Tab", "Tab", 2], ["Home", "Home", 2], ["End", "End", 2], ["Backspace", "Backspace", 2],
    ["PageUp", "PgUp", 2], ["PageDown", "PgDn", 2],
    ["ArrowLeft", "Left", 1, "\u2190"], ["ArrowUp", "Up", 1, "\u2191"],
    ["ArrowDown", "Down", 1, "\u2193"], ["ArrowRight", "Right", 1, "\u2192"], ["Enter", "Enter", 2],
  ],

  buildTouchKeys() {
    const panel = document.getElementById("touch-keys");
    for (const [key, name = key, span = 1, face] of this.TOUCH_KEYS) {
      const button = document.createElement("button");
      button.type = "button";
      button.dataset.key = key;
      button.textContent = face || name;
      if (face) button.setAttribute("aria-label", name);
      if (span > 1) button.className = "wide";
      panel.insertBefore(button, panel.lastElementChild);
    }
    // A key keeps the focus where it was (the screen, or the typing field
    // with the soft keyboard open); it is pressed on the click.
    panel.addEventListener("mousedown", e => { if (e.target.closest("button")) e.preventDefault(); });
    panel.addEventListener("click", e => {
      const button = e.target.closest("button[data-key]");
      if (button) this.typeNamed(button.dataset.key);
    });
    const toggle = document.getElementById("keys-toggle");
    toggle.addEventListener("click", () => this.showTouchKeys(toggle.getAttribute("aria-pressed") !== "true"));
    // Shown from the start on a touch screen, and at the first touch unless
    // the player has chosen.
    if (matchMedia("(any-pointer: coarse)").matches) this.showTouchKeys(true, false);
    const touched = e => {
      if (e.pointerType !== "touch") return;
      document.removeEventListener("pointerdown", touched, true);
      if (!this.keysChosen) this.showTouchKeys(true, false);
    };
    document.addEventListener("pointerdown", touched, true);
    this.buildTyping(document.getElementById("typing"));
  },

  showTouchKeys(shown, chosen = true) {
    this.keysChosen = chosen;
    document.getElementById("touch-keys").hidden = !shown;
    document.getElementById("keys-toggle").setAttribute("aria-pressed", String(shown));
    document.body.classList.toggle("touch-keys", shown);
  },

  // The typing field. A typed character is looked up as the keyboard's
  // would be; Backspace and Enter from a soft keyboard are the keys. Text
  // being composed is handed over as it grows (a phone's keyboard composes
  // whole words), but a composition that began with a dead key or an input
  // method's key is handed over only once it is complete (the accent with
  // its letter, as a terminal receives it).
  buildTyping(field) {
    let sent = "";  // the part of the composition handed over so far
    let composing = false;
    field.addEventListener("beforeinput", e => {
      if (e.isComposing || e.inputType === "insertCompositionText") return;
      e.preventDefault();
      if (e.inputType === "insertText" || e.inputType === "insertReplacementText") {
        this.typeText(e.data || (e.dataTransfer && e.dataTransfer.getData("text/plain")) || "");
      } else if (e.inputType === "deleteContentBackward") {
        this.typeNamed("Backspace");
      } else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") {
        this.typeNamed("Enter");
      }
    });
    field.addEventListener("compositionstart", () => { composing = true; sent = ""; });
    field.addEventListener("compositionupdate", e => {
      if (this.composedWhole) return;
      this.typeChange(sent, e.data);
      sent = e.data;
    });
    field.addEventListener("compositionend", e => {
      if (this.composedWhole) this.typeText(e.data); else this.typeChange(sent, e.data);
      composing = false;
      this.composedWhole = false;
      setTimeout(() => { if (!composing) field.value = ""; }, 0);
    });
  },

  typeNamed(key) {
    const press = this.keys.get("0 " + key);
    if (press !== undefined) this.deliver(press);
  },

  // Each character of the text, as the keyboard types it; a character the
  // code page lacks is left out (the terminal hands it over as a key of its
  // own, which the screens pass by and the file name prompt refuses).
  typeText(text) {
    for (const ch of text.normalize("NFC")) this.typeNamed(ch);
  },

  // From the text handed over so far to the new text: Backspace for what
  // went, then what came.
  typeChange(before, after) {
    const a = [...before], b = [...after];
    let same = 0;
    while (same < a.length && same < b.length && a[same] === b[same]) same++;
    for (let i = same; i < a.length; i++) this.typeNamed("Backspace");
    this.typeText(b.slice(same).join(""));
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

  // The wait until a queued tone is due (the program's tone timing).
  sleep(milliseconds) { return new Promise(resolve => setTimeout(resolve, milliseconds)); },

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

  // ---- the page without the network --------------------------------------
  // Once the first screen is up (nothing then competes on a slow line with
  // what it needs), the service worker is registered, which keeps the whole
  // site (service-worker.js): from the next visit on, the page opens and
  // plays without the network. A browser without service workers (or a
  // page served over plain http from another machine) needs the network.
  workerAsked: false,

  keepOffline() {
    if (this.workerAsked) return;
    this.workerAsked = true;
    if (!("serviceWorker" in navigator) || !isSecureContext) return;
    navigator.serviceWorker.register("service-worker.js", { updateViaCache: "none" }).catch(() => {});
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

  // The data files a run reads: the example set, with the user's over it.
  async filesInUse() { return Object.assign({}, await this.examples, this.userFiles); },

  // Before each run: the working folder of the program's file system holds
  // the data files (the example set or the user's) and nothing else;
  // returns the time of day for the rolls.
  async startRun(fs) {
    const files = await this.filesInUse();
    await this.startKeeping();
    this.clearAnswers();
    for (const name of fs.readdir(".")) {
      if (name !== "." && name !== ".." && fs.isFile(fs.stat(name).mode)) fs.unlink(name);
    }
    for (const name in files) fs.writeFile(name, files[name]);
    document.body.dataset.state = "running";
    this.runTones = this.toneCount;
    this.startupReport = false;
    return this.secondsSinceMidnight();
  },

  // The files the user chose: skills.dat and careers.dat by name (either
  // or both), each read only when it is no larger than any data file needs
  // to be. The program starts again on what was taken.
  async loadFiles(input) {
    const taken = [], ignored = [], refused = [];
    for (const file of input.files) {
      const name = file.name.toLowerCase();
      if (name !== "skills.dat" && name !== "careers.dat") {
        ignored.push(file.name);
      } else if (file.size > this.MAX_FILE_BYTES) {
        refused.push(file);
      } else {
        this.userFiles[name] = new Uint8Array(await file.arrayBuffer());
        taken.push(name);
      }
    }
    input.value = "";
    input.blur();
    document.getElementById("screen").focus();
    if (taken.length) {
      this.reportRuns = 0;
      this.closeCheck();
    }
    this.showData(ignored, refused);
    if (taken.length) this.restart();
  },

  // The status line names the data in use and the files left out. Names
  // come from outside: they are set as text, with control characters shown.
  showData(ignored, refused = []) {
    let text = "Data: " + this.dataNames() + ".";
    if (ignored.length) {
      text += " Not used (only skills.dat and careers.dat are read): " + ignored.map(shownText).join(", ") + ".";
    }
    if (refused.length) {
      const size = file => (file.size / 1048576).toFixed(1) + " MB";
      text += " Not read, larger than 1 MB: " + refused.map(f => shownText(f.name) + " (" + size(f) + ")").join(", ") + ".";
    }
    document.getElementById("status").textContent = text;
    document.getElementById("example-data").hidden = Object.keys(this.userFiles).length === 0;
  },

  // "your skills.dat, the example careers.dat": the files in use.
  dataNames(between = ", ") {
    const which = name => (this.userFiles[name] ? "your " : "the example ") + name;
    return which("skills.dat") + between + which("careers.dat");
  },

  runEnded(status) {
    if (this.restartPending) {  // files were loaded as the run ended
      this.restartPending = false;
      return Promise.resolve();
    }
    this.readOut();
    this.inProgress = false;  // the run is over; a character not saved stays kept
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
        "the data check below tells what is wrong, line by line.";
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

  // ---- the data check ------------------------------------------------------
  // "Check the data files", and a start-up report, show what ashcomb --check
  // prints for the files in use. The checker is a module of its own
  // (ashcomb-check.js and its wasm, web_check.cpp), loaded the first time a
  // check is asked for. The report quotes the files: it is set as text.
  checker: null,          // a promise of the checker's module
  checkSerial: 0,         // counts the checks asked for and closed; the latest wins

  buildCheck() {
    document.getElementById("check-data").addEventListener("click", () => this.checkData());
    document.getElementById("check-copy").addEventListener("click", () => this.copyReport());
    document.getElementById("check-close").addEventListener("click", () => {
      this.closeCheck();
      document.getElementById("check-data").focus();
    });
  },

  loadChecker() {
    if (!this.checker) {
      this.checker = new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = "ashcomb-check.js";
        script.onload = () => resolve(AshcombCheck());
        script.onerror = () => reject(new Error("ashcomb-check.js did not load"));
        document.head.appendChild(script);
      }).catch(err => {
        this.checker = null;  // asked again, it is fetched again
        throw err;
      });
    }
    return this.checker;
  },

  // The report on the files (name -> bytes; a file not there is reported
  // missing), from the checker's checkReport.
  checkReport(checker, files) {
    const place = bytes => {
      if (!bytes) return [0, -1];
      const at = checker._malloc(Math.max(bytes.length, 1));
      checker.HEAPU8.set(bytes, at);
      return [at, bytes.length];
    };
    const [skills, skillSize] = place(files["skills.dat"]);
    const [careers, careerSize] = place(files["careers.dat"]);
    try {
      return checker.UTF8ToString(checker._checkReport(skills, skillSize, careers, careerSize));
    } finally {
      checker._free(skills);
      checker._free(careers);
    }
  },

  async checkData() {
    const serial = ++this.checkSerial;
    const names = this.dataNames(" and ");
    const about = document.getElementById("check-about");
    const report = document.getElementById("check-report");
    document.getElementById("check").hidden = false;
    document.getElementById("check-actions").hidden = true;
    document.getElementById("check-copied").textContent = "";
    report.hidden = true;
    about.textContent = "Checking " + names + "\u2026";
    document.body.dataset.check = "running";
    let text = "";
    try {
      const files = await this.filesInUse();
      text = this.checkReport(await this.loadChecker(), files);
    } catch (err) {
      text = "";
    }
    if (serial !== this.checkSerial) return;  // closed, or asked again meanwhile
    if (!text) {
      about.textContent = "The data check could not run (its files did not load): reload the page and try again.";
      document.body.dataset.check = "failed";
      return;
    }
    about.textContent = "What ashcomb --check reports on " + names + ":";
    report.textContent = text;
    report.hidden = false;
    document.getElementById("check-actions").hidden = false;
    document.body.dataset.check = "done";
  },

  closeCheck() {
    this.checkSerial++;
    document.getElementById("check").hidden = true;
    delete document.body.dataset.check;
  },

  // The report is selected, and copied where the browser lets the page
  // write to the clipboard.
  copyReport() {
    const report = document.getElementById("check-report");
    const told = document.getElementById("check-copied");
    const range = document.createRange();
    range.selectNodeContents(report);
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    const selected = () => { told.textContent = "Selected: copy it with Ctrl-C (Command-C on a Mac)."; };
    if (!navigator.clipboard || !navigator.clipboard.writeText) { selected(); return; }
    navigator.clipboard.writeText(report.textContent).then(() => { told.textContent = "Copied."; }, selected);
  },

  // ---- the saved sheet ---------------------------------------------------
  // The save wrote the sheet at path: it is downloaded under its name.
  fileSaved(fs, path) { this.download(path.substring(path.lastIndexOf("/") + 1), fs.readFile(path)); },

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

// Text from outside the page (a file's name) as it is shown: control
// characters as their visible pictures (U+2400 on), other invisible
// formatting characters as \u{...}.
function shownText(text) {
  return text.replace(/[\u0000-\u001f\u007f-\u009f\u200b-\u200f\u202a-\u202e\u2060-\u2069\ufeff]/gu, ch => {
    const code = ch.codePointAt(0);
    if (code < 0x20) return String.fromCodePoint(0x2400 + code);
    if (code === 0x7f) return "\u2421";
    return "\\u{" + code.toString(16) + "}";
  });
}

Ashcomb.fetchExamples();
Ashcomb.build();
