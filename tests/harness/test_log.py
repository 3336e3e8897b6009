import unittest

from harness.log import Message, check_log, messages

INFO = "[4] started (?:0)"
WARNING = "[1] no tray (?:0)"
MULTILINE = ["[4] usage: (?:", " one (?:0)"]
TOKEN = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJkZW1vIn0.c2lnbmF0dXJl"

# name, lines, expected, secrets
CLEAN = [
    ("empty log", [], [], []),
    ("info", [INFO], [], []),
    ("debug", ["[0] detail (?:0)"], [], []),
    ("message of several lines", MULTILINE, [], []),
    ("message with blank line", ["[4] one", "", "three (?:0)"], [], []),
    ("message of a document", ["[4] loaded (qrc:/Main.qml:12)"], [], []),
    ("expected warning", [INFO, WARNING], ["no tray"], []),
    ("expected over lines", ["[2] one", "two (?:0)"], ["one.two"], []),
    ("excused stray line", ["tool: no display"], ["^tool: "], []),
    ("Qt at an early end", ["[1] PulseAudioService: failed to get source info (?:0)"], [], []),
    ("short secret word", ["[4] the end (?:0)"], [], ["the fox"]),
    ("secret inside a word", ["[4] editorial (?:0)"], [], ["my editor"]),
]

# name, lines, expected, secrets, what the failure says
FAULTY = [
    ("warning", [WARNING], [], [], "unexpected: .*no tray"),
    ("critical", ["[2] broken (?:0)"], [], [], "unexpected: .*broken"),
    ("fatal", ["[3] broken (?:0)"], [], [], "unexpected: .*broken"),
    ("warning of a document", ["[1] x (qrc:/Main.qml:12)"], [], [], "unexpected"),
    ("another warning", [WARNING, "[1] more (?:0)"], ["tray"], [], "unexpected: .*more"),
    ("expected never came", [INFO], ["no tray"], [], "missing: no tray"),
    ("stray line", [INFO, "hello", INFO], [], [], "not part of a message: hello"),
    ("unknown level", ["[5] x (?:0)"], [], [], "not part of a message"),
    ("unfinished message", ["[4] x", INFO], [], [], r"not part of a message: \[4\] x"),
    ("unfinished at the end", [INFO, "[4] x"], [], [], r"not part of a message: \[4\] x"),
    ("address", ["==1==ERROR: AddressSanitizer: use"], [".*"], [], "sanitizer report"),
    ("leak", ["==1==ERROR: LeakSanitizer: leaks"], [".*"], [], "sanitizer report"),
    ("undefined", ["a.cpp:1:2: runtime error: overflow"], [".*"], [], "sanitizer report"),
    ("spoken word", ["[4] got 'Sentence' (?:0)"], [], ["a sentence"], "secret word: sentence"),
    ("accented word", ["[4] grüße (?:0)"], [], ["Grüße!"], "secret word: Grüße"),
    ("expected with secret", ["[1] pass1word (?:0)"], ["pass"], ["pass1word"], "secret word"),
    ("token", [f"[4] Bearer {TOKEN} (?:0)"], [], [TOKEN], "secret word: eyJ"),
    ("part of a token", ["[4] eyJzdWIiOiJkZW1vIn0 (?:0)"], [], [TOKEN], "secret word: eyJzdWI"),
]


class LogTest(unittest.TestCase):
    def test_clean_logs_pass(self):
        for name, lines, expected, secrets in CLEAN:
            with self.subTest(name):
                check_log(lines, expected, secrets)

    def test_faulty_logs_fail_and_say_why(self):
        for name, lines, expected, secrets, reason in FAULTY:
            with self.subTest(name), self.assertRaisesRegex(AssertionError, reason):
                check_log(lines, expected, secrets)

    def test_failure_shows_the_log(self):
        with self.assertRaisesRegex(AssertionError, "started"):
            check_log([INFO, WARNING])

    def test_lines_are_put_together(self):
        self.assertEqual(
            messages([INFO, *MULTILINE, "stray"]),
            [Message(4, INFO), Message(4, "\n".join(MULTILINE)), Message(None, "stray")],
        )


if __name__ == "__main__":
    unittest.main()
