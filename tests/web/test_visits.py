"""The page from one visit to the next, in headless Chromium at a desktop's
size with the keyboard and on an emulated phone held upright and on its
side with touch alone: a run that begins with the kept-character offer is a
run like any other (no start-up report, no data check, "New character"
after it); the data files the player loaded are kept and in use at the next
visit, byte for byte, so that a character kept on them goes on to the same
sheet, until "Back to the example data" forgets them, and a browser that
refuses to keep them is told of once; after the save the page names the
sheet, shows its text (the code page's characters, printable) and downloads
it again."""

import hashlib
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402


SIZES = {"desktop": None, "portrait": (390, 844), "landscape": (844, 390)}

TO_THE_SKILLS = ["enter", "text:y", "text:x", "text:2", "text:x"]
ON_THE_SKILLS = TO_THE_SKILLS + ["text:M", "text:2", "enter", "down"]
TO_THE_SHEET = ["enter", "enter", "text:Y", "text:Ad\u00e8 Quill", "enter", "text:./ada.txt", "enter"]


def replay_keys(keys):
    """The keys as grid_replay takes them: è is code 138 of the code page,
    which grid_replay reads as the byte (a lone surrogate here)."""
    return [k.replace("\u00e8", "\udc8a") for k in keys]


def players_files(test):
    """A folder with the player's own data files: the example skills with
    one skill renamed (a byte above 127 in its name), the example careers."""
    folder = w.example_folder(test)
    path = os.path.join(folder, "skills.dat")
    with open(path, "rb") as f:
        data = f.read()
    data = data.replace(b"Rope and Rigging", b"Rope and Rigg\x82ng", 1)
    with open(path, "wb") as f:
        f.write(data)
    return folder


