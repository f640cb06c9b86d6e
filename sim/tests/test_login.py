"""Login variants, login failures, host settings and command errors."""

import re
import unittest

from simkit import Sim

NEW_MAIL = {"JSMITH": [{"from": "ALICE", "subj": "one", "text": "a\n"},
                       {"from": "BOB", "subj": "two", "text": "b\n"}]}


class Login(unittest.TestCase):
    def session(self, config=None, **kw):
        sim = Sim(config=config, **kw)
        self.addCleanup(sim.stop)
        c = sim.connect()
        self.addCleanup(c.close)
        return sim, c

    def to_password(self, c, user="JSMITH", password="secret"):
        c.arrive_direct()
        c.line(user)
        c.expect(r"Password: $")
        c.line(password)

    def test_greeting_and_new_mail_announcement(self):
        sim, c = self.session(mail=NEW_MAIL)
        self.to_password(c)
        greeting = c.expect(r"(?s)(.*)MAIN> $").group(1)
        lines = greeting.split("\r\n")
        self.assertNotIn("secret", c.text, "password echoed")
        self.assertTrue(any("llo" in l for l in lines))
        self.assertIn("You have 2 new MAIL messages.", lines)
        self.assertFalse(any("to QUORRA/" in l for l in lines))

    def test_no_announcement_without_new_mail(self):
        sim, c = self.session(mail={"JSMITH": [{"from": "A", "subj": "s", "folder": "MAIL"}]})
        self.to_password(c)
        c.prompt("MAIN>")
        self.assertNotIn("new MAIL mess", c.text)

    def test_press_return_pause_waits_for_cr(self):
        sim, c = self.session(config={"press_return": True})
        self.to_password(c)
        c.expect(r"\r\nPress RETURN to continue $")
        self.assertNotIn("llo", c.settle(0.3))
        c.line("")
        c.expect(r"Hello John Smith")
        c.prompt("MAIN>")

    def test_gateway_greeting_needs_go_quorra(self):
        sim, c = self.session(config={"gateway": True})
        self.to_password(c)
        c.expect(r"Welcome to QUORRA/Gateway.*\r\n")
        c.expect(r"GATEWAY> $")
        c.line("MAIL")
        c.expect(r"Error parsing.*\r\n\r\nGATEWAY> $")
        c.line("GO QUORRA")
        c.expect(r"Hello John Smith")
        c.prompt("MAIN>")

    def test_login_failures(self):
        cases = [
            # config, password typed, text the login watcher looks for, hangs up
            ({}, "wrong", "r authorization failure", False),
            ({"faults": {"reject_password": 1}}, "secret", "r authorization failure", False),
            ({"faults": {"login_failure": "busy"}}, "secret", "HI BUSY", True),
            ({"faults": {"busy": "login"}}, "secret", "HI BUSY", True),
            ({"faults": {"login_failure": "rejecting"}}, "secret", "HI REJECTING", True),
            ({"faults": {"login_failure": "disconnected"}}, "secret", "HI DISCONNECTED", True),
            ({"faults": {"login_failure": "please_log_in"}}, "secret", "ease log in:", True),
        ]
        for cfg, password, text, hangs_up in cases:
            with self.subTest(cfg=cfg, password=password):
                sim = Sim(config=cfg)
                try:
                    c = sim.connect()
                    self.to_password(c, password=password)
                    c.expect(text)
                    if hangs_up:
                        self.assertTrue(c.wait_closed())
                        self.assertNotIn("llo", c.text.split("Password:")[-1])
                    else:
                        c.expect(r"Username: $")
                        # the rejection fault counts: the second try gets in
                        if cfg:
                            c.line("JSMITH")
                            c.expect("Password: $")
                            c.line("secret")
                            c.prompt("MAIN>")
                finally:
                    sim.stop()

    def test_three_failures_hang_up(self):
        sim, c = self.session()
        c.arrive_direct()
        for _ in range(3):
            c.line("JSMITH")
            c.expect("Password: $")
            c.line("nope")
            c.expect("User authorization failure")
        self.assertTrue(c.wait_closed())

    def test_busy_at_connect(self):
        sim, c = self.session(config={"faults": {"busy": "connect"}})
        c.expect(r"BUSY\r\n")
        self.assertTrue(c.wait_closed())

    def test_refuse_closes_at_once(self):
        sim, c = self.session(config={"faults": {"refuse": True}})
        self.assertTrue(c.wait_closed(5))
        self.assertEqual(c.text, "")

    def test_only_cr_ends_a_line(self):
        sim, c = self.session()
        c.login()
        cases = [
            # bytes sent, the lines the host took (NUL and LF are ignored)
            (b"FROB\0NI\nCATE\r", ["FROBNICATE"]),
            (b"ONE\r\nTWO\r", ["ONE", "TWO"]),
            (b"ONE\nTWO\r", ["ONETWO"]),
            (b"Search [*Binary*\0MAIL\r", ["Search [*Binary*MAIL"]),
            (b"/\r\0", []),
        ]
        for data, lines in cases:
            with self.subTest(data=data):
                start = len(c.text)
                c.send(data)
                for text in lines:
                    c.expect(r"Error parsing command '%s'\r\n" % re.escape(text))
                c.prompt("MAIN>")
                self.assertEqual(c.since(start).count("Error parsing"), len(lines))

    def test_host_settings_and_errors(self):
        sim, c = self.session()
        c.login()
        for command in ("/PROMPT 1", "/WIDTH 78", "/LEN 10", "/BUSY", "/", ""):
            c.line(command)
            c.prompt("MAIN>")
        self.assertIn("width 78 len 10 busy True", sim.log())
        c.line("FROBNICATE")
        c.expect(r"Error parsing command 'FROBNICATE'\r\nMAIN> $")
        c.line("/PROMPT 0")
        c.prompt(">")
        self.assertTrue(c.text.endswith("\r\n> "))
        c.line("/PROMPT 1")
        c.prompt("MAIN>")
        c.line("WORK")
        c.prompt("WS>")
        c.line("XD nothing.bin")
        c.expect(r"No such file NOTHING.BIN\r\nWS> $")
        c.send("\x1a")
        c.prompt("MAIN>")
        c.line("go mail mail")
        c.prompt("MAIL>")
        c.line("MOV MAIL")
        c.expect(r"No such message.\r\nMAIL> $")
        c.line("Ext/Noh tmp1.bin")
        c.expect(r"No such message.\r\nMAIL> $")
        c.line("exit")
        c.prompt("MAIN>")
        self.assertTrue(c.logoff())


if __name__ == "__main__":
    unittest.main()
