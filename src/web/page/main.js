// The page's side of the browser host (web/web_host.cpp), put together from
// one file per concern: screen.js (the cells, the blink, the rows for a
// screen reader), keyboard.js (key events, the program's wait, the answers
// before the full screen), keeping.js (the character in progress in the
// browser's storage), touch.js (on-screen keys and the typing field),
// speaker.js (WebAudio), runs.js (runs, data files, offline, the saved
// sheet) and check.js (the data check). The build joins them, this file
// last, into the site's one page.js.
//
// The program calls twelve of the Ashcomb object's methods, each from one
// line of web_host.cpp: defineGlyph, defineKey, present, pollKey, waitKey,
// tone, sleep, startRun, reportAnswer, reportFatal, fileSaved and runEnded; and the
// kept* methods from web_kept_store.cpp. Nothing here runs on a timer while
// the program waits for a key, but the blink while something blinks.
"use strict";

const Ashcomb = Object.assign({
  ROWS: 25,
  COLS: 80,
  NO_KEY: -1,
  RESTART: -2,
  BLINK_MS: 457,
  CELL_WIDTH: 1233 / 2048, // em: DejaVu Sans Mono's advance, as in ashcomb.css
  CELL_HEIGHT: 1.15,
  MAX_FILE_BYTES: 1 << 20,  // a loaded data file larger than this is not read

  glyphs: new Array(256).fill(" "),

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
      this.forgetDataFiles();
      this.reportRuns = 0;
      this.closeCheck();
      this.showData([]);
      screen.focus();
      this.restart();
    });
    screen.focus();
  },
}, PageScreen, PageKeyboard, PageKeeping, PageTouch, PageSpeaker, PageRuns, PageCheck);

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
