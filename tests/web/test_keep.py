"""The character in progress kept in the browser's storage, in headless
Chromium: a reload (or a crashed tab) on the skill screen offers it with a
Continue button, which brings back the same screen cell by cell and leads to
the same sheet as a run never cut off; a save or Esc leaves nothing kept;
leaving the page asks first only while a character is in progress; records
that do not read back are set aside with a note (the player may remove
them), never half-restored, and a later version's are left alone; a tab
never takes another open tab's character; and where the browser refuses its
storage the page says so once and play goes on."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402

TO_THE_SKILLS = ["enter", "text:y", "text:x", "text:2", "text:x"]
# Carpentry bought, the cursor moved, Haggling chosen but not yet bought:
# the record's checkpoint and the presses since.
ON_THE_SKILLS = TO_THE_SKILLS + ["text:M", "text:2", "enter", "down", "text:G", "text:1"]
TO_THE_SHEET = ["enter", "enter", "text:Y", "text:Ada Quill", "enter", "text:./ada.txt", "enter"]
CONTINUE = "#answers button"


def resealed(record, old, new):
    """The record with one line changed and its end line made to match,
    so that it reads back and only its values are wrong."""
    body = record[:record.rindex("end ")].replace(old, new, 1)
    h = 0xcbf29ce484222325
    for byte in body.encode():
        h = ((h ^ byte) * 0x100000001b3) & 0xffffffffffffffff
    return body + "end %016x\n" % h


@w.skip_unless_ready
class Keep(w.PageTest):
    def setUp(self):
        self.url = self.server.url("?seconds=%d" % w.SECONDS)
        self.browser.open(self.url)
        self.browser.dialogs()  # from here on
        self.addCleanup(self.check_console)
        self.addCleanup(self.close_other_tabs)

    def close_other_tabs(self):
        d = self.browser.d
        for handle in d.window_handles[1:]:
            d.switch_to.window(handle)
            d.close()
        d.switch_to.window(d.window_handles[0])

    def kept(self):
        """The page's items in the browser's storage, name -> text."""
        return self.browser.js("""const out = {};
            for (const k of Object.keys(localStorage)) if (k.startsWith('ashcomb.')) out[k] = localStorage.getItem(k);
            return out;""")

    def records(self):
        return {k: v for k, v in self.kept().items() if k.startswith("ashcomb.kept.")}

    def answers(self):
        return self.browser.js("return [...document.querySelectorAll('#answers button')].map(b => b.textContent)")

    def reload(self):
        self.browser.d.refresh()
        self.browser.wait_state("waiting", 15)

    def answer(self, label):
        b = self.browser
        buttons = [e for e in b.d.find_elements("css selector", CONTINUE) if e.text == label]
        self.assertEqual(len(buttons), 1, "the button %r among %r" % (label, self.answers()))
        buttons[0].click()
        b.wait(lambda: b.state() in ("waiting", "ended") and b.js("return Ashcomb.queue.length === 0"), 10)
        self.assertEqual(self.answers(), [], "the answers go with the key")

    def accessible_buttons(self):
        nodes = self.browser.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        return [n.get("name", {}).get("value", "") for n in nodes
                if not n.get("ignored") and n.get("role", {}).get("value") == "button"]

    def test_a_reload_on_the_skill_screen_continues_the_same_character_to_the_same_sheet(self):
        b = self.browser
        b.send(*w.page_keys(ON_THE_SKILLS))
        self.assertScreen(ON_THE_SKILLS)
        before = b.screen()
        self.assertEqual(len(self.records()), 1)

        self.reload()
        self.assertEqual(b.dialogs(), ["beforeunload"], "leaving asks while the character is in progress")
        text = w.screen_text(b).split("\n")
        self.assertEqual(text[0].rstrip(), "A character from an earlier run in this folder is kept:")
        self.assertTrue(text[1].startswith("  no name yet, on the skill screen, last changed "), text[1])
        self.assertEqual(self.answers(), ["Continue the character on the skill screen", "New character",
                                          "Discard the character"])
        self.assertIn("Continue the character on the skill screen", self.accessible_buttons())

        self.answer("Continue the character on the skill screen")
        b.wait(lambda: not w.differences(b.screen(), before), 5, "the screen as it was before the reload")
        b.send(*w.page_keys(TO_THE_SHEET))
        b.wait_state("ended", 10)
        folder = w.example_folder(self)
        self.assertScreen(ON_THE_SKILLS + TO_THE_SHEET, folder)
        written = os.path.join(b.downloads, "ada.txt")
        b.wait(lambda: os.path.exists(written) and os.path.getsize(written) > 0, 10, "the download")
        with open(written, "rb") as f, open(os.path.join(folder, "ada.txt"), "rb") as g:
            self.assertEqual(f.read(), g.read(), "the sheet of a run never cut off")
        self.assertEqual(self.kept(), {}, "a save leaves nothing kept")
        self.reload()
        self.assertEqual(b.dialogs(), [], "after the exit screen leaving does not ask")
        self.assertEqual(self.answers(), [])
        self.assertScreen([])

    def test_a_crashed_tab_loses_nothing_but_the_key_in_flight(self):
        b = self.browser
        b.send(*w.page_keys(ON_THE_SKILLS))
        before = b.screen()
        crashed = b.d.current_window_handle
        b.d.switch_to.new_window("tab")
        survivor = b.d.current_window_handle
        b.d.switch_to.window(crashed)
        try:
            b.d.execute_cdp_cmd("Page.crash", {})
        except Exception:  # chromedriver reports the crash
            pass
        b.d.close()
        b.d.switch_to.window(survivor)
        b.open(self.url, keep_storage=True)  # the crashed tab's lock is gone with it
        self.answer("Continue the character on the skill screen")
        b.wait(lambda: not w.differences(b.screen(), before), 5, "the screen as it was before the crash")

    def test_leaving_asks_only_from_the_first_key_to_the_exit_screen(self):
        b = self.browser
        b.d.find_element("id", "screen").click()  # the page has had a gesture, but the program no key
        self.reload()
        self.assertEqual(b.dialogs(), [])

        b.send(*w.page_keys(["enter"]))
        self.reload()
        self.assertEqual(b.dialogs(), ["beforeunload"])
        self.answer("Discard the character")
        self.assertEqual(self.kept(), {})
        self.assertScreen([])

        b.send(*w.page_keys(TO_THE_SKILLS))
        self.assertEqual(len(self.records()), 1)
        b.send(*w.page_keys(["esc"]))
        b.wait_state("ended")
        self.assertEqual(self.kept(), {}, "Esc leaves nothing kept")
        self.reload()
        self.assertEqual(b.dialogs(), [])
        self.assertScreen([])

        # a start-up report is no character in progress
        folder = w.example_folder(self)
        with open(os.path.join(folder, "careers.dat"), "r+b") as f:
            f.truncate(40)  # ends inside the first career
        b.upload(os.path.join(folder, "careers.dat"))
        b.wait(lambda: "Hit any key to return to system" in w.screen_text(b), 10, "the start-up report")
        b.send("x")
        b.wait_state("ended")
        self.reload()
        self.assertEqual(b.dialogs(), [])

    def test_new_character_keeps_the_old_one_and_discard_drops_it(self):
        b = self.browser
        b.send(*w.page_keys(TO_THE_SKILLS))
        first = self.records()
        self.reload()
        self.answer("New character")
        self.assertScreen([])
        self.assertEqual(self.records(), first, "the old one stays kept")
        b.send(*w.page_keys(["enter"]))
        self.assertEqual(len(self.records()), 2)
        self.reload()
        text = w.screen_text(b)
        self.assertIn("on the question about points left", text)  # the newest
        self.assertIn("(1 more is kept here)", text)
        self.answer("Discard the character")
        self.reload()
        self.assertIn("on the skill screen", w.screen_text(b))
        self.answer("Discard the character")
        self.assertEqual(self.kept(), {})

    def aside(self):
        return {k: v for k, v in self.kept().items() if k.startswith("ashcomb.aside.")}

    def test_records_that_do_not_read_back_are_set_aside_with_a_note(self):
        b = self.browser
        b.send(*w.page_keys(TO_THE_SKILLS))
        good = self.records()
        ((key, record),) = good.items()
        cut, older, unknown_career, large = (record[:len(record) // 2],
                                             resealed(record, "ashcomb kept character 1\n", "ashcomb kept character 0\n"),
                                             resealed(record, "\ncareerIndex 2\n", "\ncareerIndex 9\n"), "x" * 70000)
        b.js("""localStorage.setItem('ashcomb.kept.20250101-000000-AAAAAA', arguments[0]);
                localStorage.setItem('ashcomb.kept.20250101-000000-BBBBBB', arguments[1]);
                localStorage.setItem('ashcomb.kept.20250101-000000-CCCCCC', arguments[2]);
                localStorage.setItem('ashcomb.kept.20250101-000000-DDDDDD', arguments[3]);
                localStorage.setItem('ashcomb.aside.20250101-000000-AAAAAA', 'set aside before');
                localStorage.setItem('ashcomb.kept.not a kept name', 'ignored');
                localStorage.setItem('other.page', 'not ours');""", cut, older, unknown_career, large)
        self.reload()
        text = [line.rstrip() for line in w.screen_text(b).split("\n")]
        notes = [(text[i], text[i + 1]) for i in range(len(text) - 1) if text[i].startswith("A kept character was ")]
        aside = "A kept character was set aside as ashcomb.aside.20250101-000000-%s:"
        self.assertEqual(sorted(notes), [(aside % "AAAAAA-2", "  it is cut short."),
                                         (aside % "BBBBBB", "  it was kept by another version of the program."),
                                         (aside % "CCCCCC", "  it holds a career the data files do not have."),
                                         (aside % "DDDDDD", "  it is larger than 64 KB.")])
        self.assertEqual(text[8], "A character from an earlier run in this folder is kept:")
        # each set aside whole under a name of its own, none over another
        self.assertEqual(self.aside(), {"ashcomb.aside.20250101-000000-AAAAAA": "set aside before",
                                        "ashcomb.aside.20250101-000000-AAAAAA-2": cut,
                                        "ashcomb.aside.20250101-000000-BBBBBB": older,
                                        "ashcomb.aside.20250101-000000-CCCCCC": unknown_career,
                                        "ashcomb.aside.20250101-000000-DDDDDD": large})
        self.assertEqual(self.records(), dict(good, **{"ashcomb.kept.not a kept name": "ignored"}))
        self.assertEqual(b.js("return localStorage.getItem('other.page')"), "not ours")

        # the page names them beside the screen, and the player may remove them
        note = b.d.find_element("id", "aside-note")
        self.assertTrue(note.is_displayed())
        self.assertEqual(note.text, "5 kept characters this page cannot go on with are set aside in the browser's "
                         "storage: ashcomb.aside.20250101-000000-AAAAAA, ashcomb.aside.20250101-000000-AAAAAA-2, "
                         "ashcomb.aside.20250101-000000-BBBBBB and 2 more. Remove them")
        self.assertIn("Remove them", self.accessible_buttons())
        note.find_element("tag name", "button").click()
        self.assertEqual(self.aside(), {})
        self.assertFalse(note.is_displayed())
        self.assertEqual(b.js("return document.activeElement.id"), "screen")
        self.assertEqual(self.records(), dict(good, **{"ashcomb.kept.not a kept name": "ignored"}))

        # a note alone has its OK, and nothing of the record set aside is used
        b.js("localStorage.clear(); localStorage.setItem('ashcomb.kept.20250101-000000-AAAAAA', arguments[0])",
             unknown_career)
        self.reload()
        self.assertEqual(self.answers(), ["OK"])
        self.answer("OK")
        self.assertEqual(self.kept(), {"ashcomb.aside.20250101-000000-AAAAAA": unknown_career})
        self.assertScreen([])
        self.assertEqual(b.d.find_element("id", "aside-note").text,
                         "A kept character this page cannot go on with is set aside in the browser's storage: "
                         "ashcomb.aside.20250101-000000-AAAAAA. Remove it")

    def test_a_later_version_s_record_is_left_to_it(self):
        """A record a later version of the page kept (another tab may still
        run this one) is neither offered, set aside, removed nor written
        over: it stays byte for byte while this version plays and keeps."""
        b = self.browser
        b.send(*w.page_keys(TO_THE_SKILLS))
        ((key, record),) = self.records().items()
        later = resealed(record, "ashcomb kept character 1\n", "ashcomb kept character 2\n")
        b.js("localStorage.clear(); localStorage.setItem(arguments[0], arguments[1]);", key, later)
        self.reload()
        self.assertEqual(self.answers(), [])
        self.assertScreen([])
        self.assertEqual(self.kept(), {key: later})
        b.send(*w.page_keys(TO_THE_SKILLS + ["text:M", "text:2", "enter"]))
        records = self.records()
        self.assertEqual(len(records), 2, "this version keeps its own beside it")
        self.assertEqual(records[key], later)
        b.send(*w.page_keys(["esc"]))
        b.wait_state("ended")
        self.assertEqual(self.kept(), {key: later}, "Esc drops this version's own only")
        self.assertEqual(b.js("return document.getElementById('aside-note')"), None)

    def test_a_character_open_in_another_tab_is_not_offered(self):
        b = self.browser
        b.send(*w.page_keys(TO_THE_SKILLS))
        first_tab = b.d.current_window_handle
        (first,) = self.records()
        b.d.switch_to.new_window("tab")
        b.open(self.url, keep_storage=True)
        self.assertEqual(self.answers(), [])
        self.assertScreen([])
        b.send(*w.page_keys(["enter"]))
        records = self.records()
        self.assertEqual(len(records), 2, "each tab keeps its own")
        second_tab = b.d.current_window_handle
        b.d.switch_to.window(first_tab)
        b.d.close()
        b.d.switch_to.window(second_tab)
        self.reload()
        self.assertIn("on the question about points left", w.screen_text(b))
        self.assertIn("(1 more is kept here)", w.screen_text(b), "the closed tab's character is free again")

    def test_storage_refused_is_told_once_and_play_goes_on(self):
        b = self.browser
        cases = [
            ("a full quota", "its storage is full", None,
             "Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };"),
            ("storage turned off", "it refuses the page its storage",
             "Object.defineProperty(window, 'localStorage', "
             "{ get() { throw new DOMException('denied', 'SecurityError'); } });", None),
        ]
        for what, why, before_load, after_load in cases:
            with self.subTest(what):
                script = None
                if before_load:
                    script = b.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                                 {"source": before_load})["identifier"]
                try:
                    b.open(self.url)
                finally:
                    if script:
                        b.d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})
                if after_load:
                    b.js(after_load)
                b.js("""window.noteChanges = 0;
                        new MutationObserver(() => window.noteChanges++).observe(
                          document.getElementById('keep-note'), { childList: true, attributes: true });""")
                keys = TO_THE_SKILLS + ["text:M", "text:2", "enter"]
                b.send(*w.page_keys(keys))
                self.assertScreen(keys)
                note = b.d.find_element("id", "keep-note")
                self.assertTrue(note.is_displayed())
                self.assertEqual(note.text, "This browser cannot keep the character in progress (" + why +
                                 "): play goes on, but a reload or a closed tab loses it.")
                told = b.js("return window.noteChanges")
                b.send(*w.page_keys(TO_THE_SHEET))
                b.wait_state("ended", 10)
                self.assertEqual(b.js("return window.noteChanges"), told, "said once")
                written = os.path.join(b.downloads, "ada.txt")
                b.wait(lambda: os.path.exists(written) and os.path.getsize(written) > 0, 10, "the download")
                os.remove(written)


if __name__ == "__main__":
    w.main()
