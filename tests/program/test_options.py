"""The command line of the real program, case by case: each option's exit
status and the exact lines it writes to standard output or standard error,
and what happens when standard output cannot be written."""

import os
import subprocess
import tempfile
import unittest

BUILD_DIR = os.environ.get(
    "ASHCOMB_BUILD_DIR",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build"))
PROGRAM = os.path.join(BUILD_DIR, "ashcomb")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
EXAMPLES = os.path.join(SOURCE, "examples")
TRY = "Try 'ashcomb --help' for more information.\n"


def run(args, cwd=EXAMPLES, stdout=subprocess.PIPE, env_extra=None):
    env = dict(os.environ, **(env_extra or {}))
    done = subprocess.run([PROGRAM] + args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, env=env, timeout=30)
    out = done.stdout.decode() if done.stdout is not None else ""
    return done.returncode, out, done.stderr.decode()


class Options(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.state = tempfile.TemporaryDirectory()
        cls.env = {"XDG_STATE_HOME": cls.state.name}
        cls.help = run(["--help"])[1]
        cls.version = run(["--version"])[1]
        cls.check = run(["--check"])[1]

    @classmethod
    def tearDownClass(cls):
        cls.state.cleanup()

    def test_the_answers_themselves(self):
        self.assertTrue(self.help.startswith("Usage: ashcomb [OPTION]\n   or: ashcomb --check [FOLDER]\n"))
        self.assertIn("  4      standard output could not be written (--check, --list-kept,\n"
                      "         --help, --version)\n", self.help)
        lines = self.version.splitlines()
        self.assertEqual(lines[0], "ashcomb (Ashcomb Character Generator) 1.1.0")
        self.assertEqual(lines[2:], [
            "Copyright (C) 2026-2027 the Ashcomb Character Generator developers.",
            "License MIT: <https://opensource.org/license/mit>.",
            "This is free software: you are free to change and redistribute it.",
            "There is NO WARRANTY, to the extent permitted by law."])
        self.assertEqual(self.check, "skills.dat: no problems in 53 records; careers.dat: no problems in 6 careers.\n")

    def test_each_case_status_and_lines(self):
        # (arguments, status, standard output, standard error)
        cases = [
            (["--help"], 0, self.help, ""),
            (["-h"], 0, self.help, ""),
            (["--he"], 0, self.help, ""),
            (["--check", "--help"], 0, self.help, ""),
            (["--bogus", "--help"], 0, self.help, ""),
            (["--help", "a", "b"], 0, self.help, ""),
            (["--version"], 0, self.version, ""),
            (["-V"], 0, self.version, ""),
            (["--vers"], 0, self.version, ""),
            (["--list-kept", "--version"], 0, self.version, ""),
            (["--check"], 0, self.check, ""),
            (["--che"], 0, self.check, ""),
            (["--check", "--"], 0, self.check, ""),
            (["--check", "--check"], 0, self.check, ""),
            (["--bogus"], 2, "", "ashcomb: unrecognized option '--bogus'\n" + TRY),
            (["--bo\x1b[2J"], 2, "", "ashcomb: unrecognized option '--bo\\x1b[2J'\n" + TRY),
            (["--c"], 2, "", "ashcomb: option '--c' is ambiguous; possibilities: '--continue' '--check'\n" + TRY),
            (["--check=x"], 2, "", "ashcomb: option '--check' doesn't allow an argument\n" + TRY),
            (["-x"], 2, "", "ashcomb: invalid option -- 'x'\n" + TRY),
            (["-Vx"], 2, "", "ashcomb: invalid option -- 'x'\n" + TRY),
            (["skills.dat"], 2, "", "ashcomb: extra operand 'skills.dat'\n" + TRY),
            (["--", "--help"], 2, "", "ashcomb: extra operand '--help'\n" + TRY),
            (["--check", "a", "b"], 2, "", "ashcomb: extra operand 'b'\n" + TRY),
            (["--list-kept", "x"], 2, "", "ashcomb: extra operand 'x'\n" + TRY),
            (["--check", "--list-kept"], 2, "",
             "ashcomb: options '--check' and '--list-kept' cannot be used together\n" + TRY),
            (["--continue", "--check"], 2, "",
             "ashcomb: options '--continue' and '--check' cannot be used together\n" + TRY),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args, env_extra=self.env), (status, out, err))

    def test_check_takes_a_folder(self):
        # The folder's files are checked wherever the program runs.
        with tempfile.TemporaryDirectory() as empty:
            for args in (["--check", EXAMPLES], [EXAMPLES, "--check"], ["--check", "--", EXAMPLES]):
                with self.subTest(args=args):
                    status, out, err = run(args, cwd=empty)
                    self.assertEqual((status, err), (0, ""))
                    self.assertIn("no problems", out)
            self.assertEqual(run(["--check"], cwd=empty)[0], 2)

    def test_list_kept(self):
        status, out, err = run(["--list-kept"], env_extra=self.env)
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Characters kept in " + self.state.name + "/ashcomb:\n"), out)

    def test_standard_output_that_cannot_be_written(self):
        # A full disk: the answer is lost, and the program says so and fails.
        for args in (["--check"], ["--help"], ["--version"], ["--list-kept"], ["-V"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                self.assertEqual(run(args, stdout=full, env_extra=self.env),
                                 (4, "", "ashcomb: cannot write to standard output: No space left on device\n"))
        # A closed standard output.
        done = subprocess.run([PROGRAM, "--help"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=30,
                              preexec_fn=lambda: os.close(1))
        self.assertEqual((done.returncode, done.stderr.decode()),
                         (4, "ashcomb: cannot write to standard output: Bad file descriptor\n"))
        # A usage error writes nothing there: its own status stands.
        with open("/dev/full", "wb") as full:
            self.assertEqual(run(["--bogus"], stdout=full)[0], 2)


if __name__ == "__main__":
    unittest.main()
