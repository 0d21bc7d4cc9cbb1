// The screen: the cells as the program presents them, the cursor, the blink,
// and the rows as text for a screen reader.
"use strict";

const PageScreen = {
  cells: [],
  shown: null,
  cursor: null,           // the text cursor: one element over the cells
  cursorRow: 0,           // the row it stands on, 1 to 25, while it shows (else 0)

  // ---- the screen --------------------------------------------------------
  present(cells, row, col, visible) {
    const shown = this.shown;
    let blinking = 0;
    for (let i = 0, n = 0; n < this.ROWS * this.COLS; n++, i += this.CELL_BYTES) {
      const code = cells[i], fg = cells[i + 1], bg = cells[i + 2], blink = cells[i + 3];
      const el = this.cells[n];
      blinking += blink;
      if (code !== shown[i] || blink !== shown[i + 3]) {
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
      this.cursorRow = row;
    } else {
      if (!cursor.hidden) cursor.hidden = true;
      this.cursorRow = 0;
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
  // whenever the program waits for a key, and what changed read out
  // politely (#screen-news) as one announcement, its rows in screen order:
  // a new screen whole, else the rows that changed, blank rows left out;
  // a key that changed nothing is said to. Each announcement is a new
  // element, so that a screen reader reads it whole even when it repeats
  // the one before. Line drawing is left out of the text, and what only
  // colour or blinking shows is said in words: the one bar of another
  // background on the black screen (the skill screen's highlighted slot or
  // entry bar) is "selected", blinking text "blinking" (and marked). A
  // table's rows (words over a plain rule: the attribute screen's ratings,
  // the chart, the skill list) are read with their columns' names. The first reading after
  // the screen first has the focus says how to let keys through to the
  // program, then reads the whole screen (the offer of a kept character
  // too).
  INTRO: "To play, let your screen reader pass keys to the program: in Orca, " +
    "Orca+A (focus mode); in NVDA, Insert+Space (focus mode); in JAWS, Enter " +
    "(forms mode) or Insert+Z; in VoiceOver, turn Quick Nav off (Left and Right " +
    "arrows together) and interact with the screen (VO+Shift+Down arrow). " +
    "The screen now:",
  NO_CHANGE: "No change",
  textRows: [],         // the list's items
  textKeys: [],         // what each item reads
  pressed: false,       // a key went to the program since the last reading
  focusSeen: false,     // the screen has had the focus
  introPending: false,  // the next reading begins with INTRO

  buildReading() {
    const list = document.getElementById("screen-text");
    for (let r = 0; r < this.ROWS; r++) {
      const item = document.createElement("div");
      item.setAttribute("role", "listitem");
      list.appendChild(item);
      this.textRows.push(item);
      this.textKeys.push("");
    }
    const screen = document.getElementById("screen");
    screen.addEventListener("focus", () => {
      if (this.focusSeen) return;
      this.focusSeen = true;
      this.introPending = true;
      if (this.waiter) this.readOut();  // a screen is shown: read it now
    });
    // Built once the program has said how many rows: the page may have
    // had the focus since it loaded.
    if (document.activeElement === screen) this.focusSeen = this.introPending = true;
  },

  isLine(ch) { return ch >= "\u2500" && ch <= "\u259f"; },  // box drawing and blocks

  // The one bar of another background on a mostly black screen, as
  // { row, from, to } (from 0, to excluded), or null: a screen of another
  // colour, or other colours on more than one stretch, is no highlight.
  highlightBar() {
    const s = this.shown, n = this.ROWS * this.COLS;
    let black = 0;
    for (let k = 0; k < n; k++) if (s[k * this.CELL_BYTES + 2] === 0) black++;
    if (black * 2 <= n) return null;
    let first = -1, last = -1;
    for (let k = 0; k < n; k++) {
      if (s[k * this.CELL_BYTES + 2] === 0) continue;
      if (first < 0) first = k; else if (k !== last + 1) return null;
      last = k;
    }
    if (first < 0 || (first / this.COLS | 0) !== (last / this.COLS | 0)) return null;
    return { row: first / this.COLS | 0, from: first % this.COLS, to: last % this.COLS + 1 };
  },

  // The row as its characters, line drawing as blanks.
  rowChars(r) {
    let text = "";
    for (let c = 0; c < this.COLS; c++) {
      const ch = this.glyphs[this.shown[(r * this.COLS + c) * this.CELL_BYTES]];
      text += this.isLine(ch) ? " " : ch;
    }
    return text;
  },

  // Whether the row is a plain rule: only horizontal lines, three or more.
  isRule(r) {
    let lines = 0;
    for (let c = 0; c < this.COLS; c++) {
      const ch = this.glyphs[this.shown[(r * this.COLS + c) * this.CELL_BYTES]];
      if (ch === "\u2500") lines++; else if (ch !== " ") return false;
    }
    return lines >= 3;
  },

  // The words of a row that stand apart (two blanks or more between):
  // [start column, text].
  spacedWords(text) {
    const words = [];
    for (const m of text.matchAll(/\S+(?: \S+)*/g)) words.push([m.index, m[0]]);
    return words;
  },

  // The readings of the rows of the screen's tables, by row: the first
  // column's value, then each other column's name and value; a pointer
  // (an arrow before the first column) is "selected". A table is one or
  // two rows of column names over a plain rule, and the rows under it
  // whose first column has a value and whose values keep to the columns,
  // over further rules, to a blank row.
  tableReadings() {
    const found = new Map();
    for (let r = 1; r < this.ROWS - 1; r++) {
      if (!this.isRule(r)) continue;
      const names = this.spacedWords(this.rowChars(r - 1));
      if (names.length < 2) continue;
      const starts = names.map(([at]) => at);
      if (r >= 2) {
        const above = this.spacedWords(this.rowChars(r - 2));
        if (above.length && above.every(([at]) => starts.includes(at))) {
          for (const [at, word] of above) names[starts.indexOf(at)][1] = word + " " + names[starts.indexOf(at)][1];
        }
      }
      let d = r + 1;
      for (; d < this.ROWS; d++) {
        if (this.isRule(d)) continue;
        const text = this.rowChars(d);
        if (!text.trim() || starts.some(at => at > 0 && text[at - 1] !== " ")) break;
        const values = starts.map((at, k) => text.slice(at, starts[k + 1]).split(" ").filter(Boolean).join(" "));
        if (!values[0]) break;
        const pointer = text.slice(0, starts[0]).trim();
        let reading = (pointer && pointer !== "\u2192" ? pointer + " " : "") + values[0];
        for (let k = 1; k < values.length; k++) if (values[k]) reading += ", " + names[k][1] + " " + values[k];
        if (pointer === "\u2192") reading += " (selected)";
        found.set(d, reading);
      }
      r = d;
    }
    return found;
  },

  // The row as pieces of text: [text, blinking, selected].
  rowPieces(r, bar) {
    const runs = [];
    const text = this.rowChars(r);
    for (let c = 0; c < this.COLS; c++) {
      const selected = !!bar && bar.row === r && c >= bar.from && c < bar.to;
      const last = runs[runs.length - 1];
      let blink = this.shown[(r * this.COLS + c) * this.CELL_BYTES + 3] === 1;
      if (text[c] === " " && last && !selected && !last[2]) blink = last[1];  // blanks join their run
      if (last && last[1] === blink && last[2] === selected) last[0] += text[c];
      else runs.push([text[c], blink, selected]);
    }
    const pieces = [];
    for (const [run, blink, selected] of runs) {
      const words = run.split(" ").filter(Boolean).join(" ");
      if (words || selected) pieces.push([words || "empty bar", blink && !!words, selected]);
    }
    return pieces;
  },

  // What each row reads, and the nodes of its list item.
  readings() {
    const bar = this.highlightBar(), tables = this.tableReadings(), rows = [];
    for (let r = 0; r < this.ROWS; r++) {
      const pieces = this.rowPieces(r, bar);
      if (tables.has(r) && !pieces.some(([, blink, selected]) => blink || selected)) {
        rows.push([tables.get(r), [tables.get(r)]]);
        continue;
      }
      const said = [], nodes = [];
      for (const [words, blink, selected] of pieces) {
        const note = selected && blink ? " (selected, blinking)" : selected ? " (selected)" : blink ? " (blinking)" : "";
        said.push(words + note);
        if (nodes.length) nodes.push(" ");
        if (blink) {
          const mark = document.createElement("mark");
          mark.textContent = words;
          nodes.push(mark, note);
        } else {
          nodes.push(words + note);
        }
      }
      rows.push([said.join(" "), nodes]);
    }
    return rows;
  },

  // A key went to the program: the next reading says if nothing changed.
  notePress() { this.pressed = true; },

  readOut() {
    const rows = this.readings(), changed = [];
    for (let r = 0; r < this.ROWS; r++) {
      if (rows[r][0] === this.textKeys[r]) continue;
      this.textKeys[r] = rows[r][0];
      this.textRows[r].replaceChildren(...rows[r][1]);
      if (rows[r][0]) changed.push(r);
    }
    const filled = rows.map(([said]) => said).filter(Boolean);
    let said;
    if (this.introPending && this.focusSeen) {
      this.introPending = false;
      said = [this.INTRO, ...filled];
    } else if (changed.length >= 4 && changed.length * 2 > filled.length) {
      said = filled;  // a new screen
    } else if (changed.length) {
      said = changed.map(r => rows[r][0]);
    } else if (this.pressed && !this.textKeys.every(text => !text)) {
      said = [this.NO_CHANGE];
    }
    this.pressed = false;
    if (!said) return;
    const news = document.createElement("p");
    news.textContent = said.join("\n");
    document.getElementById("screen-news").replaceChildren(news);
  },
};
