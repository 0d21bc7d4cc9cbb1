"""The manual page: groff and man read it without a warning, it has one
ENVIRONMENT section naming every variable the program reads, it names the
exit status of an unwritable standard output, and SEE ALSO gives the
package of every program it names."""

import glob
import os
import re
import subprocess
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PAGE = os.path.join(SOURCE, "doc", "ashcomb.6")


def sections(text):
    """The page's sections by name, in order, each with its text."""
    parts = re.split(r"^\.SH (.*)$", text, flags=re.M)
    return [(parts[i].strip('"'), parts[i + 1]) for i in range(1, len(parts), 2)]


class ManPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(PAGE, encoding="utf-8") as f:
            cls.text = f.read()
        cls.sections = sections(cls.text)

    def section(self, name):
        found = [body for title, body in self.sections if title == name]
        self.assertEqual(len(found), 1, f"one {name} section")
        return found[0]

    def test_groff_and_man_give_no_warning(self):
        groff = subprocess.run(["groff", "-man", "-ww", "-z", PAGE], capture_output=True, text=True)
        self.assertEqual((groff.returncode, groff.stderr), (0, ""))
        man = subprocess.run(["man", "--warnings", "-l", PAGE], capture_output=True, text=True,
                             env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat"))
        self.assertEqual((man.returncode, man.stderr), (0, ""))
        self.assertIn("ENVIRONMENT", man.stdout)

    def test_environment_names_every_variable_the_program_reads(self):
        read = set()
        for source in glob.glob(os.path.join(SOURCE, "src", "terminal", "*.cpp")):
            with open(source, encoding="utf-8") as f:
                code = f.read()
            read |= set(re.findall(r'(?:getenv|variable|set|text)\("([A-Z][A-Z0-9_]+)"\)', code))
        self.assertGreaterEqual(read, {"TERM", "COLORTERM", "XDG_STATE_HOME", "HOME", "ASHCOMB_BLINK"})
        environment = self.section("ENVIRONMENT").replace("\\_", "_")
        named = set(re.findall(r"^\.B[IR]? (.*)$", environment, flags=re.M))
        words = set(w for line in named for w in re.findall(r"[A-Z][A-Z0-9_]+", line))
        self.assertEqual(read - words, set())
        self.assertIn("NO_COLOR", words)

    def test_exit_status_names_the_failed_output(self):
        status = self.section("EXIT STATUS")
        self.assertRegex(status, r"\.B 4\nWhat\n")
        self.assertIn("standard output", status)

    def test_see_also_gives_each_programs_package(self):
        see_also = self.section("SEE ALSO")
        programs = re.findall(r"^\.BR (\S+) \(\d\)$", see_also, flags=re.M)
        self.assertIn("unix2dos", programs)
        for program in programs:
            self.assertRegex(see_also, rf"\.BR {re.escape(program)} \(\d\)\n\.RB \( [a-z0-9\\-]+ \)[,.]\n", program)

    def test_examples_never_stop_nor_overwrite(self):
        examples = self.section("EXAMPLES")
        self.assertIn("mkdir \\-p ~/ashcomb", examples)
        self.assertIn("cp \\-n ", examples)
        self.assertNotRegex(examples, r"mkdir (?!\\-p)")


if __name__ == "__main__":
    unittest.main()
