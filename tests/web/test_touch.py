"""The page on a phone, in Chromium's mobile emulation with touch events
only: the on-screen keys (each a button named as its key, pressing what the
hardware key presses, with its click; a held arrow or Backspace repeating at
the PC's typematic rate), text from the soft keyboard through the typing
field (composition included), which says what goes there and echoes the
line typed, a whole character built and its sheet downloaded in portrait
and in landscape, the same bytes as the program's for the same keys; on its
side the screen and the keys in view together, upright a screen that fills
the width, a note to turn the phone and zoom by two fingers, without the
page zooming by itself or scrolling sideways; keys of 44 x 44 px at least,
the page's own buttons 24 px high."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402

PORTRAIT, LANDSCAPE = (390, 844), (844, 390)

# Before the page's own scripts: what reached the page from outside.
EVENTS = """
window.inputSeen = { keys: 0, pointers: [] };
for (const type of ["keydown", "keyup"]) document.addEventListener(type, () => window.inputSeen.keys++, true);
document.addEventListener("pointerdown", e => window.inputSeen.pointers.push(e.pointerType), true);
"""

KEY_NAMES = (["F%d" % n for n in range(1, 11)] + [str(n) for n in range(1, 10)] + ["0"] +
             ["Esc", "Tab", "Home", "End", "Backspace", "PgUp", "PgDn", "Left", "Up", "Down", "Right", "Enter"])

CLICK = [10000, 0.1 / 18.2]


def hardware(ext):
    """The presses of the hardware keys (as the page's key table test has
    them), given the page's number for the extended keys."""
    return dict({"F%d" % n: ext + 58 + n for n in range(1, 11)}, **{str(n): 48 + n for n in range(10)},
                Escape=27, Enter=13, Tab=9, Backspace=8, Home=ext + 71, End=ext + 79, PageUp=ext + 73,
                PageDown=ext + 81, ArrowLeft=ext + 75, ArrowUp=ext + 72, ArrowDown=ext + 80, ArrowRight=ext + 77)


