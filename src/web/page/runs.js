// Runs and their data files, the site kept for use offline, and the saved
// sheet's download.
"use strict";

const PageRuns = {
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

  userFiles: {},          // name -> bytes of the files the user loaded
  examples: null,         // a promise of the example files, name -> bytes
  endWaiter: null,        // resolves the wait after a run
  runReadKey: false,      // this run has read a key
  startupReport: false,   // this run ended on a start-up report
  reportRuns: 0,          // start-up reports in a row on the same files

  // ---- runs and data files -----------------------------------------------
  secondsSinceMidnight() {
    const fixed = new URLSearchParams(location.search).get("seconds");  // for tests
    if (fixed !== null && /^\d+$/.test(fixed)) return Number(fixed) % 86400;
    const d = new Date();
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
  },

  // The example data, fetched while the program loads; the player's own
  // files, kept from the last visit, are in use from the first run.
  fetchExamples() {
    this.restoreDataFiles();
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
    this.runReadKey = false;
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
    let notKept = "";
    if (taken.length) {
      this.reportRuns = 0;
      this.closeCheck();
      notKept = this.keepDataFiles();
    }
    this.showData(ignored, refused, notKept);
    if (taken.length) this.restart();
  },

  // The status line names the data in use and the files left out. Names
  // come from outside: they are set as text, with control characters shown.
  showData(ignored, refused = [], notKept = "") {
    let text = "Data: " + this.dataNames() + ".";
    if (ignored.length) {
      text += " Not used (only skills.dat and careers.dat are read): " + ignored.map(shownText).join(", ") + ".";
    }
    if (refused.length) {
      const size = file => (file.size / 1048576).toFixed(1) + " MB";
      text += " Not read, larger than 1 MB: " + refused.map(f => shownText(f.name) + " (" + size(f) + ")").join(", ") + ".";
    }
    if (notKept) text += " " + notKept;
    document.getElementById("status").textContent = text;
    document.getElementById("example-data").hidden = Object.keys(this.userFiles).length === 0;
  },

  // "your skills.dat, the example careers.dat": the files in use.
  dataNames(between = ", ") {
    const which = name => (this.userFiles[name] ? "your " : "the example ") + name;
    return which("skills.dat") + between + which("careers.dat");
  },

  // ---- the data files kept for the next visit ------------------------------
  // The files the player loaded stay in the browser's storage, one item
  // each ("ashcomb.data." and the file's name), a byte a character (a
  // string of codes 0-255, which the browser keeps compactly: a 1 MB file
  // is a 1 MB string), so that the next visit starts on them and a
  // character kept on them goes on. "Back to the example data" forgets
  // them. Should the storage refuse them, none is kept (the next visit
  // would start on other data than this one) and the page says so once.
  DATA: "ashcomb.data.",
  DATA_NAMES: ["skills.dat", "careers.dat"],
  dataNotKeptTold: false,

  restoreDataFiles() {
    let found = false;
    for (const name of this.DATA_NAMES) {
      let text = null;
      try { text = localStorage.getItem(this.DATA + name); } catch (err) { text = null; }
      if (typeof text !== "string" || text.length > this.MAX_FILE_BYTES || /[^\u0000-\u00ff]/.test(text)) continue;
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      this.userFiles[name] = bytes;
      found = true;
    }
    if (found) this.showData([]);
  },

  // Keeps the files in use that are the player's; returns what the status
  // line says when the storage refused them (the first time only), or "".
  keepDataFiles() {
    try {
      for (const name of this.DATA_NAMES) localStorage.removeItem(this.DATA + name);
      for (const name of this.DATA_NAMES) {
        const bytes = this.userFiles[name];
        if (!bytes) continue;
        let text = "";
        for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
        localStorage.setItem(this.DATA + name, text);
      }
      return "";
    } catch (err) {
      this.forgetDataFiles(false);
      if (this.dataNotKeptTold) return "";
      this.dataNotKeptTold = true;
      const why = err && err.name === "QuotaExceededError" ? "its storage is full" : "it refuses the page its storage";
      return "This browser cannot keep your files for the next visit (" + why + "): load them again then.";
    }
  },

  // Back to the example data; the player's files are no longer kept.
  forgetDataFiles(inUse = true) {
    if (inUse) this.userFiles = {};
    try {
      for (const name of this.DATA_NAMES) localStorage.removeItem(this.DATA + name);
    } catch (err) {
      // nothing kept, nothing to forget
    }
  },

  runEnded(status) {
    if (this.restartPending) {  // files were loaded as the run ended
      this.restartPending = false;
      return Promise.resolve();
    }
    this.readOut();
    this.typedLine = "";
    this.showTyped();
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

  // ---- the saved sheet ---------------------------------------------------
  // The save wrote the sheet at path: it is downloaded under its name, and
  // the page says so, with "Show the sheet" (its text in the page, which is
  // what a print of the page then prints) and "Download again".
  saved: null,            // the last sheet saved: { name, bytes }

  fileSaved(fs, path) {
    const name = path.substring(path.lastIndexOf("/") + 1);
    this.saved = { name, bytes: fs.readFile(path) };
    this.download(name, this.saved.bytes);
    this.showSaved();
  },

  showSaved() {
    const box = document.getElementById("saved");
    if (!this.savedBuilt) {
      this.savedBuilt = true;
      document.getElementById("sheet-show").addEventListener("click", () => this.toggleSheet());
      document.getElementById("sheet-download").addEventListener("click", () => {
        if (this.saved) this.download(this.saved.name, this.saved.bytes);
      });
    }
    document.getElementById("saved-note").textContent = "The sheet was saved as " + shownText(this.saved.name) +
      ": your browser downloaded it (look in its downloads).";
    box.hidden = false;
    if (!document.getElementById("sheet").hidden) this.toggleSheet(true);
  },

  // Shows (or hides) the sheet's text: the code page's characters as the
  // screen shows them, a line a line; it ends at the end-of-file mark.
  toggleSheet(shown = document.getElementById("sheet").hidden) {
    const sheet = document.getElementById("sheet");
    const button = document.getElementById("sheet-show");
    if (shown) sheet.textContent = this.sheetText(this.saved.bytes);
    sheet.hidden = !shown;
    button.textContent = shown ? "Hide the sheet" : "Show the sheet";
    button.setAttribute("aria-expanded", String(shown));
    document.body.classList.toggle("sheet-shown", shown);
  },

  sheetText(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i++) {
      const b = bytes[i];
      if (b === 0x1a) break;
      if (b === 13 && bytes[i + 1] === 10) continue;
      text += b === 10 || b === 13 ? "\n" : this.glyphs[b];
    }
    return text;
  },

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
