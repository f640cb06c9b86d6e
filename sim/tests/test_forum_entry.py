"""Reaching a SIG's forum: the go lines, the home SIG, the first visit's
name question, nonmembers, and leaving the forum."""

import json
import unittest

from simkit import FORUM, Sim, USERS, forum_sigs

MEMBER = {"name": "John Smith", "high": 0}


def joined(sigs, *sids):
    for sid in sids:
        sigs[sid]["users"] = {"JSMITH": dict(MEMBER)}
    return sigs


class Reaching(unittest.TestCase):
    def setUp(self):
        users = dict(USERS, JSMITH=dict(USERS["JSMITH"], default_sig="TECH"))
        sigs = joined(forum_sigs(member={}), "TECH", "TRAVEL", "BBS")
        sigs["TRAVEL"]["default"] = True
        sigs["TRAVEL"]["users"]["ALICE"] = dict(MEMBER)
        self.sim = Sim(users=users, sigs=sigs)
        self.addCleanup(self.sim.stop)

    def session(self, user="JSMITH", password="secret"):
        c = self.sim.connect()
        self.addCleanup(c.close)
        c.login(user, password)
        return c

    def test_go_lines_at_the_main_prompt(self):
        # The go line as orvik builds it: "code name" at MAIN>, "GO code
        # name" elsewhere (the name cut to three characters, padded), "GO
        # name" for a main-menu SIG, "GO code BB" for a BBS SIG, nothing
        # for the home SIG; then " FORUM" or "FORUM".
        cases = [("COM PC FORUM", "PC Compatibles", 108),
                 ("GO COM PC FORUM", "PC Compatibles", 108),
                 ("GO COM PC  FORUM", "PC Compatibles", 108),
                 ("com pc forum", "PC Compatibles", 108),
                 ("COM Tec FORUM", "Technology", 7),
                 ("GO Tra FORUM", "Travel", 7),
                 ("GO COM BB FORUM", "BBS Operators", 0),
                 ("FORUM", "Technology", 7),
                 (" FORUM", "Technology", 7),
                 ("FO", "Technology", 7)]
        c = self.session()
        for go, name, high in cases:
            with self.subTest(go=go):
                start = len(c.text)
                self.assertEqual(c.forum(go), high)
                self.assertIn("Welcome to the %s Forum." % name, c.since(start))
                c.line("EXIT")
                c.prompt("MAIN>")

    def test_home_sig_from_users_or_the_sig_marked_default(self):
        c = self.session("ALICE", "wonder")         # no default_sig: the marked SIG
        start = len(c.text)
        c.forum("FORUM")
        self.assertIn("Welcome to the Travel Forum.", c.since(start))
        c.line("EXIT")
        c.prompt("MAIN>")
        sigs = self.sim.sig("TRAVEL")
        sigs["default"] = False
        self.sim.write("sigs/TRAVEL.json", json.dumps(sigs))
        c.line("FORUM")
        c.expect("You have no home SIG[^\r\n]*\r\nMAIN> $")

    def test_go_lines_that_reach_nothing(self):
        c = self.session()
        for go in ("COM XYZ FORUM", "GO PC FORUM", "GO COM FORUM", "GO NET PC FORUM",
                   "GO COM PC Compat FORUM"):
            with self.subTest(go=go):
                c.line(go)
                c.expect(r'There is no SIG "[^"]*" on QUORRA\.\r\nMAIN> $')
        c.line("COM PC")                # no FORUM: not a forum line
        c.expect(r"Error parsing command 'COM PC'\r\nMAIN> $")

    def test_from_one_forum_to_another(self):
        c = self.session()
        c.forum("COM PC FORUM")
        start = len(c.text)
        self.assertEqual(c.forum("GO COM Tec FORUM"), 7)
        self.assertIn("Welcome to the Technology Forum.", c.since(start))
        c.line("COM PC FORUM")          # without GO it is no forum command
        c.expect(r"Error parsing command 'COM PC FORUM'\r\nFORUM> $")
        c.line("GO COM XYZ FORUM")      # nothing there: still in Technology
        c.expect(r'There is no SIG "COM XYZ" on QUORRA\.\r\nFORUM> $')
        c.line("HIGH")
        c.expect(r"Your high message number is 0\.\r\nFORUM> $")
        c.line("GO MAIL MAIL")
        c.prompt("MAIL>")
        c.line("EXIT")
        c.prompt("MAIN>")

    def test_leaving_the_forum(self):
        c = self.session()
        for leave in ("EXIT", "ex", "QUIT", "\x1a"):
            with self.subTest(leave=repr(leave)):
                c.forum("COM Tec FORUM")
                c.line("/")
                c.prompt(FORUM)
                if leave == "\x1a":
                    c.send(leave)
                else:
                    c.line(leave)
                c.expect(r"Leaving the Technology Forum\.\r\nMAIN> $")
        c.forum("COM Tec FORUM")
        self.assertTrue(c.logoff())


