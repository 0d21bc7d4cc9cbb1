"""The page's strictness in headless Chromium: its Content-Security-Policy
holds through a whole run with no violation (inline script and eval
refused, the wasm compiled), nothing is fetched from another origin, data
and file names from outside are shown only as text, and a data file larger
than 1 MB is refused with a note instead of being read."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness as w  # noqa: E402

MB = 1 << 20


@w.skip_unless_ready
class Strict(w.PageTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.before_scripts(w.CSP_VIOLATIONS)

    def setUp(self):
        self.browser.open(self.server.url("?seconds=%d" % w.SECONDS))
        self.folder = tempfile.mkdtemp(prefix="ashcomb-web-strict-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def violations(self):
        return self.browser.js("return window.cspViolations")

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def status(self):
        return self.browser.js("return document.getElementById('status').textContent")

    def test_the_policy_holds_through_a_run_and_refuses_inline_script(self):
        b = self.browser
        policy = b.js("""const m = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
                         return m && [m.content, m === document.head.children[1]];""")
        self.assertIsNotNone(policy, "no policy in the page")
        content, early = policy
        self.assertTrue(early, "the policy must come before anything the page loads")
        directives = {d.split()[0]: d.split()[1:] for d in content.split(";") if d.strip()}
        self.assertEqual(directives["default-src"], ["'none'"])
        self.assertEqual(directives["script-src"], ["'self'", "'wasm-unsafe-eval'"])
        for values in directives.values():
            self.assertFalse({"'unsafe-inline'", "'unsafe-eval'", "*", "http:", "https:"} & set(values), content)
        keys = ["enter", "text:y", "text:x", "text:2", "text:x", "text:M", "text:2", "enter",
                "enter", "text:Y", "text:Ada", "enter", "text:ada.txt", "enter"]
        b.send(*w.page_keys(keys))
        b.wait_state("ended")
        self.assertEqual(b.js("return document.body.dataset.downloads"), "1")
        self.assertEqual(self.violations(), [])
        self.check_console()
        # every request went to the page's own origin
        origin = "http://127.0.0.1:%d/" % self.server.port
        names = b.js("return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertIn(origin + "ashcomb.wasm", names)
        self.assertEqual([n for n in names if not n.startswith(origin)], [])
        # script written into the page is refused, and so is eval in it
        b.js("""const s = document.createElement('script');
                s.textContent = 'window.inlineRan = true; eval("window.evalRan = true")';
                document.head.appendChild(s);
                const t = document.createElement('script');
                t.src = 'data:text/javascript,window.dataRan=true';
                document.head.appendChild(t);""")
        b.wait(lambda: len(self.violations()) >= 2, 5, "the violations")
        self.assertEqual(b.js("return [window.inlineRan, window.evalRan, window.dataRan]"), [None, None, None])
        self.assertEqual(sorted(v[0] for v in self.violations()), ["script-src-elem", "script-src-elem"])

    def test_markup_in_data_files_and_file_names_is_text(self):
        b = self.browser
        with open(os.path.join(w.EXAMPLES, "careers.dat"), "rb") as f:
            careers = f.read().split(b"\r\n")
        careers[0] = b"<script>window.pwned=1</script>"
        careers[8] = b"<img src=x onerror=window.pwned=2>"
        replayed = w.example_folder(self)
        path = self.write("careers.dat", b"\r\n".join(careers))
        shutil.copy(path, replayed)
        odd = self.write("<b>bold<img src=x onerror=window.pwned=3>\x1b[31m\u202e.dat", b"")
        b.upload(path, odd)
        b.wait(lambda: "your careers.dat" in self.status(), 10, "the files")
        b.wait_state("waiting")
        keys = ["enter", "text:y", "text:x"]  # to the career list
        b.send(*w.page_keys(keys))
        self.assertScreen(keys, replayed)
        self.assertIn("<script>window.pwned=1</script>", w.screen_text(b))
        self.assertIn("<img src=x onerror=window.pwned=2>", w.screen_text(b))
        self.assertIn("Not used (only skills.dat and careers.dat are read): "
                      "<b>bold<img src=x onerror=window.pwned=3>\u241b[31m\\u{202e}.dat.", self.status())
        # nothing was parsed as markup: no element but the page's own, no script run
        self.assertEqual(b.js("return document.querySelectorAll('img, script:not([src]), #status *').length"), 0)
        self.assertIsNone(b.js("return window.pwned"))
        self.assertEqual(self.violations(), [])
        self.check_console()

    def test_a_data_file_over_1_mb_is_not_read(self):
        b = self.browser
        self.assertScreen([])
        line = b"M1   Rope and Rigging         STR  REF  1/1/2              --\r\n"
        big = self.write("skills.dat", line * (MB // len(line) + 1))
        self.assertGreater(os.path.getsize(big), MB)
        b.upload(big)
        b.wait(lambda: "Not read" in self.status(), 10, "the note")
        self.assertEqual(self.status(), "Data: the example skills.dat, the example careers.dat. "
                                        "Not read, larger than 1 MB: skills.dat (1.0 MB).")
        self.assertEqual(b.state(), "waiting")  # the run goes on, on the example data
        self.assertTrue(b.js("return Object.keys(Ashcomb.userFiles).length === 0"))
        b.send(*w.page_keys(["right"]))
        self.assertScreen(["right"])
        # a file of 1 MB exactly is read: the program reports what it finds
        limit = self.write("skills.dat", b"x" * MB)
        b.upload(limit)
        b.wait(lambda: "your skills.dat" in self.status(), 10, "the file")
        self.assertEqual(b.js("return Ashcomb.userFiles['skills.dat'].length"), MB)
        self.check_console()


if __name__ == "__main__":
    w.main()
