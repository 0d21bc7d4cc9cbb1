"""The page read by a screen reader, in headless Chromium: every change the
program makes is one announcement in the polite live region (#screen-news),
its rows in screen order, a new screen whole and without blank rows, and a
key that changes nothing is said to be one; the highlighted bar is said to be
"selected" and blinking text "blinking"; the rows of the attribute screen,
its chart and the skill list come with their columns' names; and the first
announcement tells how to let keys through to the program before it reads
the screen, the offer of a kept character too. Announcements are taken from the live
region as the page changes it (each a new element) and from Chromium's
accessibility tree."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402
from test_access import Tree, attribute_rows, rating_reading, row_text  # noqa: E402

# Before the page's scripts: every element put into the live region, as the
# text a screen reader is given.
NEWS_LOG = """
window.newsLog = [];
new MutationObserver(changes => {
  for (const change of changes)
    if (change.target.id === "screen-news")
      for (const node of change.addedNodes) window.newsLog.push(node.textContent);
}).observe(document, { childList: true, subtree: true });
"""

TO_THE_SKILLS = ["enter", "text:y", "text:x", "text:2", "text:x"]
READERS = ["Orca+A", "Insert+Space", "forms mode", "VoiceOver"]


def lines(grid):
    """The grid's rows that are not blank, as the page reads plain rows."""
    return [row_text(grid[r]) for r in range(1, 26) if row_text(grid[r])]


def attribute_lines(grid):
    """The attribute screen as read, without its blank rows."""
    return [said for said in attribute_rows(grid) if said]


