"""The page for everyone, in headless Chromium: the accessibility tree holds
the screen's 25 rows as text (blinking text marked and said, the ratings with
their columns' names) and a polite live region with only the rows a key
changed (tests/web/test_reading.py follows every announcement); the focus is always visible; reduced
motion stops the blinking and keeps the text shown; at 200 % zoom nothing
scrolls sideways; and axe-core (WCAG 2.2 A and AA, best practice) finds no
violation on the page's screens and the offer of a kept character."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402


TO_THE_SKILLS = ["enter", "text:y", "text:x", "text:2", "text:x"]
UNMET = TO_THE_SKILLS + ["text:M", "text:3", "enter"]  # Joinery without Carpentry: it blinks


def row_text(row):
    """A row as the page's list reads it: line drawing left out, blanks
    run together as in any text."""
    text = "".join(" " if "\u2500" <= cell[0] <= "\u259f" else cell[0] for cell in row[1:])
    return " ".join(text.split())


def rating_reading(grid, r, names):
    """A row of ratings as the page reads it: with its columns' names, the
    arrow before it said as "selected"."""
    text = row_text(grid[r])
    values = text.replace("\u2192", "").split()
    said = values[0] + "".join(", %s %s" % (name, v) for name, v in zip(names, values[1:]))
    return said + (" (selected)" if "\u2192" in text else "")


def attribute_rows(grid):
    """The attribute screen's 25 rows as read: the ratings (rows 10 to 14)
    with the columns' names."""
    return [rating_reading(grid, r, ["Current Rating", "Original Rating"]) if 10 <= r <= 14 else row_text(grid[r])
            for r in range(1, 26)]


class Tree:
    """Chromium's accessibility tree of the page (CDP Accessibility)."""

    def __init__(self, b):
        self.nodes = {n["nodeId"]: n for n in b.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]}

    @staticmethod
    def value(node, key):
        return node.get(key, {}).get("value", "")

    @staticmethod
    def prop(node, name):
        for p in node.get("properties", []):
            if p["name"] == name:
                return p["value"].get("value")
        return None

    def find(self, test):
        return [n for n in self.nodes.values() if not n.get("ignored") and test(n)]

    def one(self, role, name):
        found = self.find(lambda n: self.value(n, "role") == role and self.value(n, "name") == name)
        assert len(found) == 1, "%d nodes %s %r" % (len(found), role, name)
        return found[0]

    def children(self, node):
        return [self.nodes[c] for c in node.get("childIds", []) if c in self.nodes]

    def below(self, node, role):
        found = []
        for child in self.children(node):
            if self.value(child, "role") == role and not child.get("ignored"):
                found.append(child)
            found.extend(self.below(child, role))
        return found

    def text(self, node):
        return " ".join(" ".join(self.value(t, "name") for t in self.below(node, "StaticText")).split())