@w.skip_unless_ready
class Visits(w.PageTest):
    def setUp(self):
        self.url = self.server.url("?seconds=%d" % w.SECONDS)
        self.addCleanup(self.check_console)

    def use(self, size):
        """From the next page on: the desktop (keyboard and mouse) or a phone."""
        b = self.browser
        self.size = size
        if SIZES[size]:
            b.emulate_phone(*SIZES[size])
        else:
            b.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            b.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def press(self, keys):
        """grid_replay's keys: from the keyboard on the desktop; on a phone a
        tap on a key's button, text typed into the typing field."""
        b = self.browser
        if self.size == "desktop":
            for key in keys:
                if key.startswith("text:") and not key.isascii():
                    for ch in key[5:]:  # a letter the driver cannot type: a key event of its own
                        for kind in ("keyDown", "keyUp"):
                            b.d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "key": ch, "text": ch})
                        self.settle()
                else:
                    b.send(*w.page_keys([key]))
            return
        self.press_by_touch(keys)

    def click(self, selector):
        """The page's own button: clicked on the desktop, tapped on a phone."""
        b = self.browser
        if self.size == "desktop":
            b.d.find_element("css selector", selector).click()
        else:
            b.tap(selector)

    def answer(self, starting):
        b = self.browser
        labels = b.js("return [...document.querySelectorAll('#answers button')].map(e => e.textContent)")
        index = [k for k, label in enumerate(labels) if label.startswith(starting)]
        self.assertEqual(len(index), 1, "an answer %r among %r" % (starting, labels))
        self.click("#answers button:nth-child(%d)" % (index[0] + 1))
        self.settle()

    def reload(self):
        self.browser.d.refresh()
        self.browser.wait_state("waiting", 15)
        self.browser.dialogs()

    def assertNoViolation(self, where):
        """axe-core (WCAG 2.2 A and AA, best practice) finds nothing."""
        self.assertEqual(self.browser.axe_violations(), [], where)

    def status(self):
        return self.browser.js("return document.getElementById('status').textContent")

    def kept_data(self):
        return self.browser.js("return Object.keys(localStorage).filter(k => k.startsWith('ashcomb.data.')).sort()")

    def test_a_run_that_begins_with_the_offer_is_no_start_up_report(self):
        for size in SIZES:
            for choice in ("Continue", "New character"):
                with self.subTest(size=size, choice=choice):
                    b = self.browser
                    self.use(size)
                    b.open(self.url)
                    self.press(["right"])  # a character in progress, kept
                    self.reload()
                    if size == "landscape":  # the answers over the screen's foot, in view
                        self.assertEqual(b.js("""return [...document.querySelectorAll('#answers button')].filter(e => {
                            const r = e.getBoundingClientRect();
                            return r.top < 0 || r.bottom > innerHeight || r.right > innerWidth; }).length"""), 0)
                    self.answer(choice)
                    self.press(["esc"])
                    b.wait_state("ended")
                    self.assertEqual(b.js("return document.body.dataset.status"), "0")
                    ended = b.js("""return [document.getElementById('report-note').hidden,
                                            document.getElementById('check').hidden,
                                            document.body.dataset.check === undefined,
                                            document.getElementById('new-character').textContent]""")
                    self.assertEqual(ended, [True, True, True, "New character"])
                    # and the next run is one like any other: the first
                    # screen, or the offer again of the character kept
                    self.press(["enter"])
                    b.wait_state("waiting")
                    if choice == "Continue":
                        self.assertScreen([])
                    else:
                        self.assertTrue(b.js("return document.querySelectorAll('#answers button').length > 0"))

    def test_the_players_files_are_kept_and_a_character_on_them_goes_on_to_its_sheet(self):
        for size in SIZES:
            with self.subTest(size=size):
                b = self.browser
                self.use(size)
                b.open(self.url)
                for name in os.listdir(b.downloads):
                    os.remove(os.path.join(b.downloads, name))
                folder = players_files(self)
                b.upload(os.path.join(folder, "skills.dat"), os.path.join(folder, "careers.dat"))
                b.wait(lambda: "your skills.dat, your careers.dat" in self.status(), 10, "the files in use")
                b.wait_state("waiting")
                self.press(ON_THE_SKILLS)
                self.assertScreen(ON_THE_SKILLS, folder)
                self.assertEqual(self.kept_data(), ["ashcomb.data.careers.dat", "ashcomb.data.skills.dat"])
                # the next visit starts on them, and the character goes on
                self.reload()
                self.assertEqual(self.status(), "Data: your skills.dat, your careers.dat.")
                self.assertFalse(b.js("return document.getElementById('example-data').hidden"))
                self.answer("Continue the character on the skill screen")
                self.assertScreen(ON_THE_SKILLS, folder)
                self.press(TO_THE_SHEET)
                b.wait_state("ended")
                self.assertScreen(replay_keys(ON_THE_SKILLS + TO_THE_SHEET), folder)
                with open(os.path.join(folder, "ada.txt"), "rb") as f:
                    sheet = f.read()
                self.assertIn(b"Ad\x8a Quill", sheet)
                # the page names the sheet, downloads it, shows it and
                # downloads it again
                note = b.js("return document.getElementById('saved-note').textContent")
                self.assertTrue(note.startswith("The sheet was saved as ada.txt"), note)
                first = os.path.join(b.downloads, "ada.txt")
                b.wait(lambda: os.path.exists(first) and os.path.getsize(first) > 0, 10, "the download")
                self.assertTrue(b.js("return document.getElementById('sheet').hidden"))
                self.click("#sheet-show")
                shown = b.js("return [document.getElementById('sheet').hidden, document.getElementById('sheet').textContent,"
                             " document.getElementById('sheet-show').textContent]")
                self.assertEqual(shown, [False, sheet_text(sheet), "Hide the sheet"])
                self.assertIn("Ad\u00e8 Quill", shown[1])
                self.assertNoViolation("the sheet shown, " + size)
                self.click("#sheet-download")
                def again():
                    return [n for n in os.listdir(b.downloads) if n != "ada.txt" and not n.startswith(".") and
                            not n.endswith(".crdownload") and os.path.getsize(os.path.join(b.downloads, n)) == len(sheet)]
                again = b.wait(again, 10, "the second download")
                for name in ["ada.txt"] + again:
                    with open(os.path.join(b.downloads, name), "rb") as f:
                        self.assertEqual(f.read(), sheet, name)
                    os.remove(os.path.join(b.downloads, name))
                # printed, the page is the sheet alone
                b.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
                try:
                    printed = b.js("""return ['screen', 'typing', 'controls', 'saved-note', 'sheet'].map(id =>
                                        document.getElementById(id).getClientRects().length > 0)""")
                finally:
                    b.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
                self.assertEqual(printed, [False, False, False, False, True])
                # back on the example data: the files are forgotten
                self.click("#example-data")
                b.wait_state("waiting")
                self.assertEqual(self.status(), "Data: the example skills.dat, the example careers.dat.")
                self.assertEqual(self.kept_data(), [])
                self.reload()
                self.assertEqual(self.status(), "Data: the example files.")
                self.assertScreen([])

    def test_two_files_of_1_mb_come_back_byte_for_byte(self):
        b = self.browser
        self.use("desktop")
        b.open(self.url)
        folder = tempfile.mkdtemp(prefix="ashcomb-web-large-")
        self.addCleanup(shutil.rmtree, folder, True)
        sums = {}
        for k, name in enumerate(("skills.dat", "careers.dat")):
            data = bytes((i * 7 + k + (i >> 8)) % 256 for i in range(1 << 20))
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            sums[name] = hashlib.sha256(data).hexdigest()
        b.upload(os.path.join(folder, "skills.dat"), os.path.join(folder, "careers.dat"))
        b.wait(lambda: b.state() in ("waiting", "ended") and "your skills.dat, your careers.dat" in self.status(), 15)
        self.assertEqual(self.kept_data(), ["ashcomb.data.careers.dat", "ashcomb.data.skills.dat"])
        self.reload()
        self.assertEqual(self.status(), "Data: your skills.dat, your careers.dat.")
        got = b.d.execute_async_script("""const done = arguments[arguments.length - 1];
            const hex = buf => [...new Uint8Array(buf)].map(x => x.toString(16).padStart(2, '0')).join('');
            Promise.all(['skills.dat', 'careers.dat'].map(n => crypto.subtle.digest('SHA-256', Ashcomb.userFiles[n])))
              .then(d => done({'skills.dat': hex(d[0]), 'careers.dat': hex(d[1])}));""")
        self.assertEqual(got, sums)

    def test_storage_that_refuses_the_files_is_told_once(self):
        b = w.Browser()
        self.addCleanup(b.close)
        b.before_scripts("""const set = Storage.prototype.setItem;
            Storage.prototype.setItem = function (key, value) {
              if (String(key).startsWith('ashcomb.data.')) throw new DOMException('full', 'QuotaExceededError');
              return set.call(this, key, value);
            };""")
        b.open(self.url)
        folder = players_files(self)
        told = "This browser cannot keep your files for the next visit (its storage is full): load them again then."
        b.upload(os.path.join(folder, "skills.dat"))
        b.wait(lambda: "your skills.dat" in b.js("return document.getElementById('status').textContent"), 10)
        b.wait_state("waiting")
        self.assertEqual(b.js("return document.getElementById('status').textContent"),
                         "Data: your skills.dat, the example careers.dat. " + told)
        b.upload(os.path.join(folder, "careers.dat"))
        b.wait(lambda: "your careers.dat" in b.js("return document.getElementById('status').textContent"), 10)
        self.assertEqual(b.js("return document.getElementById('status').textContent"),
                         "Data: your skills.dat, your careers.dat.")
        # play goes on, on the files loaded
        b.wait_state("waiting")
        b.send(*w.page_keys(TO_THE_SKILLS))
        grid = w.replay(TO_THE_SKILLS, folder)
        b.wait(lambda: not w.differences(b.screen(), grid), 5, "the skill screen on the player's files")
        self.assertEqual(b.js("return Object.keys(localStorage).filter(k => k.startsWith('ashcomb.data.'))"), [])
        self.assertEqual([e for e in b.errors() if e.get("level") == "SEVERE"], [])


def sheet_text(sheet):
    """The sheet as the page shows it: a line a line, the code page's
    characters, up to the end-of-file mark."""
    text, i = [], 0
    while i < len(sheet):
        byte = sheet[i]
        if byte == 0x1a:
            break
        if byte == 13 and sheet[i + 1:i + 2] == b"\n":
            i += 1
            continue
        text.append("\n" if byte in (10, 13) else w.glyph(byte))
        i += 1
    return "".join(text)


if __name__ == "__main__":
    w.main()
