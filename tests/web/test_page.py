"""The web page in headless Chromium, on the built site served on 127.0.0.1:
the screen cell by cell against the program's in-memory grid for the same
rolls and keys, a whole character up to the downloaded sheet, a walk through
the help, viewer and skill screens, the key table,
the page's own controls and their keys, a broken data file's start-up report,
and no error in the browser's console."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402

EXT = 256  # the page's number for the extended key of scan code s is 256 + s


@w.skip_unless_ready
class Page(w.PageTest):
    def setUp(self):
        self.browser.open(self.server.url("?seconds=%d" % w.SECONDS))
        self.addCleanup(self.check_console)

    def test_first_screen_cell_by_cell(self):
        self.assertScreen([])
        rows = self.browser.js("return document.querySelectorAll('#screen .row').length")
        cells = self.browser.js("return [...document.querySelectorAll('#screen .row')].map(r => r.children.length)")
        self.assertEqual((rows, set(cells)), (25, {80}))
        self.assertEqual(self.browser.js("return getComputedStyle(document.getElementById('screen')).backgroundColor"),
                         w.rgb(w.PALETTE[0]))
        # the sweep ran before the first screen, without sound until a key,
        # in its own time: each tone is asked for once the one before it has
        # started, as on the terminal
        tones = self.browser.js("return Ashcomb.tones")
        self.assertEqual(len(tones), 120)
        self.assertTrue(self.browser.js("return Ashcomb.audio === null"))
        tick = 0.1 / 18.2
        self.assertEqual([t[:2] for t in tones[:4]], [[50, tick], [3050, tick], [100, tick], [3000, tick]])
        late = [k for k in range(1, 120) if tones[k][2] < tones[k - 1][3] - 1.0]
        self.assertEqual(late, [], "tones asked for before the one before them started")
        self.assertGreater(tones[119][3] - tones[0][3], 119 * tick * 1000 - 1)

    def test_the_blink_runs_only_while_something_blinks(self):
        b = self.browser
        self.assertScreen([])  # the attribute screen: nothing blinks, no cursor
        self.assertEqual(b.js("return [Ashcomb.blinkCells, document.getElementById('cursor').hidden, Ashcomb.blinkTimer]"),
                         [0, True, 0])
        keys = ["enter", "text:y", "text:x", "text:2", "text:x", "enter", "text:Y"]  # the name prompt
        b.send(*w.page_keys(keys))
        self.assertScreen(keys)
        # the cursor blinks: the screen's class changes at each half of the
        # PC's 457 ms, on the page's clock, and the hidden half hides it
        seen = b.js("""
            const screen = document.getElementById('screen'), seen = [];
            new MutationObserver(() => seen.push([performance.now(), screen.classList.contains('blink-off'),
                                                  getComputedStyle(document.getElementById('cursor')).opacity]))
              .observe(screen, { attributes: true, attributeFilter: ['class'] });
            window.blinkSeen = seen;
            return Ashcomb.blinkTimer !== 0;""")
        self.assertTrue(seen)
        changes = b.wait(lambda: (lambda s: len(s) >= 4 and s)(b.js("return window.blinkSeen")), 5, "the blink")
        self.assertEqual([off for _, off, _ in changes[:4]], [changes[0][1], not changes[0][1]] * 2)
        for when, off, opacity in changes:
            self.assertEqual(int(when // 228.5) % 2 == 1, off, "out of step at %.1f ms" % when)
            self.assertEqual(opacity, "0" if off else "1")

    def test_whole_character_to_the_downloaded_sheet(self):
        b = self.browser
        keys = ["enter", "text:y", "text:x", "text:2", "text:x", "text:M", "text:2", "enter",
                "enter", "text:Y", "text:Ada Quill", "enter", "text:nosuch/ada.txt", "enter"]
        b.send(*w.page_keys(keys))
        self.assertScreen(keys)  # the name is refused as on the terminal, and asked again
        self.assertEqual(b.js("return document.body.dataset.downloads || '0'"), "0")
        more = ["text:./ada.txt", "enter"]  # downloaded under the last part of the name
        b.send(*w.page_keys(more))
        b.wait_state("ended", 10)
        folder = w.example_folder(self)
        self.assertScreen(keys + more, folder)  # the exit screen stays
        written = os.path.join(b.downloads, "ada.txt")
        b.wait(lambda: os.path.exists(written) and os.path.getsize(written) > 0, 10, "the download")
        with open(written, "rb") as f, open(os.path.join(folder, "ada.txt"), "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.assertEqual(b.js("return document.body.dataset.downloads"), "1")  # the sheet alone
        self.assertEqual(sorted(os.listdir(b.downloads)), ["ada.txt"])
        # sound: the key click and Enter's run, through the audio started by the first key
        self.assertEqual(b.js("return Ashcomb.tones.slice(120, 131).map(t => t.slice(0, 2))"),
                         [[10000, 0.1 / 18.2]] + [[200 * k, 0.1 / 18.2] for k in range(1, 11)])
        self.assertTrue(b.js("return Ashcomb.gestured === true"))
        # a new character on any key, from the same rolls
        self.assertTrue(b.js("return !document.getElementById('new-character').hidden"))
        b.send("x")
        b.wait_state("waiting")
        self.assertScreen([])

    def test_a_walk_through_the_help_the_viewer_and_the_skill_screen(self):
        """Every wait on the way (help pages, the viewer's menu and lists,
        prompts, warnings) suspends and resumes as on the terminal."""
        steps = [["text:h"], ["text:x", "text:r", "enter"], ["text:y", "text:2"], ["text:x", "text:v", "text:1"],
                 ["text:x"], ["text:0", "text:h"], ["text:x", "text:o", "text:y", "left", "text:m", "text:1",
                                                    "right", "right", "down", "up"]]
        keys = []
        for step in steps:
            self.browser.send(*w.page_keys(step))
            keys += step
            self.assertScreen(keys)

    def test_esc_leaves_and_the_button_starts_again(self):
        b = self.browser
        b.send(*w.page_keys(["esc"]))
        b.wait_state("ended")
        self.assertEqual(b.js("return document.body.dataset.status"), "0")
        self.assertScreen(["esc"])  # the exit screen stays
        self.assertEqual(b.d.find_element("id", "new-character").text, "New character")
        self.assertTrue(b.js("return document.getElementById('report-note').hidden"))
        b.d.find_element("id", "new-character").click()
        b.wait_state("waiting")
        self.assertScreen([])

    def test_key_table(self):
        from selenium.webdriver.common.keys import Keys
        b = self.browser
        cases = [
            ([Keys.ARROW_UP], EXT + 72), ([Keys.ARROW_DOWN], EXT + 80), ([Keys.ARROW_LEFT], EXT + 75),
            ([Keys.ARROW_RIGHT], EXT + 77), ([Keys.HOME], EXT + 71), ([Keys.END], EXT + 79),
            ([Keys.PAGE_UP], EXT + 73), ([Keys.PAGE_DOWN], EXT + 81), ([Keys.INSERT], EXT + 82),
            ([Keys.DELETE], EXT + 83), ([Keys.F1], EXT + 59), ([Keys.F5], EXT + 63), ([Keys.F10], EXT + 68),
            ([Keys.F11], EXT + 133), ([Keys.F12], EXT + 134), ([Keys.SHIFT, Keys.F1], EXT + 84),
            ([Keys.CONTROL, Keys.F1], EXT + 94), ([Keys.ALT, Keys.F1], EXT + 104),
            ([Keys.SHIFT, Keys.F12], EXT + 136), ([Keys.CONTROL, Keys.ARROW_LEFT], EXT + 115),
            ([Keys.SHIFT, Keys.ARROW_UP], EXT + 72), ([Keys.TAB], 9), ([Keys.SHIFT, Keys.TAB], EXT + 15),
            ([Keys.BACKSPACE], 8), ([Keys.SPACE], 32), (["a"], 97), ([Keys.SHIFT, "a"], 65), (["7"], 55),
            (["\u00e9"], 130), (["\u00bd"], 171), ([Keys.CONTROL, "a"], 1), ([Keys.ALT, "q"], EXT + 16),
            ([Keys.ALT, "1"], EXT + 120), ([Keys.CONTROL, Keys.SPACE], EXT + 3),
            # a typed character without Shift, which is in the character, and
            # Ctrl-Alt on it as AltGr: the character alone
            ([Keys.ALT, Keys.SHIFT, "q"], EXT + 16), ([Keys.CONTROL, Keys.ALT, "q"], 113),
        ]
        # every keydown, and whether the page kept it from the browser
        b.js("""window.seen = [];
                window.addEventListener('keydown', e => setTimeout(() =>
                  window.seen.push([e.key, e.ctrlKey, e.altKey, e.defaultPrevented])), true);""")
        for keys, _ in cases:
            w.chord(b, keys)
        w.chord(b, [Keys.CONTROL, "c"])  # copy: the browser's
        w.chord(b, [Keys.ALT, Keys.ARROW_LEFT])  # back: the browser's (the page stays)
        w.chord(b, [Keys.CONTROL, Keys.SHIFT, "i"])  # the developer tools: the browser's
        b.wait(lambda: b.js("return Ashcomb.queue.length === 0 && document.body.dataset.state === 'waiting'"), 5)
        self.assertEqual(b.js("return Ashcomb.presses"), [press for _, press in cases])
        kept = {(k, ctrl, alt): prevented for k, ctrl, alt, prevented in b.js("return window.seen")
                if k not in ("Shift", "Control", "Alt")}
        for key in ("F1", "F5", "Backspace", "ArrowUp", "ArrowDown", " ", "Tab", "PageDown"):
            self.assertTrue(kept[(key, False, False)], key + " reached the browser")
        self.assertFalse(kept[("c", True, False)], "Ctrl-C is the browser's")
        self.assertFalse(kept[("ArrowLeft", False, True)], "Alt-Left is the browser's")
        self.assertFalse(kept[("I", True, False)], "Ctrl-Shift-I is the browser's")
        # none of them changed the screen but the arrows (Shift-Up is Up)
        self.assertScreen(["up", "down", "left", "right", "up"])

    def test_the_page_controls_keep_their_keys(self):
        """A key on a focused control is the control's; the access keys reach
        the controls and the screen; on the screen the keys are the program's."""
        from selenium.webdriver.common.keys import Keys
        b = self.browser
        self.assertScreen([])
        self.assertEqual(b.js("return [...document.querySelectorAll('[accesskey]')].map(e => e.id + ' ' + e.accessKey)"),
                         ["screen s", "new-character n", "data-files l", "example-data e", "check-data d",
                          "keys-toggle k"])
        self.assertIn("Access keys", b.d.find_element("id", "keys-note").text)
        b.js("""window.seen = [];
                window.addEventListener('keydown', e => setTimeout(() =>
                  window.seen.push([e.key, e.defaultPrevented])), true);
                // the click a key gives the file input would open the chooser
                window.clicked = 0;
                document.getElementById('data-files').addEventListener('click', e => {
                  window.clicked++; e.preventDefault(); });
                document.getElementById('data-files').focus();""")
        w.chord(b, [Keys.SPACE])
        w.chord(b, ["x"])
        b.wait(lambda: b.js("return window.seen.length") == 2, 5, "the keys")
        self.assertEqual(b.js("return window.seen"), [[" ", False], ["x", False]])
        self.assertEqual(b.js("return window.clicked"), 1)
        # Shift-Tab goes back to the screen, before the controls
        w.chord(b, [Keys.SHIFT, Keys.TAB])
        self.assertEqual(b.js("return document.activeElement.id"), "screen")
        b.js("document.getElementById('data-files').focus()")
        w.chord(b, [Keys.TAB])
        self.assertNotEqual(b.js("return document.activeElement.id"), "screen")
        w.chord(b, [Keys.ALT, "s"])  # back to the screen
        self.assertEqual(b.js("return document.activeElement.id"), "screen")
        w.chord(b, [Keys.ALT, "l"])  # to the file input: the chooser
        self.assertEqual(b.js("return [document.activeElement.id, window.clicked]"), ["data-files", 2])
        b.js("document.getElementById('screen').focus()")
        self.assertEqual(b.js("return Ashcomb.presses"), [])
        # on the screen every key is the program's again, Tab too
        b.js("window.seen = []")
        w.chord(b, [Keys.ARROW_DOWN])
        w.chord(b, [Keys.TAB])
        b.wait(lambda: b.js("return window.seen.length") == 2, 5, "the keys")
        self.assertEqual(b.js("return window.seen"), [["ArrowDown", True], ["Tab", True]])
        self.assertEqual(b.js("return Ashcomb.presses"), [EXT + 80, 9])
        self.assertEqual(b.js("return document.activeElement.id"), "screen")

    def test_the_on_screen_keys_on_request(self):
        """Without a touch screen the keys are hidden until asked for; a
        click on one presses it and leaves the focus on the screen."""
        b = self.browser
        panel = "return [document.getElementById('touch-keys').hidden, " \
                "document.getElementById('keys-toggle').getAttribute('aria-pressed')]"
        self.assertEqual(b.js(panel), [True, "false"])
        b.d.find_element("id", "keys-toggle").click()
        self.assertEqual(b.js(panel), [False, "true"])
        b.js("document.getElementById('screen').focus()")
        b.d.find_element("css selector", '#touch-keys button[data-key="ArrowRight"]').click()
        b.wait(lambda: b.js("return Ashcomb.presses.length") == 1, 5, "the press")
        self.assertEqual(b.js("return [Ashcomb.presses, document.activeElement.id]"), [[EXT + 77], "screen"])
        self.assertScreen(["right"])
        # held down with the mouse an arrow repeats as a held key does; from
        # the keyboard (Enter on the focused key) it is one press
        from selenium.webdriver.common.action_chains import ActionChains
        key = b.d.find_element("css selector", '#touch-keys button[data-key="ArrowLeft"]')
        ActionChains(b.d).click_and_hold(key).pause(1.0).release().perform()
        b.wait(lambda: b.js("return Ashcomb.queue.length === 0 && document.body.dataset.state === 'waiting'"), 5)
        lefts = b.js("return Ashcomb.presses.slice(1)")
        self.assertEqual(set(lefts), {EXT + 75})
        self.assertGreaterEqual(len(lefts), 4)   # 1 + 1 + 0.5 s at 10.9 a second: 7.5
        self.assertLessEqual(len(lefts), 10)
        b.js("Ashcomb.presses = []; document.querySelector('#touch-keys button[data-key=\"ArrowRight\"]').focus()")
        from selenium.webdriver.common.keys import Keys
        w.chord(b, [Keys.ENTER])
        b.wait(lambda: b.js("return Ashcomb.presses.length") == 1, 5, "the press")
        self.assertEqual(b.js("return Ashcomb.presses"), [EXT + 77])
        self.assertScreen(["right"] + ["left"] * len(lefts) + ["right"])
        b.d.find_element("id", "keys-toggle").click()
        self.assertEqual(b.js(panel), [True, "false"])

    def test_the_page_buttons_are_24_px_high(self):
        b = self.browser
        b.js("""document.getElementById('example-data').hidden = false;
                document.getElementById('new-character').hidden = false;""")
        low = b.js("""return [...document.querySelectorAll('#controls button, #controls input, #check button, #saved button')]
            .filter(e => e.getClientRects().length && e.getBoundingClientRect().height < 24).map(e => e.id)""")
        self.assertEqual(low, [])

    def test_broken_data_file_shows_its_start_up_report(self):
        b = self.browser
        folder = tempfile.mkdtemp(prefix="ashcomb-web-broken-")
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(w.EXAMPLES, "careers.dat"), "rb") as f:
            cut = f.read()[:40]  # ends inside the first career
        broken = os.path.join(folder, "careers.dat")
        with open(broken, "wb") as f:
            f.write(cut)
        b.upload(broken)
        b.wait(lambda: "Hit any key to return to system" in w.screen_text(b), 10, "the report")
        replayed = w.example_folder(self)
        shutil.copy(broken, replayed)
        self.assertScreen([], replayed)
        self.assertIn("Input past end of file", w.screen_text(b))
        self.assertIn("your careers.dat", b.js("return document.getElementById('status').textContent"))
        b.send("x")
        b.wait_state("ended")
        self.assertEqual(b.js("return document.body.dataset.status"), "1")
        # the page says what to do next to the button, which starts again
        note = "return [document.getElementById('report-note').hidden, document.getElementById('report-note').textContent]"
        hidden, text = b.js(note)
        self.assertFalse(hidden)
        self.assertTrue(text.startswith("These data files cannot be used: load corrected files, "
                                        "or go back to the example data."), text)
        self.assertIn("the data check below tells what is wrong", text)
        self.assertEqual(b.d.find_element("id", "new-character").text, "Start again")
        # any key starts again on the same files: the same report, and the
        # note says it is the second time
        b.send("x")
        b.wait_state("waiting")
        self.assertTrue(b.js(note)[0])
        self.assertScreen([], replayed)
        b.send("x")
        b.wait_state("ended")
        self.assertTrue(b.js(note)[1].startswith("Started again (2 times): the same files, the same report. "
                                                 "These data files cannot be used"))
        # back on the example data: the attribute screen again
        b.d.find_element("id", "example-data").click()
        b.wait_state("waiting")
        self.assertScreen([])
        self.assertTrue(b.js(note)[0])
        self.assertEqual(b.js("return document.activeElement.id"), "screen")


if __name__ == "__main__":
    w.main()
