// The character in progress, kept in the browser's storage after every key
// (the program's side: web/web_kept_store.cpp).
"use strict";

const PageKeeping = {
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
};
