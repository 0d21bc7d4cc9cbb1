// The screen: the cells as the program presents them, the cursor, the blink,
// and the rows as text for a screen reader.
"use strict";

const PageScreen = {
  cells: [],
  shown: null,
  cursor: null,           // the text cursor: one element over the cells

  // ---- the screen --------------------------------------------------------
  present(cells, row, col, visible) {
    const shown = this.shown;
    let blinking = 0;
    for (let i = 0, n = 0; n < this.ROWS * this.COLS; n++, i += this.CELL_BYTES) {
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
      const fg = cells[((row - 1) * this.COLS + (col - 1)) * this.CELL_BYTES + 1];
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
  // BLINK_MS of the page's clock the screen has the class "blink-off",
  // which hides both. A timer sets it at each half, and runs only while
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
      const i = (r * this.COLS + c) * this.CELL_BYTES;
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
};
