// The on-screen keys and the typing field, for a touch screen.
"use strict";

const PageTouch = {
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
};