@w.skip_unless_ready
class Access(w.PageTest):
    def setUp(self):
        self.browser.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.browser.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        self.browser.open(self.server.url("?seconds=%d" % w.SECONDS))
        self.addCleanup(self.check_console)

    def rows(self, tree):
        items = tree.below(tree.one("list", "Screen rows"), "listitem")
        self.assertEqual(len(items), 25)
        return [tree.text(item) for item in items]

    def news(self, tree):
        """The live region's lines: it holds one announcement."""
        region = tree.find(lambda n: tree.prop(n, "live") == "polite" and tree.value(n, "role") == "generic")
        self.assertEqual(len(region), 1)
        inside = tree.children(region[0])
        self.assertEqual(len(inside), 1)
        return "\n".join(tree.value(t, "name") for t in tree.below(inside[0], "StaticText")).split("\n")

    def test_the_tree_holds_the_rows_and_reads_out_what_changed(self):
        b = self.browser
        first = w.replay([], w.example_folder(self))
        self.assertScreen([])
        tree = Tree(b)
        screen = tree.one("application", "Ashcomb Character Generator screen")
        self.assertTrue(tree.prop(screen, "focused"))
        self.assertEqual(tree.find(lambda n: tree.value(n, "role") == "heading" and tree.prop(n, "level") == 1)[0]
                         ["name"]["value"], "Ashcomb Character Generator v1.1")
        self.assertEqual(self.rows(tree), attribute_rows(first))
        # the pointer on its row
        self.assertIn("STR, Current Rating 66, Original Rating 66 (selected)", self.rows(tree))
        # a new screen is read out whole, but not its blank rows (after how
        # to let keys through, the first time)
        self.assertEqual(self.news(tree)[1:], [said for said in attribute_rows(first) if said])
        # one key: only the rows it changed
        b.send(*w.page_keys(["right"]))
        after = w.replay(["right"], w.example_folder(self))
        changed = [now for now, was in zip(attribute_rows(after), attribute_rows(first)) if now != was]
        self.assertTrue(0 < len(changed) < 5, changed)
        tree = Tree(b)
        self.assertEqual(self.news(tree), changed)
        self.assertEqual(self.rows(tree), attribute_rows(after))
        # blinking text is marked in the rows and in what is read out
        b.send(*w.page_keys(UNMET))
        grid = w.replay(["right"] + UNMET, w.example_folder(self))
        blinking = [" ".join("".join(c[0] for c in grid[r][1:] if c[3]).split()) for r in range(1, 26)]
        blinking = [text for text in blinking if text]
        self.assertTrue(blinking, "nothing blinks")
        tree = Tree(b)
        marks = [tree.text(m) for m in tree.below(tree.one("list", "Screen rows"), "mark")]
        self.assertEqual(marks, blinking)
        # and said in words, in the rows and in what is read out
        self.assertEqual([text + " (blinking)" for text in blinking],
                         [row for row in self.rows(tree) if row.endswith("(blinking)")])
        self.assertIn(blinking[0] + " (blinking)", self.news(tree))

    def test_the_focus_is_always_visible(self):
        b = self.browser
        outline = "const s = getComputedStyle(document.activeElement); return [document.activeElement.id, " \
                  "s.outlineStyle, parseFloat(s.outlineWidth) >= 2]"
        self.assertEqual(b.js(outline), ["screen", "solid", True])
        b.d.find_element("id", "screen").click()  # focused by the pointer too
        self.assertEqual(b.js(outline), ["screen", "solid", True])
        from selenium.webdriver.common.keys import Keys
        b.js("document.getElementById('data-files').focus()")
        w.chord(b, [Keys.TAB])
        self.assertEqual(b.js(outline), ["check-data", "solid", True])
        w.chord(b, [Keys.TAB])
        self.assertEqual(b.js(outline), ["keys-toggle", "solid", True])
        w.chord(b, [Keys.SPACE])  # the on-screen keys, their field and buttons reached by Tab too
        w.chord(b, [Keys.SHIFT, Keys.TAB])
        w.chord(b, [Keys.SHIFT, Keys.TAB])
        self.assertEqual(b.js(outline), ["data-files", "solid", True])
        w.chord(b, [Keys.SHIFT, Keys.TAB])
        self.assertEqual(b.js(outline), ["typing", "solid", True])
        b.js("document.querySelector('#touch-keys button').focus()")
        self.assertEqual(b.js(outline)[1:], ["solid", True])

    def test_reduced_motion_stops_the_blinking(self):
        b = self.browser
        b.send(*w.page_keys(UNMET))
        self.assertScreen(UNMET)  # blinking, at the PC's rate
        b.d.execute_cdp_cmd("Emulation.setEmulatedMedia",
                            {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        # the blink's timer stops, and what blinked is shown
        b.wait(lambda: b.js("return Ashcomb.blinkTimer === 0"), 2, "the blink to stop")
        still = b.js("""return [...document.querySelectorAll('#screen b.k'), document.getElementById('cursor')]
                          .map(e => getComputedStyle(e).opacity)""")
        self.assertGreater(len(still), 1)
        self.assertEqual(set(still), {"1"})
        self.assertFalse(b.js("return document.getElementById('screen').classList.contains('blink-off')"))
        # the text stays: the same characters in the same cells
        grid = w.replay(UNMET, w.example_folder(self))
        self.assertEqual([[c[0] for c in row[1:]] for row in b.screen()[1:]], [[c[0] for c in row[1:]] for row in grid[1:]])

    def test_at_200_percent_zoom_nothing_scrolls_sideways(self):
        b = self.browser
        b.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": 640, "height": 400, "deviceScaleFactor": 2, "mobile": False})
        b.open(self.server.url("?seconds=%d" % w.SECONDS))
        b.d.find_element("id", "keys-toggle").click()
        b.d.find_element("id", "check-data").click()  # the report's lines wrap
        b.wait(lambda: b.js("return document.body.dataset.check") == "done", 15, "the data check")
        fits = """const out = [...document.querySelectorAll('#screen .row, #controls > *, #touch-keys > *, #keys-note, #check')]
                    .filter(e => e.getClientRects().length)
                    .filter(e => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > innerWidth; })
                    .map(e => e.id || e.className || e.tagName);
                  return [innerWidth, document.documentElement.scrollWidth <= innerWidth, out];"""
        self.assertEqual(b.js(fits), [640, True, []])
        self.assertScreen([])

    @unittest.skipUnless(os.path.exists(w.AXE) or os.environ.get("ASHCOMB_REQUIRE_WEB"),
                         "axe-core is not installed (tools/build-web test)")
    def test_axe_finds_no_violation(self):
        b = self.browser

        def violations(where):
            self.assertEqual(b.axe_violations(), [], where)

        violations("the first screen")
        b.d.find_element("id", "keys-toggle").click()
        b.js("document.getElementById('screen').focus()")
        b.send(*w.page_keys(UNMET))
        violations("the skill screen, the keys shown")
        b.send(*w.page_keys(["esc"]))
        b.wait_state("ended")
        violations("after the exit screen")
        b.d.find_element("id", "check-data").click()
        b.wait(lambda: b.js("return document.body.dataset.check") == "done", 15, "the data check")
        violations("the data check's report")
        b.js("document.getElementById('screen').focus()")
        b.send("x")
        b.send(*w.page_keys(TO_THE_SKILLS))
        b.d.refresh()  # the character in progress is offered, with buttons
        b.wait_state("waiting", 15)
        self.assertTrue(b.js("return !document.getElementById('answers').hidden"))
        violations("the offer of a kept character")


if __name__ == "__main__":
    w.main()