class FirstVisit(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(sigs=forum_sigs())
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.addCleanup(self.c.close)
        self.c.login()

    def test_name_question_answered_as_orvik_does(self):
        # orvik types "/" right after the go line, then answers the name
        # question with the full name, a CR and "Y" without looking.
        c = self.c
        c.line("COM PC FORUM")
        c.line("/")
        c.expect(r"[^\r\n]*st and last name[^\r\n]*\r\nName: ")
        c.expect("Name: $")             # the "/" asks again
        c.line("John Smith")
        c.line("")
        c.line("Y")
        c.expect(r"Welcome aboard, John Smith\.")
        c.expect(r"m contains messages 101 to 108\r\n")
        c.prompt(FORUM)
        got = self.sim.member("PC")
        self.assertEqual((got["name"], got["interests"], got["high"]), ("John Smith", "", 0))
        self.assertIsNone(self.sim.member("TECH"))
        c.line("EXIT")
        c.prompt("MAIN>")
        start = len(c.text)
        c.forum("COM PC FORUM")          # a member now: no question
        self.assertNotIn("last name", c.since(start))

    def test_declining_joins_nothing(self):
        c = self.c
        for answers in (["Jo Smith", "", "N"], ["\x03"], ["Jo Smith", "x", "maybe", "\x03"]):
            with self.subTest(answers=answers):
                c.line("COM PC FORUM")
                for a in answers:
                    c.send(a if a == "\x03" else a + "\r")
                c.expect(r"You have not joined the PC Compatibles Forum\.\r\nMAIN> $")
        self.assertIsNone(self.sim.member("PC"))

    def test_nonmember_is_refused(self):
        c = self.c
        c.line("COM Ins FORUM")
        c.expect(r"[^\r\n]*nonmember[^\r\n]*\r\nMAIN> $")
        c.send("\x1a")                  # orvik's ^Z after the refusal
        c.prompt("MAIN>")
        self.assertNotIn("JSMITH", self.sim.sig("INNER").get("users", {}))
        # refused from inside another forum: still there, ^Z leaves it
        c.line("COM Tec FORUM")
        c.line("/")
        c.expect("Name: $")
        for a in ("John Smith", "", "Y"):
            c.line(a)
        c.prompt(FORUM)
        c.line("GO COM Ins FORUM")
        c.expect(r"nonmember[^\r\n]*\r\nFORUM> $")
        c.send("\x1a")
        c.expect(r"Leaving the Technology Forum\.\r\nMAIN> $")

    def test_member_of_a_closed_sig_gets_in(self):
        c = self.sim.connect()
        self.addCleanup(c.close)
        c.login("ALICE", "wonder")
        c.line("COM Ins FORUM")
        c.expect("Name: $")
        for a in ("Alice Lee", "", "Y"):
            c.line(a)
        c.prompt(FORUM)
        self.assertEqual(self.sim.member("INNER", "ALICE")["name"], "Alice Lee")


if __name__ == "__main__":
    unittest.main()
