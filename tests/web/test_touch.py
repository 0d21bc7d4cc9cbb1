"""The page on a phone, in Chromium's mobile emulation with touch events
only: the on-screen keys (each a button named as its key, pressing what the
hardware key presses, with its click), text from the soft keyboard through
the typing field (composition included), a whole character built and its
sheet downloaded in portrait and in landscape, the same bytes as the
program's for the same keys, and a screen that fills the width without the
page zooming or scrolling sideways."""

import os
import sys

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

# grid_replay's names for the keys on the page
BUTTON = {"enter": "Enter", "esc": "Escape", "up": "ArrowUp", "down": "ArrowDown", "left": "ArrowLeft",
          "right": "ArrowRight"}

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

    def settle(self):
        b = self.browser
        b.wait(lambda: b.js("return Ashcomb.queue.length === 0 && "
                            "['waiting', 'ended'].includes(document.body.dataset.state)"), 10, "the program to wait")

    def press(self, keys):
        """The keys by touch alone: a named key or a digit is a tap on its
        button, other text is typed into the typing field."""
        b = self.browser
        for key in keys:
            if key in BUTTON:
                b.tap('#touch-keys button[data-key="%s"]' % BUTTON[key])
            elif key[5:].isdigit():
                for digit in key[5:]:
                    b.tap('#touch-keys button[data-key="%s"]' % digit)
                    self.settle()
            else:
                if b.js("return document.activeElement.id") != "typing":
                    b.tap("#typing")
                b.d.execute_cdp_cmd("Input.insertText", {"text": key[5:]})
            self.settle()

    def assertNoZoomNorSideways(self):
        view = self.browser.js("""return [visualViewport.scale, scrollX,
                                          document.documentElement.scrollWidth <= innerWidth]""")
        self.assertEqual(view, [1, 0, True])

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
                else:
                    self.assertGreaterEqual(width, 0.97 * size[0])  # the screen fills the width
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
        buttons = b.js("""return [...document.querySelectorAll('#touch-keys button')].map(e =>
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
