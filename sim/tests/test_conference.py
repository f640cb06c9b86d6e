"""The conference: the ways in, the echo and width settings, groups, the
slash commands, the scripted participants and what the state records."""

import json
import time
import unittest

from simkit import Sim, forum_sigs

CONF = "CONFERENCE>"

PEOPLE = {
    "groups": [{"number": 1, "name": "Lobby"},
               {"number": 2, "name": "Back Room", "private": True},
               {"number": 3, "name": "PC Talk", "area": "PC"}],
    "people": [{"id": "ALICE", "nick": "Alice", "group": 1, "profile": "Chess and modems"},
               {"id": "BOB", "nick": "Bobby", "group": 0},
               {"id": "CAROL", "nick": "Carol", "idle": True}],
}


class Conference(unittest.TestCase):
    def start(self, script=(), sigs=None):
        conf = dict(PEOPLE, script=list(script))
        self.sim = Sim(sigs=sigs or {}, files={"conference.json": json.dumps(conf)})
        self.addCleanup(self.sim.stop)
        c = self.sim.connect()
        self.addCleanup(c.close)
        c.login()
        return c

    def enter(self, c, line="CONF"):
        start = len(c.text)
        c.line(line)
        c.prompt(CONF)
        return c.since(start)

    def command(self, c, line):
        start = len(c.text)
        c.line(line)
        c.prompt(CONF)
        return c.since(start)

    def records(self, kind=None):
        return [r for r in self.sim.records("conference.jsonl") if kind is None or r["kind"] == kind]

    def test_ways_in_and_out(self):
        c = self.start(sigs=forum_sigs(member={}))
        for line, welcome, area in [("CONF", "Welcome to the QUORRA Conference.", "MAIN"),
                                    ("GO CONF", "Welcome to the QUORRA Conference.", "MAIN"),
                                    ("COM PC CONF", "Welcome to the PC Compatibles Conference.", "PC"),
                                    ("GO COM PC CONF", "Welcome to the PC Compatibles Conference.", "PC")]:
            with self.subTest(line=line):
                self.assertIn(welcome, self.enter(c, line))
                c.send("\x1a")
                c.expect("Leaving the conference.")
                c.prompt("MAIN>")
                self.assertEqual(self.records("enter")[-1]["area"], area)
        # A SIG that does not exist: nothing entered.
        start = len(c.text)
        c.line("COM XY CONF")
        c.prompt("MAIN>")
        self.assertIn('There is no SIG "COM XY"', c.since(start))
        # From a forum, GO CONF; leaving comes back to MAIN>.
        c.forum("COM PC FORUM")
        self.enter(c, "GO CONF")
        c.send("\x1a")
        c.prompt("MAIN>")
        self.assertEqual(len(self.records("leave")), 5)

    def test_echo_width_and_the_prompt_as_a_session_meets_them(self):
        c = self.start()
        self.enter(c)
        c.line("/NOEC")
        c.prompt(CONF)
        start = len(c.text)
        c.line("/WID 75")
        c.prompt(CONF)
        self.assertNotIn("/WID", c.since(start))       # no echo
        self.assertIn("width 75", self.sim.log())
        self.assertIn("echo False", self.sim.log())
        c.send("\x1a")
        c.prompt("MAIN>")
        c.line("/ECHO")                                 # echo back on, at any prompt
        c.prompt("MAIN>")
        start = len(c.text)
        c.line("/")
        c.prompt("MAIN>")
        self.assertIn("/\r\n", c.since(start))

    def test_groups_talk_and_commands(self):
        c = self.start()
        self.enter(c)
        c.line("/NOEC")
        c.prompt(CONF)
        self.assertIn("not in a group", self.command(c, "Hello?"))
        who = self.command(c, "/WHO")
        self.assertIn("Group 1 (Lobby):", who)
        self.assertRegex(who, r"Alice +ALICE")
        self.assertNotIn("Carol", who)
        self.assertIn("There is no group 9.", self.command(c, "/JOIN 9"))
        self.assertIn("Group 2 (Back Room) is private.", self.command(c, "/JOIN 2"))
        self.assertIn("You are now in group 1 (Lobby).", self.command(c, "/JOIN 1"))
        self.assertIn("(JSMITH) Hello all", self.command(c, "Hello all"))
        self.assertIn("Message sent to Alice.", self.command(c, "/SEND alice see you at noon"))
        self.assertIn("Paging Bobby.", self.command(c, "/PAGE Bobby"))
        self.assertIn("There is no DAVE in the conference.", self.command(c, "/PAGE DAVE"))
        self.assertIn("There is no CAROL in the conference.", self.command(c, "/SEND CAROL hi"))
        self.assertIn("You are now known as Johnny.", self.command(c, "/NAME Johnny"))
        self.assertIn("The name Alice is taken.", self.command(c, "/NAME Alice"))
        self.assertIn("(Johnny) Now with a name", self.command(c, "Now with a name"))
        available = self.command(c, "/WHO A")
        self.assertIn("Available to talk:", available)
        self.assertNotIn("Carol", available)
        self.assertRegex(self.command(c, "/WHO I"), r"Carol +CAROL")
        self.assertIn("Back Room", self.command(c, "/WHO P"))
        public = self.command(c, "/WHO N")
        self.assertIn("Lobby", public)
        self.assertNotIn("PC Talk", public)            # another area's group
        self.assertIn("Alice is ALICE.", self.command(c, "/RNAME Alice"))
        self.assertIn("ALICE (Alice): Chess and modems", self.command(c, "/WHOIS alice"))
        self.assertIn("Group 1 is now private.", self.command(c, "/GPRIV"))
        self.assertIn("Group 1 is now public.", self.command(c, "/NOGPRIV"))
        self.assertIn("Group 1 is now called Parlour.", self.command(c, "/GNAME Parlour"))
        self.assertIn("You have 0 new MAIL messages.", self.command(c, "/MAIL"))
        self.assertIn("Conference commands:", self.command(c, "/HELP"))
        self.assertIn("Unknown conference command /DANCE", self.command(c, "/DANCE"))
        self.assertIn("Group 4 (Chess Club) is new", self.command(c, "/JOIN Chess Club"))
        self.assertIn("(Johnny) Anyone?", self.command(c, "Anyone?"))

        said = [(r["nick"], r["group"], r["text"]) for r in self.records("say")]
        self.assertEqual(said, [("JSMITH", 1, "Hello all"), ("Johnny", 1, "Now with a name"),
                                ("Johnny", 4, "Anyone?")])
        self.assertEqual([(r["to"], r["text"]) for r in self.records("send")], [("ALICE", "see you at noon")])
        self.assertEqual([r["to"] for r in self.records("page")], ["BOB"])
        self.assertEqual([r["text"] for r in self.records("name")], ["Johnny"])
        self.assertIn("/GPRIV", [r["text"] for r in self.records("command")])

    def test_scripted_participants(self):
        script = [
            {"on": "enter", "who": "BOB", "send": "psst, over here"},
            {"on": "join", "group": 1, "who": "ALICE", "say": "Hi John"},
            {"on": "join", "who": "BOB", "join": True},
            {"on": "said", "text": "lunch", "who": "BOB", "say": "Lunch sounds good"},
            {"on": "said", "text": "lunch", "who": "ALICE", "page": True, "delay": 0.5},
            {"on": "sent", "to": "ALICE", "who": "ALICE", "send": "got it"},
            {"on": "who", "who": "ALICE", "leave": True},
        ]
        c = self.start(script)
        self.assertIn("*Bobby* psst, over here", self.enter(c))
        joined = self.command(c, "/JOIN 1")
        self.assertIn("(Alice) Hi John", joined)
        self.assertIn("*** Bobby has joined the group.", joined)
        self.assertNotIn("Hi John", self.command(c, "/JOIN 1"))    # each event once
        said = self.command(c, "Anyone for lunch?")
        self.assertIn("(Bobby) Lunch sounds good", said)
        self.assertNotIn("paging", said)
        c.expect(r"\a\*\*\* Alice \(ALICE\) is paging you from group 1 \(Lobby\)\.", timeout=5)
        self.assertIn("*Alice* got it", self.command(c, "/SEND Alice ok"))
        self.assertIn("*** Alice has left the group.", self.command(c, "/WHO"))
        self.assertNotIn("Alice", self.command(c, "/WHO").split("Group 1")[1])


if __name__ == "__main__":
    unittest.main()
