"""Posting to a forum (add and REPLY, as orvik's forum task types them) and
the topic selection (SET, CLEAR, SHOW, EXIT with its "made a change"
question)."""

import unittest

from simkit import FORUM, SET_FORUM, Sim, forum_sigs, import_forum, import_topics

TEXT = ["First line,", "", "\tindented after a blank line.", "Last line."]


class Posting(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(sigs=forum_sigs(member={}))
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.addCleanup(self.c.close)
        self.c.login()
        self.c.forum("COM PC FORUM")

    def read_as(self, user, password, command):
        """What another member's session reads; returns the import of it."""
        c = self.sim.connect()
        self.addCleanup(c.close)
        c.login(user, password)
        c.line("COM PC FORUM")
        c.expect("Name: $")
        for a in ("Someone Else", "", "Y"):
            c.line(a)
        c.prompt(FORUM)
        start = c.text.rindex("FORUM> ")
        c.line(command)
        c.prompt(FORUM)
        return import_forum(c.since(start))

    def test_message_and_reply(self):
        c = self.c
        self.assertEqual(c.post("add", "ALL", TEXT, subj="Printer drivers", topic="Hardware"),
                         "Message 109 added to the PC Compatibles Forum.")
        self.assertEqual(c.post("REPLY 104", "ALICE", ["Thanks, noted."]),
                         "Message 110 added, a reply to message 104.")
        posts = self.sim.records("forum_posts.jsonl")
        self.assertEqual([(p["seq"], p["sig"], p["number"], p["from"], p["to"], p["subj"],
                           p["topic"], p["reply_to"], p["text"]) for p in posts],
                         [(1, "PC", 109, "JSMITH", "ALL", "Printer drivers", "Hardware", 0,
                           "First line,\n\n\tindented after a blank line.\nLast line.\n"),
                          (2, "PC", 110, "JSMITH", "ALICE", "RE: Editors", "Software", 104,
                           "Thanks, noted.\n")])
        stored = self.sim.sig("PC")["messages"][-2:]
        self.assertEqual([(m["number"], m["reply_to"], m["text"]) for m in stored],
                         [(109, 0, posts[0]["text"]), (110, 104, posts[1]["text"])])
        got = self.read_as("ALICE", "wonder", "READ NS 109")
        self.assertEqual([(m["number"], m["topic"], m["subj"], m["from"], m["to"], m["body"])
                          for m in got],
                         [(109, "Hardware", "Printer drivers", "JSMITH", "ALL", TEXT),
                          (110, "Software", "RE: Editors (Re: Msg 104)", "JSMITH", "ALICE",
                           ["Thanks, noted."])])
        # the poster's own high number did not move
        self.assertEqual(self.sim.member("PC")["high"], 102)

    def test_answers_the_host_fills_in(self):
        c = self.c
        cases = [  # first line, To, Subj, Topic -> to, topic
            (("add", "", "No recipient", "sof"), ("ALL", "Software")),
            (("add", "bob", "Lower case", "SALE WANTED"), ("BOB", "Sale Wanted")),
            (("add", "ALL", "Default topic", ""), ("ALL", "General")),
            (("REPLY 107", "", None, None), ("BOB", "Sale Wanted")),
        ]
        for (first, to, subj, topic), want in cases:
            with self.subTest(first=first, to=to, topic=topic):
                c.post(first, to, ["x"], subj=subj, topic=topic)
                p = self.sim.records("forum_posts.jsonl")[-1]
                self.assertEqual((p["to"], p["topic"]), want)

    def test_wrong_answers_are_asked_again(self):
        c = self.c
        c.line("add")
        c.expect("To: $")
        c.line("John Smith")
        c.expect(r"one member ID, or to ALL\.\r\nTo: $")
        c.line("ALL")
        c.expect("Subj: $")
        c.line("")
        c.expect(r"A subject is required\.\r\nSubj: $")
        c.line("Topics")
        c.expect("Topic: $")
        c.line("Games")
        c.expect(r'Unknown topic "Games"\.  Topics: General, Hardware, Software, '
                 r'Sale Wanted\.\r\nTopic: $')
        c.line("gen")
        c.expect(r"message[^\r\n]*\r\n")
        c.line("body")
        c.send("no line end\x1a")       # the last line ends at the ^Z
        c.expect(r"Message 109 added")
        p = self.sim.records("forum_posts.jsonl")[-1]
        self.assertEqual((p["topic"], p["text"]), ("General", "body\nno line end\n"))

    def test_abandoned_posts_store_nothing(self):
        c = self.c
        cases = [("add", ["/"]),
                 ("add", ["\x03"]),
                 ("add", ["ALL", "/"]),
                 ("add", ["ALL", "Subject", "/"]),
                 ("add", ["ALL", "Subject", "Games", "Toys", "Gadgets"]),
                 ("add", ["ALL", "Subject", "General", "some text", "\x03"]),
                 ("REPLY 104", ["\x03"]),
                 ("REPLY 104", ["ALICE", "half a reply", "\x03"])]
        for first, answers in cases:
            with self.subTest(first=first, answers=answers):
                c.line(first)           # the answers typed ahead, as a line sends them
                c.send("".join(a if a == "\x03" else a + "\r" for a in answers))
                c.expect(r"Message (not posted|cancelled)\.\r\nFORUM> $")
        for command, reply in (("REPLY 999", "Message 999 not found."),
                               ("REPLY", "No current message"),
                               ("REPLY x", "Error parsing command")):
            with self.subTest(command=command):
                c.line(command)
                c.expect(reply + r"[^\r\n]*\r\nFORUM> $")
        self.assertEqual(self.sim.records("forum_posts.jsonl"), [])
        self.assertEqual(len(self.sim.sig("PC")["messages"]), 8)

    def test_reply_alone_answers_the_message_last_read(self):
        c = self.c
        c.line("READ NS 105-106")
        c.prompt(FORUM)
        c.post("REPLY", "", ["Me too."])
        p = self.sim.records("forum_posts.jsonl")[-1]
        self.assertEqual((p["reply_to"], p["to"], p["subj"]), (106, "ALICE", "RE: Welcome"))


class Topics(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(sigs=forum_sigs(member={"cleared": ["Software"]}))
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.addCleanup(self.c.close)
        self.c.login()
        self.c.forum("COM PC FORUM")

    def answers(self, prompt, reply):
        self.c.expect(prompt + r" $")
        self.c.line(reply)

    def test_topic_list_fetch(self):
        # orvik's topic-list fetch: the capture starts at a "/" and ends
        # after "ex"; the "made a change" question that SET * causes is
        # answered N, and FO takes it back to the forum.
        c = self.c
        start = len(c.text)
        c.line("/")
        for command in ("set *", "/WID 30", "show", "/WID 78", "ex"):
            self.answers("FORUM>", command)
        capture = c.since(start)
        c.expect(r"[^\r\n]*made a change[^\r\n]*\r\n")
        c.line("N")
        c.expect(r"left as it was\.\r\nFORUM> $")
        c.line("FO")
        c.expect(r"m contains messages 101 to 108\r\n")
        c.prompt(FORUM)
        self.assertEqual(import_topics(capture),
                         ["General", "Hardware", "Software", "Sale Wanted"])
        self.assertEqual(self.sim.member("PC")["cleared"], ["Software"])

    def test_topic_defaults_send(self):
        c = self.c
        c.line("/")
        for command in ("SET *", "CLEAR Har", "CLEAR Sal", "EXIT"):
            self.answers("FORUM>", command)
        c.expect(r"made a change[^\r\n]*\r\n")
        c.line("Y")
        c.expect(r"Topic selection saved\.\r\nFORUM> $")
        c.line("FO")
        c.prompt(FORUM)
        self.assertEqual(self.sim.member("PC")["cleared"], ["Hardware", "Sale Wanted"])
        start = c.text.rindex("FORUM> ")
        c.line("READ NEW NS")
        c.prompt(FORUM)
        self.assertEqual([m["number"] for m in import_forum(c.since(start))],
                         [103, 104, 106, 108])

    def test_exit_asks_only_after_a_change(self):
        c = self.c
        cases = [(["SET Sof", "EXIT"], True),           # Software back on
                 (["CLEAR Sof", "EXIT"], False),        # cleared already
                 (["SET *", "CLEAR Software", "EXIT"], False),
                 (["CLEAR *", "SET *", "CLEAR Sof", "\x1a"], False),
                 (["CLEAR Gen", "QUIT"], False)]        # QUIT drops the change
        for commands, asked in cases:
            with self.subTest(commands=commands):
                start = len(c.text)
                c.line("SET")
                for command in commands:
                    c.expect(r"SET-FORUM> $")
                    c.send(command if command == "\x1a" else command + "\r")
                if asked:
                    c.expect(r"Save it \(Y/N\)\? $")
                    c.line("N")
                c.prompt(FORUM)
                self.assertEqual("made a change" in c.since(start), asked)
                self.assertEqual(self.sim.member("PC")["cleared"], ["Software"])

    def test_show_fills_the_width(self):
        c = self.c
        c.line("SET *")
        c.prompt(SET_FORUM)
        start = len(c.text)
        c.line("show")
        c.prompt(SET_FORUM)
        rows = c.since(start).split("\r\n")[2:-1]
        self.assertEqual(rows, ["General             Hardware            Software"
                                "            Sale Wanted"])    # 80 columns: four a line
        for command, reply in (("CLEAR Games", 'Unknown topic "Games".'),
                               ("CLEAR", "Error parsing command"),
                               ("TOPICS", "Error parsing command")):
            c.line(command)
            c.expect(reply + r"[^\r\n]*\r\nSET-FORUM> $")
        c.line("CLEAR *")
        c.prompt(SET_FORUM)
        c.line("SHOW")
        c.expect(r"No topic is selected\.\r\nSET-FORUM> $")


if __name__ == "__main__":
    unittest.main()
