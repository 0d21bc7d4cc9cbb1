// The on-screen keys and the typing field, for a touch screen.
"use strict";

const PageTouch = {
  // ---- the on-screen keys and the typing field ---------------------------
  // For a touch screen, or wherever the player asks for them: the keys the
  // screens need that a soft keyboard lacks, each a button named as the
  // key, and a field whose text (typed on the soft keyboard) is handed to
  // the program character by character.
  // [key, name, kind, face]. Kind "f": a function key, which in a narrow
  // landscape view sits behind the "Fn" button, in the digits' place;
  // "digit"; "nav": the others. The arrows and Backspace repeat while held.
  TOUCH_KEYS: [
    ["F1", "F1", "f"], ["F2", "F2", "f"], ["F3", "F3", "f"], ["F4", "F4", "f"], ["F5", "F5", "f"],
    ["F6", "F6", "f"], ["F7", "F7", "f"], ["F8", "F8", "f"], ["F9", "F9", "f"], ["F10", "F10", "f"],
    ["1", "1", "digit"], ["2", "2", "digit"], ["3", "3", "digit"], ["4", "4", "digit"], ["5", "5", "digit"],
    ["6", "6", "digit"], ["7", "7", "digit"], ["8", "8", "digit"], ["9", "9", "digit"], ["0", "0", "digit"],
    ["Escape", "Esc"], ["Tab", "Tab"], ["Home", "Home"], ["End", "End"],
    ["PageUp", "PgUp"], ["ArrowUp", "Up", "nav", "\u2191"], ["PageDown", "PgDn"], ["Backspace", "Backspace", "nav", "\u232b"],
    ["ArrowLeft", "Left", "nav", "\u2190"], ["ArrowDown", "Down", "nav", "\u2193"],
    ["ArrowRight", "Right", "nav", "\u2192"], ["Enter", "Enter"],
  ],
  REPEATING: new Set(["ArrowLeft", "ArrowUp", "ArrowDown", "ArrowRight", "Backspace"]),
  // The PC keyboard's typematic defaults: the first repeat after 500 ms,
  // then 10.9 a second.
  REPEAT_DELAY_MS: 500,
  REPEAT_MS: 1000 / 10.9,

  buildTouchKeys() {
    const panel = document.getElementById("touch-keys");
    const typing = document.getElementById("typing-row");  // after the keys
    for (const [key, name, kind = "nav", face] of this.TOUCH_KEYS) {
      const button = document.createElement("button");
      button.type = "button";
      button.dataset.key = key;
      button.textContent = face || name;
      if (face) button.setAttribute("aria-label", name);
      button.className = kind;
      panel.insertBefore(button, typing);
    }
    const fn = document.createElement("button");
    fn.type = "button";
    fn.id = "fn-toggle";
    fn.textContent = "Fn";
    fn.setAttribute("aria-label", "Fn, the function keys F1 to F10");
    fn.setAttribute("aria-pressed", "false");
    fn.addEventListener("click", () => {
      const shown = fn.getAttribute("aria-pressed") !== "true";
      fn.setAttribute("aria-pressed", String(shown));
      panel.classList.toggle("fn-shown", shown);
    });
    panel.insertBefore(fn, typing);
    // A key keeps the focus where it was (the screen, or the typing field
    // with the soft keyboard open); it is pressed on the click, but a key
    // that repeats is pressed as the finger (or the mouse) goes down, and
    // again while it stays.
    panel.addEventListener("mousedown", e => { if (e.target.closest("button")) e.preventDefault(); });
    panel.addEventListener("contextmenu", e => { if (e.target.closest("button[data-key]")) e.preventDefault(); });
    panel.addEventListener("pointerdown", e => {
      const button = e.target.closest("button[data-key]");
      if (!button || !this.REPEATING.has(button.dataset.key) || e.button !== 0) return;
      this.holdKey(button, e.pointerId);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
      panel.addEventListener(type, () => this.releaseKey());
    }
    // Nor does it go on once the page is out of sight.
    addEventListener("blur", () => this.releaseKey());
    document.addEventListener("visibilitychange", () => this.releaseKey());
    panel.addEventListener("click", e => {
      const button = e.target.closest("button[data-key]");
      if (!button) return;
      // A pointer's click on a repeating key (detail 1) was pressed as it
      // went down; from the keyboard (Enter, Space: detail 0) it is pressed now.
      if (this.REPEATING.has(button.dataset.key) && e.detail !== 0) return;
      this.typeNamed(button.dataset.key);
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

  // ---- a held key repeats ------------------------------------------------
  heldButton: null,
  repeatTimer: 0,

  holdKey(button, pointerId) {
    this.releaseKey();
    this.heldButton = button;
    try { button.setPointerCapture(pointerId); } catch (err) { /* the pointer is gone already */ }
    this.typeNamed(button.dataset.key);
    const repeat = () => {
      this.typeNamed(button.dataset.key);
      this.repeatTimer = setTimeout(repeat, this.REPEAT_MS);
    };
    this.repeatTimer = setTimeout(repeat, this.REPEAT_DELAY_MS);
  },

  releaseKey() {
    if (!this.heldButton) return;
    clearTimeout(this.repeatTimer);
    this.repeatTimer = 0;
    this.heldButton = null;
  },

  showTouchKeys(shown, chosen = true) {
    this.keysChosen = chosen;
    document.getElementById("touch-keys").hidden = !shown;
    document.getElementById("keys-toggle").setAttribute("aria-pressed", String(shown));
    document.body.classList.toggle("touch-keys", shown);
  },

  // ---- what was typed, in view beside the field ----------------------------
  // While the soft keyboard may hide the screen, the line being typed is
  // shown beside the field: the screen's row with the text cursor (the
  // prompt and what it holds), or where the cursor is not shown the
  // characters typed since the last key that is not one (Enter, Esc, an
  // arrow, ...), Backspace taking one back. Brought up to date whenever the
  // program waits for a key.
  typedLine: "",

  echoPress(key) {
    if ([...key].length === 1) this.typedLine += key;
    else if (key === "Backspace") this.typedLine = [...this.typedLine].slice(0, -1).join("");
    else this.typedLine = "";
  },

  showTyped() {
    const echo = document.getElementById("typed");
    if (!echo || document.getElementById("touch-keys").hidden) return;
    let text = this.typedLine ? "Typed: " + this.typedLine : "";
    if (this.cursorRow) {
      const row = this.cursorRow - 1;
      let line = "";
      for (let c = 0; c < this.COLS; c++) line += this.glyphs[this.shown[(row * this.COLS + c) * this.CELL_BYTES]];
      text = line.trim();
    }
    if (echo.textContent !== text) echo.textContent = text;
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
    if (press === undefined) return;
    this.echoPress(key);
    this.deliver(press);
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
};