@w.skip_unless_ready
class Touch(w.PageTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.before_scripts(EVENTS)

    def open(self, size):
        b = self.browser
        b.emulate_phone(*size)
        b.open(self.server.url("?seconds=%d" % w.SECONDS))
        self.addCleanup(self.check_console)

    def press(self, keys):
        """The keys by touch alone."""
        self.press_by_touch(keys)

    def assertNoZoomNorSideways(self):
        view = self.browser.js("""return [visualViewport.scale, scrollX,
                                          document.documentElement.scrollWidth <= innerWidth]""")
        self.assertEqual(view, [1, 0, True])

    def out_of_view(self):
        """What the player needs to play and the view does not show whole,
        with the page at the top: the screen, the visible keys and the
        typing field."""
        return self.browser.js("""scrollTo(0, 0);
            const needed = [document.getElementById('screen'), document.getElementById('typing'),
                            ...document.querySelectorAll('#touch-keys button')].filter(e => e.getClientRects().length);
            return needed.filter(e => { const r = e.getBoundingClientRect();
                return r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight; })
              .map(e => e.id || e.dataset.key);""")

    def sizes(self, selector):
        return self.browser.js("""return [...document.querySelectorAll(arguments[0])].filter(e => e.getClientRects().length)
            .map(e => { const r = e.getBoundingClientRect(); return [e.id || e.dataset.key || e.textContent, r.width, r.height]; });""",
                               selector)

    def test_on_its_side_the_screen_and_the_keys_fit_the_view_upright_it_asks_to_turn(self):
        b = self.browser
        for size in (LANDSCAPE, PORTRAIT):
            with self.subTest(size=size):
                self.open(size)
                keys = self.sizes("#touch-keys button")
                self.assertGreaterEqual(len(keys), 23)
                self.assertEqual([k for k in keys if k[1] < 44 or k[2] < 44], [], "keys smaller than 44 x 44")
                own = self.sizes("#controls button, #controls input, #check button, #saved button")
                self.assertEqual([k for k in own if k[2] < 24], [], "the page's buttons lower than 24 px")
                turn = b.js("return document.getElementById('turn-note').getClientRects().length > 0")
                if size == LANDSCAPE:
                    self.assertFalse(turn)
                    self.assertEqual(self.out_of_view(), [])
                    # the function keys behind Fn, in the digits' place
                    self.assertEqual(b.js("return document.querySelector('[data-key=F1]').getClientRects().length"), 0)
                    b.tap("#fn-toggle")
                    self.assertEqual(b.js("return document.querySelector('[data-key=\"1\"]').getClientRects().length"), 0)
                    self.assertEqual(self.out_of_view(), [])
                    b.js("Ashcomb.presses = []")
                    b.tap('#touch-keys button[data-key="F10"]')
                    self.settle()
                    self.assertEqual(b.js("return Ashcomb.presses"), [hardware(b.extended_press())["F10"]])
                    b.tap("#fn-toggle")
                    self.assertEqual(b.js("return document.querySelector('[data-key=F1]').getClientRects().length"), 0)
                else:
                    self.assertTrue(turn)
                    self.assertIn("Turn the phone sideways", b.js("return document.getElementById('turn-note').textContent"))
                    # two fingers still zoom the page
                    viewport = b.js("return document.querySelector('meta[name=viewport]').content")
                    self.assertNotIn("user-scalable", viewport)
                    self.assertNotIn("maximum-scale", viewport)
                    b.d.execute_cdp_cmd("Input.synthesizePinchGesture",
                                        {"x": 195, "y": 120, "scaleFactor": 2.0, "gestureSourceType": "default"})
                    b.wait(lambda: b.js("return visualViewport.scale") > 1.5, 5, "the pinch to zoom")
                self.assertEqual(b.js("return document.documentElement.scrollWidth <= innerWidth"), True)

    def test_a_held_arrow_or_backspace_repeats_at_the_typematic_rate(self):
        """Pressed as the finger goes down, again 500 ms on, then 10.9 a
        second until it lifts; a tap is one press."""
        b = self.browser
        held = 1.5
        for size in (LANDSCAPE, PORTRAIT):
            self.open(size)
            rights = 0
            for key in ("ArrowRight", "Backspace"):
                with self.subTest(size=size, key=key):
                    b.js("Ashcomb.presses = []")
                    b.js("document.querySelector(arguments[0]).scrollIntoView({block: 'center'})",
                         '#touch-keys button[data-key="%s"]' % key)
                    x, y = b.js("""const r = document.querySelector(arguments[0]).getBoundingClientRect();
                                   return [r.left + r.width / 2, r.top + r.height / 2];""",
                                '#touch-keys button[data-key="%s"]' % key)
                    b.touch("touchStart", x, y)
                    time.sleep(held)
                    b.touch("touchEnd")
                    self.settle()
                    time.sleep(0.3)
                    presses = b.js("return Ashcomb.presses")
                    self.assertEqual(set(presses), {hardware(b.extended_press())[key]})
                    # 1 + 1 + (held - 0.5) * 10.9 = 12.9, give or take the machine's load
                    self.assertGreaterEqual(len(presses), 9)
                    self.assertLessEqual(len(presses), 15)
                    b.js("Ashcomb.presses = []")
                    b.tap('#touch-keys button[data-key="%s"]' % key)
                    self.settle()
                    time.sleep(0.7)
                    self.assertEqual(b.js("return Ashcomb.presses"), [hardware(b.extended_press())[key]],
                                     "a tap is one press")
                    if key == "ArrowRight":
                        rights = len(presses) + 1
            self.assertScreen(["right"] * rights)

    def test_the_typing_field_says_what_goes_there_and_echoes_the_line(self):
        b = self.browser
        for size in (PORTRAIT, LANDSCAPE):
            with self.subTest(size=size):
                self.open(size)
                self.assertEqual(b.js("return document.getElementById('typing-about').textContent"),
                                 "Letters go here: H, R, C, V, L, O, Y/N, reference codes, names.")
                self.assertEqual(b.js("return document.getElementById('typing').closest('#touch-keys') !== null"), True)
                self.assertEqual(b.js("return document.getElementById('typing').getAttribute('aria-describedby')"),
                                 "typing-about")
                self.press(["enter", "text:y", "text:x", "text:2", "text:x", "text:M", "text:2", "enter",
                            "enter", "text:Y"])
                self.press(["text:Ada Q"])
                # the prompt's row, as the program shows it
                echo = "return document.getElementById('typed').textContent"
                self.assertEqual(b.js(echo), "Character's Name: Ada Q")
                b.tap('#touch-keys button[data-key="Backspace"]')
                self.settle()
                self.assertEqual(b.js(echo), "Character's Name: Ada")
                self.press(["text:Quill"])
                self.assertEqual(b.js(echo), "Character's Name: Ada Quill")
                if size == LANDSCAPE:
                    self.assertEqual(self.out_of_view(), [])
                    inside = b.js("""const r = document.getElementById('typed').getBoundingClientRect();
                                     return r.top >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;""")
                    self.assertTrue(inside)
                self.assertScreen(["enter", "text:y", "text:x", "text:2", "text:x", "text:M", "text:2", "enter",
                                   "enter", "text:Y", "text:Ada Q\x08Quill"])
                # where no cursor shows, the letters typed since the last other key
                self.press(["enter", "text:./x.txt", "enter"])
                b.wait_state("ended")
                self.press(["enter"])
                b.wait_state("waiting")
                self.press(["text:H"])
                self.assertEqual(b.js(echo), "Typed: H")

    def test_a_whole_character_by_touch_in_both_orientations(self):
        keys = ["right", "right", "enter", "text:y", "text:x", "text:2", "text:x", "text:M", "text:2", "enter",
                "right", "enter", "text:Y", "text:Ada Quill", "enter", "text:./ada.txt", "enter"]
        for size in (PORTRAIT, LANDSCAPE):
            with self.subTest(size=size):
                b = self.browser
                self.open(size)
                self.assertFalse(b.js("return document.getElementById('touch-keys').hidden"))
                width = b.js("return document.querySelector('#screen .row').getBoundingClientRect().width")
                if size == PORTRAIT:
                    self.assertGreaterEqual(width / 80, 4.0)
                    self.assertGreaterEqual(width, 0.97 * size[0])  # the screen fills the width
                else:
                    self.assertEqual(self.out_of_view(), [])  # the screen and its keys fit the view
                self.assertLessEqual(width, size[0])
                self.press(keys)
                b.wait_state("ended")
                folder = w.example_folder(self)
                self.assertScreen(keys, folder)
                written = os.path.join(b.downloads, "ada.txt")
                b.wait(lambda: os.path.exists(written) and os.path.getsize(written) > 0, 10, "the download")
                with open(written, "rb") as f, open(os.path.join(folder, "ada.txt"), "rb") as g:
                    self.assertEqual(f.read(), g.read())
                os.remove(written)
                seen = b.js("return window.inputSeen")
                self.assertEqual(seen["keys"], 0, "key events reached the page")
                self.assertEqual(set(seen["pointers"]), {"touch"})
                self.assertNoZoomNorSideways()

    def test_the_keys_are_buttons_named_as_the_keys_and_press_them(self):
        b = self.browser
        self.open(PORTRAIT)
        buttons = b.js("""return [...document.querySelectorAll('#touch-keys button[data-key]')].map(e =>
                            [e.dataset.key, e.ariaLabel || e.textContent, e.type])""")
        self.assertEqual(sorted(name for _, name, _ in buttons), sorted(KEY_NAMES))
        self.assertEqual({kind for _, _, kind in buttons}, {"button"})
        # each presses what its hardware key presses, with the key's click,
        # and the focus stays on the screen
        ticks = b.js("return Ashcomb.tones.length")
        for key, _, _ in buttons:
            if key not in ("Escape", "Enter"):
                b.tap('#touch-keys button[data-key="%s"]' % key)
                self.settle()
        self.assertEqual(b.js("return document.activeElement.id"), "screen")
        pressed = b.js("return Ashcomb.presses")
        presses = hardware(b.extended_press())
        self.assertEqual(pressed, [presses[key] for key, _, _ in buttons if key not in ("Escape", "Enter")])
        tones = b.js("return Ashcomb.tones.slice(arguments[0]).map(t => t.slice(0, 2))", ticks)
        self.assertEqual(tones, [CLICK] * len(pressed))
        self.assertTrue(b.js("return Ashcomb.gestured === true"))
        # of them only the arrows change the attribute screen
        self.assertScreen(["left", "up", "down", "right"])
        # a double tap on the screen zooms nothing
        b.tap("#screen")
        b.tap("#screen")
        self.assertNoZoomNorSideways()
        b.tap('#touch-keys button[data-key="Escape"]')
        b.wait_state("ended")
        self.assertEqual(b.js("return Ashcomb.presses.slice(-1)"), [27])
        b.tap('#touch-keys button[data-key="Enter"]')  # any key: a new character
        b.wait_state("waiting")
        self.assertScreen([])

    def test_typed_text_composed_text_and_the_soft_keyboard_keys(self):
        b = self.browser
        self.open(PORTRAIT)
        self.press(["enter", "text:y", "text:x", "text:2", "text:x", "text:M", "text:2", "enter",
                    "enter", "text:Y"])
        b.js("Ashcomb.presses = []")
        b.tap("#typing")
        cdp = b.d.execute_cdp_cmd
        # a phone's keyboard composes a word: each letter goes as it is
        # typed, a letter taken back is Backspace, the word's end changes nothing
        for text in ("A", "Ad", "Ada", "Adu", "Adù"):
            cdp("Input.imeSetComposition", {"text": text, "selectionStart": len(text), "selectionEnd": len(text)})
            self.settle()
        cdp("Input.insertText", {"text": "Adè"})
        self.settle()
        self.assertEqual(b.js("return Ashcomb.presses"), [65, 100, 97, 8, 117, 8, 151, 8, 138])
        self.assertEqual(b.js("return document.getElementById('typing').value"), "")
        # a character the code page lacks is left out; a decomposed letter
        # is the letter with its accent; Backspace from the soft keyboard
        b.js("Ashcomb.presses = []")
        cdp("Input.insertText", {"text": "\u0151e\u0301"})
        self.settle()
        b.js("""const f = document.getElementById('typing');
                f.dispatchEvent(new InputEvent('beforeinput', {inputType: 'deleteContentBackward', cancelable: true}));""")
        self.settle()
        self.assertEqual(b.js("return Ashcomb.presses"), [130, 8])
        keys = ["enter", "text:y", "text:x", "text:2", "text:x", "text:M", "text:2", "enter", "enter", "text:Y",
                "text:Ad\udc8a"]  # è is code 138 of the code page
        self.assertScreen(keys)
        self.assertEqual(b.js("return document.activeElement.id"), "typing")
        self.assertNoZoomNorSideways()

    def test_a_dead_key_gives_its_letter_once_complete(self):
        """On a hardware keyboard in the typing field, a dead key composes:
        the accent and its letter arrive together, as on the terminal."""
        b = self.browser
        self.open(PORTRAIT)
        b.tap("#typing")
        b.js("Ashcomb.presses = []")
        cdp = b.d.execute_cdp_cmd
        cdp("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Dead", "code": "BracketLeft"})
        cdp("Input.imeSetComposition", {"text": "^", "selectionStart": 1, "selectionEnd": 1})
        cdp("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Dead", "code": "BracketLeft"})
        cdp("Input.insertText", {"text": "\u00ea"})
        self.settle()
        self.assertEqual(b.js("return Ashcomb.presses"), [136])


if __name__ == "__main__":
    w.main()
