// The data check: what ashcomb --check prints for the files in use.
"use strict";

const PageCheck = {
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
};
