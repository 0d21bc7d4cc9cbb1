// The keyboard: key events looked up in the program's key table, the presses
// handed to the program's wait, a restart, and the answers to a question
// before the full screen as buttons.
"use strict";

const PageKeyboard = {
  keys: new Map(),        // "modifiers key" -> press
  queue: [],              // presses not yet read
  waiter: null,           // resolves the program's wait for a key
  restartPending: false,
  presses: [],            // the most recent presses taken from the keyboard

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
    if (target instanceof Element && target.closest("#controls, #touch-keys button, #check, #saved")) return true;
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
    this.notePress();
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
    this.runReadKey = true;
    if (this.restartPending) { this.restartPending = false; return this.RESTART; }
    return this.queue.length ? this.queue.shift() : this.NO_KEY;
  },

  // The program shows its fatal report. Before the run has read a key (the
  // kept-character offer reads one) it is the report on unusable data
  // files; the first on these files opens the data check.
  reportFatal() {
    if (this.runReadKey) return;
    this.startupReport = true;
    if (this.reportRuns === 0) this.checkData();
  },

  waitKey() {
    this.readOut();
    this.showTyped();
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
};
