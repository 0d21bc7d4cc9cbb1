"""The data check in the page, in headless Chromium: a start-up report on
files the program refuses brings the report `ashcomb --check` prints for
them, and "Check the data files" brings it for the files in use, example
data or the user's; each equal to the real program's --check output, run in
a folder with the same files. The checker's own module is fetched only when
a check is asked for, the report is text (markup in a data file stays
text), and no step breaks the page's policy."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402

ASHCOMB = os.path.join(w.BUILD_DIR, "ashcomb")
CHECKER = ("ashcomb-check.js", "ashcomb-check.wasm")

REPORT = "return document.getElementById('check-report').textContent"
ABOUT = "return document.getElementById('check-about').textContent"


def example_lines(name):
    with open(os.path.join(w.EXAMPLES, name), "rb") as f:
        return f.read().split(b"\r\n")


@w.skip_unless_ready
class Check(w.PageTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.before_scripts(w.CSP_VIOLATIONS)

    def setUp(self):
        if not os.path.exists(ASHCOMB):
            self.skipTest("the terminal program is not built (%s)" % ASHCOMB)
        self.browser.open(self.server.url("?seconds=%d" % w.SECONDS))
        self.addCleanup(self.check_console)

    def terminal_check(self, files):
        """What the program's --check prints, and its exit status, in a
        folder holding the files (name -> bytes)."""
        folder = tempfile.mkdtemp(prefix="ashcomb-web-check-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        run = subprocess.run([ASHCOMB, "--check"], cwd=folder, capture_output=True, timeout=30,
                             env=dict(os.environ, LC_ALL="C.UTF-8"))
        return run.stdout.decode("utf-8"), run.returncode

    def upload(self, files):
        folder = tempfile.mkdtemp(prefix="ashcomb-web-check-upload-")
        self.addCleanup(shutil.rmtree, folder, True)
        paths = []
        for name, data in files.items():
            paths.append(os.path.join(folder, name))
            with open(paths[-1], "wb") as f:
                f.write(data)
        self.browser.upload(*paths)

    def fetched(self):
        """The checker's files the page has fetched so far."""
        names = self.browser.js("return performance.getEntriesByType('resource').map(e => e.name)")
        return sorted(n.rsplit("/", 1)[1] for n in names if n.rsplit("/", 1)[1] in CHECKER)

    def wait_check(self):
        w.wait_check(self, self.browser)

    def test_refused_files_show_the_check_report_as_text(self):
        b = self.browser
        # a skills.dat the program refuses (more than 300 records), and
        # markup in both files that the report quotes
        lines = example_lines("skills.dat")[:-1]
        lines.insert(2, b"M9   <b>Bold</b> Rigging      <b>  REF  1/1/2              --")
        filler = [(b"G%d" % n).ljust(5) + (b"Filler skill %d" % n).ljust(25) + b"INT  WIL  1/1/2              --"
                  for n in range(100, 350)]
        files = {"skills.dat": b"\r\n".join(lines + filler) + b"\r\n",
                 "careers.dat": b"\r\n".join(example_lines("careers.dat")).replace(
                     b"Mechanical: 3\r", b"<script>alert(1)</script>\r", 1)}
        expected, status = self.terminal_check(files)
        self.assertEqual(status, 2)
        self.assertIn("the item '<script>alert(1)</script>' stands where", expected)
        self.assertIn("columns 31-34 hold '<b> '", expected)

        self.assertEqual(self.fetched(), [])  # a first screen needs no checker
        self.upload(files)
        b.wait(lambda: "Hit any key to return to system" in w.screen_text(b), 10, "the start-up report")
        self.wait_check()  # shown with the start-up report, before any key
        self.assertEqual(b.js(REPORT), expected)
        self.assertEqual(b.js(ABOUT), "What ashcomb --check reports on your skills.dat and your careers.dat:")
        self.assertEqual(self.fetched(), sorted(CHECKER))
        # nothing of the files became markup, nothing ran
        self.assertEqual(b.js("return document.querySelectorAll('#check-report *, #check-about *, "
                              "script:not([src])').length"), 0)
        self.assertEqual(b.dialogs(), [])

        # the report can be copied: the button selects it whole (a
        # selection's text has no last line end) and copies it
        origin = "http://127.0.0.1:%d" % self.server.port
        b.d.execute_cdp_cmd("Browser.grantPermissions", {"origin": origin, "permissions": ["clipboardReadWrite",
                                                                                            "clipboardSanitizedWrite"]})
        b.d.find_element("id", "check-copy").click()
        b.wait(lambda: b.js("return document.getElementById('check-copied').textContent"), 5, "the copy")
        self.assertEqual(b.js("return getSelection().toString()"), expected.rstrip("\n"))
        self.assertEqual(b.js("return document.getElementById('check-copied').textContent"), "Copied.")
        self.assertEqual(b.d.execute_async_script("navigator.clipboard.readText().then(arguments[0])"), expected)
        # keys in the report are the page's: the start-up report still waits
        b.js("document.getElementById('check-report').focus()")
        b.d.switch_to.active_element.send_keys("x")
        self.assertEqual(b.js("return [document.body.dataset.state, Ashcomb.presses.length]"), ["waiting", 0])

        # a key on the screen ends the run; the note points to the check,
        # and starting again leaves the report as it is
        b.js("document.getElementById('screen').focus()")
        b.send("x")
        b.wait_state("ended")
        note = b.js("return document.getElementById('report-note').textContent")
        self.assertTrue(note.endswith("\u201cStart again\u201d or any key runs them again; "
                                      "the data check below tells what is wrong, line by line."), note)
        self.assertNotIn("computer", note)
        b.send("x")
        b.wait_state("waiting")
        self.assertEqual((b.js("return document.body.dataset.check"), b.js(REPORT)), ("done", expected))
        self.assertEqual(b.js("return performance.getEntriesByType('resource').filter(e => "
                              "e.name.endsWith('/ashcomb-check.wasm')).length"), 1)
        # other files: the old report goes
        b.d.find_element("id", "example-data").click()
        b.wait_state("waiting")
        self.assertTrue(b.js("return document.getElementById('check').hidden"))
        self.assertEqual(b.js("return window.cspViolations"), [])

    def test_check_the_data_files_on_the_files_in_use(self):
        b = self.browser
        button = b.d.find_element("id", "check-data")
        self.assertEqual(button.text, "Check the data files")
        # a whole run's first screens fetch no checker
        b.send(*w.page_keys(["enter", "text:y"]))
        self.assertEqual(self.fetched(), [])
        examples = {name: b"\r\n".join(example_lines(name)) for name in ("skills.dat", "careers.dat")}
        for files, about, status_wanted in [
            ({}, "the example skills.dat and the example careers.dat", 0),
            # a careers.dat the program reads, but not as meant: a fraction
            ({"careers.dat": examples["careers.dat"].replace(b"Combat: 2\r", b"Combat: 2.5\r", 1)},
             "the example skills.dat and your careers.dat", 1),
            # a career name saved as UTF-8: a warning that quotes the code
            # page's characters the program shows for it
            ({"skills.dat": examples["skills.dat"],
              "careers.dat": examples["careers.dat"].replace(b"Ferryman", "F\u00e4hrmann".encode("utf-8"), 1)},
             "your skills.dat and your careers.dat", 0),
        ]:
            with self.subTest(about=about):
                if files:
                    self.upload(files)
                    mine = [n for n in ("skills.dat", "careers.dat") if "your " + n in about]
                    b.wait(lambda: all("your " + n in b.js("return document.getElementById('status').textContent")
                                       for n in mine), 10, "the files")
                    b.wait_state("waiting")
                expected, status = self.terminal_check(dict(examples, **files))
                self.assertEqual(status, status_wanted, expected)
                button.click()
                self.wait_check()
                self.assertEqual(b.js(REPORT), expected)
                if b"\xc3\xa4" in files.get("careers.dat", b""):
                    self.assertIn("shows 'F\u251c\u00f1hrmann' [multi-byte]", expected)
                self.assertEqual(b.js(ABOUT), "What ashcomb --check reports on %s:" % about)
                self.assertEqual(b.state(), "waiting")  # the run goes on
        self.assertEqual(self.fetched(), sorted(CHECKER))  # once
        b.d.find_element("id", "check-close").click()
        self.assertTrue(b.js("return document.getElementById('check').hidden"))
        self.assertEqual(b.js("return document.activeElement.id"), "check-data")
        self.assertEqual(b.js("return window.cspViolations"), [])


if __name__ == "__main__":
    w.main()
