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
  // the exit screen, closing or reloading the tab asks first. A record the
  // program cannot go on with (it does not read back, or its data no longer
  // allow it) is moved to "ashcomb.aside." and its id, never deleted
  // unasked: the page names such records beside the screen and the player
  // may remove them there. A record a later version of the page wrote is
  // left where it is (the program does not list it).
  KEPT: "ashcomb.kept.",
  OWNER: "ashcomb.owner.",
  ASIDE: "ashcomb.aside.",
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
    this.showAside();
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

  // Moves a record out of the way under a key of its own, which it gives
  // (a name already taken gets a number); the record stays where it was
  // when the browser refuses the copy.
  keptSetAside(id) {
    const moved = this.storage(s => {
      const text = s.getItem(this.KEPT + id);
      if (text === null) return this.KEPT + id;
      let key = this.ASIDE + id;
      for (let n = 2; s.getItem(key) !== null; n++) key = this.ASIDE + id + "-" + n;
      s.setItem(key, text);
      s.removeItem(this.KEPT + id);
      s.removeItem(this.OWNER + id);
      return key;
    });
    this.showAside();
    return moved || this.KEPT + id;
  },

  // The records set aside in this browser's storage.
  asideKeys() {
    return this.storage(s => {
      const keys = [];
      for (let i = 0; i < s.length; i++) {
        const key = s.key(i);
        if (key && key.startsWith(this.ASIDE)) keys.push(key);
      }
      return keys.sort();
    }) || [];
  },

  // Beside the screen while any record is set aside: which, and a button
  // that removes them.
  showAside() {
    const keys = this.asideKeys();
    let note = document.getElementById("aside-note");
    if (!keys.length) {
      if (note) note.hidden = true;
      return;
    }
    if (!note) {
      note = document.createElement("span");
      note.id = "aside-note";
      note.setAttribute("role", "status");
      const text = document.createElement("span");
      const remove = document.createElement("button");
      remove.type = "button";
      remove.addEventListener("click", () => {
        this.storage(s => this.asideKeys().forEach(key => s.removeItem(key)));
        this.showAside();
        document.getElementById("screen").focus();
      });
      note.append(text, " ", remove);
      document.getElementById("keep-note").after(note);
    }
    note.lastChild.textContent = keys.length === 1 ? "Remove it" : "Remove them";
    note.firstChild.textContent = (keys.length === 1 ? "A kept character this page cannot go on with is"
      : keys.length + " kept characters this page cannot go on with are") +
      " set aside in the browser's storage: " + keys.slice(0, 3).map(shownText).join(", ") +
      (keys.length > 3 ? " and " + (keys.length - 3) + " more." : ".");
    note.hidden = false;
  },

  keptDiscard(id) {
    this.storage(s => {
      s.removeItem(this.KEPT + id);
      s.removeItem(this.OWNER + id);
    });
  },
};