@w.skip_unless_ready
class Reading(w.PageTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.before_scripts(NEWS_LOG)

    def setUp(self):
        self.browser.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.browser.open(self.server.url("?seconds=%d" % w.SECONDS))
        self.addCleanup(self.check_console)
        self.seen = 0

    def announced(self, keys=()):
        """The announcements the keys brought (after each key the program
        waits again), as lists of lines."""
        b = self.browser
        if keys:
            b.send(*w.page_keys(keys))
        b.wait(lambda: b.js("return Ashcomb.waiter !== null || document.body.dataset.state === 'ended'"), 5)
        log = b.js("return window.newsLog")
        new, self.seen = log[self.seen:], len(log)
        return [text.split("\n") for text in new]

    def assertOne(self, keys, expected):
        said = self.announced(keys)
        self.assertEqual(len(said), 1, "%s: %d announcements: %r" % (keys, len(said), said))
        self.assertEqual(said[0], expected, keys)
        self.assertNotIn("", said[0], "a blank row read out")

    def test_each_change_is_one_announcement_in_screen_order(self):
        folder = w.example_folder(self)
        keys = []
        # the first screen: how to play, then the screen whole, in order
        first = self.announced()
        self.assertEqual(len(first), 1)
        for reader in READERS:
            self.assertIn(reader, first[0][0])
        self.assertEqual(first[0][1:], attribute_lines(w.replay([], folder)))
        self.assertIn("STR, Current Rating 66, Original Rating 66 (selected)", first[0])
        # the screen's own description, read with it at every focus (and
        # not again as page text)
        tree = Tree(self.browser)
        screen = tree.one("application", "Ashcomb Character Generator screen")
        self.assertIn("focus or forms mode", tree.value(screen, "description"))
        self.assertEqual(tree.find(lambda n: "focus or forms mode" in tree.value(n, "name")), [])
        # a key that changes nothing: said, and the next one too
        self.assertOne(["left"], ["No change"])
        self.assertOne(["left"], ["No change"])
        # a key that changes a few rows: those rows, in screen order
        before = attribute_rows(w.replay(keys, folder))
        keys += ["right"]
        after = attribute_rows(w.replay(keys, folder))
        changed = [said for said, was in zip(after, before) if said != was and said]
        self.assertEqual(changed, ["STR, Current Rating 67, Original Rating 66 (selected)", "254 Points Used",
                                   "21 Points Left"])
        self.assertOne(["right"], changed)
        self.assertOne(["down"], ["STR, Current Rating 67, Original Rating 66",
                                  "REF, Current Rating 59, Original Rating 59 (selected)"])
        keys += ["down"]
        # new screens, each read once and whole: the help, the attribute
        # screen after it, the question, the chart, the career list, the
        # skill points, the skill screen
        for step in (["text:h"], ["text:x"], ["enter"], ["text:y"], ["text:x"], ["text:2"], ["text:x"]):
            keys += step
            grid = w.replay(keys, folder)
            back = step == ["text:x"] and "Basic Statistics" in lines(grid)  # the attribute screen again
            expected = attribute_lines(grid) if back else lines(grid)
            if step == ["text:y"]:  # the chart: seven rows of ratings with their names
                expected = [rating_reading(grid, r, ["Rating", "\u00bd", "\u00bc"]) if 10 <= r <= 14 or 16 <= r <= 17
                            else row_text(grid[r]) for r in range(1, 26) if row_text(grid[r])]
                self.assertIn("STR, Rating 67, \u00bd 34, \u00bc 17", expected)
            if "Lvl Pts" in " ".join(lines(grid)):  # the skill screen: the entry bar is selected
                expected = [line if line else "empty bar (selected)" for line in
                            [row_text(grid[r]) for r in range(1, 26) if row_text(grid[r]) or r == 3]]
            self.assertOne(step, expected)
        self.assertEqual(self.announced(), [], "a screen read twice")

    def test_the_highlight_and_the_blinking_said_in_words(self):
        self.announced(TO_THE_SKILLS)
        # typing into the entry bar: what is typed, selected
        self.assertOne(["text:M"], ["M (selected)"])
        self.assertOne(["text:3"], ["M3 (selected)"])
        # Joinery without Carpentry blinks; the bar moves on
        said = self.announced(["enter"])
        self.assertEqual(len(said), 1)
        self.assertEqual(said[0][:2], ["M3 Joinery 0 2 (blinking)", "empty bar (selected)"])
        # Up and Down move the highlight: only colour shows it
        self.assertOne(["up"], ["M3 Joinery 0 2 (selected, blinking)"])
        self.assertOne(["up"], ["No change"])  # the first slot: nowhere to go
        self.assertOne(["down"], ["M3 Joinery 0 2 (blinking)", "empty bar (selected)"])
        # with Carpentry, Joinery stops blinking
        said = self.announced(["text:M", "text:2", "enter"])
        self.assertEqual(said[-1][:3], ["M2 Carpentry 0 2", "M3 Joinery 0 2", "empty bar (selected)"])
        # the tree: the rows list says it too, the blinking text marked;
        # the live region holds one paragraph, the last announcement
        b = self.browser
        self.announced(["up"])
        tree = Tree(b)
        rows = [tree.text(item) for item in tree.below(tree.one("list", "Screen rows"), "listitem")]
        self.assertEqual(rows[2:4], ["M2 Carpentry 0 2", "M3 Joinery 0 2 (selected)"])
        self.assertOne(["down"], ["M3 Joinery 0 2", "empty bar (selected)"])
        tree = Tree(b)
        region = tree.find(lambda n: tree.prop(n, "live") == "polite" and tree.value(n, "role") == "generic")
        self.assertEqual(len(region), 1)
        inside = tree.children(region[0])
        self.assertEqual([tree.value(n, "role") for n in inside], ["paragraph"])
        self.assertEqual([tree.value(t, "name") for t in tree.below(inside[0], "StaticText")],
                         ["M3 Joinery 0 2\nempty bar (selected)"])

    def test_the_skill_list_reads_with_its_columns(self):
        self.announced(TO_THE_SKILLS + ["text:v"])
        said = self.announced(["text:1"])  # the Mechanical skills
        self.assertEqual(len(said), 1)
        self.assertEqual(said[0][0], "# Skill Att Cost Prereq")
        self.assertIn("M3, Skill Joinery, Att REF INT, Cost 2/2/4, Prereq M2", said[0])
        self.assertIn("M1, Skill Rope and Rigging, Att STR REF, Cost 1/1/2", said[0])  # no prerequisite
        self.assertEqual(said[0][-1], "Hit any key to continue")

    def test_blinking_is_marked_in_the_rows(self):
        b = self.browser
        self.announced(TO_THE_SKILLS + ["text:M", "text:3", "enter"])
        tree = Tree(b)
        items = tree.below(tree.one("list", "Screen rows"), "listitem")
        marked = [(r, tree.text(m)) for r, item in enumerate(items, 1) for m in tree.below(item, "mark")]
        self.assertEqual(marked, [(3, "M3 Joinery 0 2")])
        self.assertEqual(tree.text(items[2]), "M3 Joinery 0 2 (blinking)")

    def test_the_offer_is_read_with_how_to_play(self):
        b = self.browser
        self.announced(TO_THE_SKILLS)
        b.d.refresh()  # the character in progress is offered
        b.wait_state("waiting", 15)
        self.seen = 0
        said = self.announced()
        self.assertEqual(len(said), 1, said)
        for reader in READERS:
            self.assertIn(reader, said[0][0])
        self.assertIn("A character from an earlier run in this folder is kept:", said[0])
        self.assertIn("C or Enter: continue it D: discard it any other key: a new one (it stays)", said[0])
        self.assertEqual(said[0][1:], lines(b.screen()))  # the screen as shown, whole
        # the intro once: a later focus does not repeat it
        b.js("document.getElementById('check-data').focus(); document.getElementById('screen').focus()")
        self.assertEqual(self.announced(), [])
        said = self.announced(["text:c"])
        self.assertEqual(len(said), 1)
        self.assertNotIn(READERS[0], " ".join(said[0]))
        self.assertIn("empty bar (selected)", said[0])


if __name__ == "__main__":
    w.main()
