"""Mail area: sending, the fetch with binary items, clearing the mailbox."""

import os
import tempfile
import unittest

from simkit import Sim, import_mail, have_lrzsz

PICTURE = bytes(range(256)) * 20
ARCHIVE = b"PK\x03\x04" + os.urandom(3000)


class Send(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(ws={"JSMITH": {"FRIENDS.DIS": "ALICE\r\nBOB\r\n",
                                       "NOTE.TXT": "first line\nsecond line\n",
                                       "TMP1.UPL": PICTURE}})
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.addCleanup(self.c.close)
        self.c.login()
        self.c.line("MAIL MAIL")
        self.c.prompt("MAIL>")

    def send_mail(self, command, to, subject, lines, cc=None):
        c = self.c
        c.line(command)
        c.expect(r"To: +$")
        c.line(to)
        if cc is not None:
            c.expect(r"CC: +$")
            c.send("\x12")          # ^R retypes the prompt line
            c.expect(r"CC")
            c.line(cc)
        c.expect(r"Subj: $")
        c.line(subject)
        c.expect(r"quit:\r\n")
        for text in lines:
            c.line(text)
        c.send("\x1a")
        c.expect(r"Message sent to \d+ recipients?\.\r\n")
        c.prompt("MAIL>")
        return self.sim.records("deliveries.jsonl")[-1]

    def test_recipient_forms(self):
        cases = [
            ("send /NOCC", "ALICE", None, ["ALICE"]),
            ("send /NOCC", "alice, bob", None, ["ALICE", "BOB"]),
            ("send /NOCC", "@FRIENDS", None, ["ALICE", "BOB"]),
            ("send /NOCC", "@C:\\ORVIK\\FRIENDS", None, ["ALICE", "BOB"]),
            ("send /NOCC", 'INTERNET"joe@example.com"', None, ['INTERNET"joe@example.com"']),
            ("send /CC", "ALICE", "BOB,JSMITH", ["ALICE", "BOB", "JSMITH"]),
        ]
        for n, (command, to, cc, expected) in enumerate(cases):
            with self.subTest(to=to, cc=cc):
                subject = "case %d" % n
                rec = self.send_mail(command, to, subject, ["Hello,", "", "bye"], cc=cc)
                self.assertEqual(rec["recipients"], expected)
                self.assertEqual(rec["subj"], subject)
                self.assertEqual(rec["text"], "Hello,\n\nbye\n")
                for user in ("ALICE", "BOB", "JSMITH"):
                    got = [m for m in self.sim.mailbox(user) if m["subj"] == subject] \
                        if os.path.exists(self.sim.path("mail", user + ".json")) else []
                    self.assertEqual(len(got), 1 if user in expected else 0, user)
                    if got:
                        self.assertEqual(got[0]["folder"], "NEWMAIL")
                        self.assertEqual(got[0]["from"], "JSMITH")
                        self.assertEqual(got[0]["text"], "Hello,\n\nbye\n")

    def test_unknown_recipients_are_refused(self):
        c = self.c
        for to in ("NOBODY", "ALICE,NOBODY", "@NOLIST"):
            with self.subTest(to=to):
                c.line("send /NOCC")
                c.expect(r"To: +$")
                c.line(to)
                c.expect(r"No such [^\r\n]+\r\nMAIL> $")
        self.assertEqual(self.sim.records("deliveries.jsonl"), [])

    def test_abandoned_sends_deliver_nothing(self):
        c = self.c
        c.line("send /NOCC")            # "/" at the subject prompt
        c.expect(r"To: +$")
        c.line("ALICE")
        c.expect(r"Subj: $")
        c.raw("/\r")                  # the "answers" failure's raw "/" and CR
        c.expect(r"Message not sent.\r\nMAIL> $")
        c.line("send /NOCC")            # ^C in the message text
        c.expect(r"To: +$")
        c.line("ALICE")
        c.expect(r"Subj: $")
        c.line("x")
        c.expect(r"quit:\r\n")
        c.line("some text")
        c.send("\x03")
        c.expect(r"Message cancelled.\r\nMAIL> $")
        self.assertEqual(self.sim.records("deliveries.jsonl"), [])

    def test_send_workspace_file(self):
        c = self.c
        for name, subject in (("note.txt", "a text file"), ("TMP1.UPL", "a picture")):
            c.line("send %s /NOCC" % name)
            c.expect(r"To: +$")
            c.line("ALICE")
            c.expect(r"Subj: $")
            c.line(subject)
            c.expect(r"Message sent to 1 recipient.\r\n")
            c.prompt("MAIL>")
        text, picture = self.sim.records("deliveries.jsonl")
        self.assertEqual((text["file"], text["binary"], text["text"]),
                         ("NOTE.TXT", False, "first line\nsecond line\n"))
        self.assertEqual((picture["file"], picture["binary"]), ("TMP1.UPL", True))
        self.assertEqual(self.sim.read(picture["body_file"]), PICTURE)
        box = {m["subj"]: m for m in self.sim.mailbox("ALICE")}
        self.assertEqual(self.sim.read(box["a picture"]["binary_file"]), PICTURE)
        c.line("send missing.upl /NOCC")
        c.expect(r"No such file MISSING.UPL\r\nMAIL> $")


class Fetch(unittest.TestCase):
    def test_fetch_with_binary_items(self):
        sim = Sim(
            mail={"JSMITH": [
                {"from": "ALICE", "subj": "Lunch", "date": "7-DEC-2026 09:05",
                 "text": "Meet at noon?\n> quoted line\n"},
                {"from": "QUORRA::BOB", "subj": "Pictures", "binary_file": "att/pic.gif",
                 "binary_name": "PIC.GIF"},
                {"from": "IN%\"joe@example.com\"", "to": "JSMITH", "cc": "ALICE",
                 "subj": "From outside", "text": "Hi from the net.\n"},
                {"from": "ALICE", "subj": "Archive", "binary_file": "att/a.zip"},
                {"from": "BOB", "subj": "Old", "folder": "MAIL", "text": "already read\n"},
            ]},
            files={"att/pic.gif": PICTURE, "att/a.zip": ARCHIVE})
        self.addCleanup(sim.stop)
        c = sim.connect()
        self.addCleanup(c.close)
        c.login()
        self.assertIn("You have 4 new MAIL messages.", c.text)
        c.open_mail()
        capture = len(c.text)

        # binary items: each found one is extracted to the workspace and moved
        c.raw("Search [*Binary*\r")
        found = 0
        while True:
            m = c.expect(r"(From:|No more m|No message)")
            if m.group(1) != "From:":
                break
            found += 1
            c.expect(r"\[\*Binary\* file .*\r\n")
            c.prompt("MAIL>")
            c.line("Ext/Noh tmp%d.bin" % found)
            c.prompt("MAIL>")
            c.line("MOV MAIL")
            c.expect(r"moved to folder MAIL")
            c.prompt("MAIL>")
            c.raw("Search\r")
        self.assertEqual(found, 2)
        c.prompt("MAIL>")

        c.line("EXT/ALL TT")
        c.prompt("MAIL>")
        text = c.text[capture:]
        c.line("MOV/ALL MAIL")
        c.expect(r"2 messages moved to folder MAIL")
        c.prompt("MAIL>")
        c.send("\x1a")
        c.prompt("MAIN>")
        c.line("/LEN 0")
        c.prompt("MAIN>")

        msgs = import_mail(text)
        self.assertEqual([(m["from"], m["subj"], m["attachment"]) for m in msgs], [
            ("BOB", "Pictures", True),
            ("ALICE", "Archive", True),
            ("ALICE", "Lunch", False),
            ('IN%"joe@example.com"', "From outside", False)])
        self.assertEqual(msgs[2]["to"], "JSMITH")
        self.assertEqual(msgs[2]["date"], "7-DEC-2026")
        self.assertEqual([l for l in msgs[2]["body"] if l.strip()],
                         ["Meet at noon?", "> quoted line"])
        self.assertRegex(text, r"\r\n#1 7-DEC-2026 09:05 NEW ALICE Lunch\r\n")
        self.assertIn("\r\n\f\r\nFrom: IN%", text)       # page break between messages
        self.assertIn("\r\nCC: ALICE\r\n", text)
        self.assertRegex(text, r"From: ALICE \d{1,2}-[A-Z]{3}-20\d\d \d\d:\d\d\r\n")

        self.assertEqual(sim.read("ws", "JSMITH", "TMP1.BIN"), PICTURE)
        self.assertEqual(sim.read("ws", "JSMITH", "TMP2.BIN"), ARCHIVE)
        self.assertEqual({m["folder"] for m in sim.mailbox("JSMITH")}, {"MAIL"})

        if have_lrzsz():
            c.line("work")
            c.prompt("WS>")
            with tempfile.TemporaryDirectory() as down:
                for n, (command, receiver) in enumerate(
                        [("ZD", ["rz", "-y"]), ("YBD", ["rb", "-y"])], 1):
                    c.send("%s tmp%d.bin\r\r" % (command, n))
                    c.expect(r"Ok, sending TMP%d.BIN .*\r\n" % n)
                    rc, err = c.lrzsz(receiver, down)
                    self.assertEqual(rc, 0, err)
                    c.expect(r"Transfer complete.\r\n")
                    c.prompt("WS>")
                    c.line("/")
                    c.prompt("WS>")
                got = {}
                for name in os.listdir(down):
                    with open(os.path.join(down, name), "rb") as f:
                        got[name.upper()] = f.read()
                self.assertEqual(got, {"TMP1.BIN": PICTURE, "TMP2.BIN": ARCHIVE})
            c.send("\x1a")
            c.prompt("MAIN>")
        self.assertTrue(c.logoff())

    def test_search_without_binary_items(self):
        sim = Sim(mail={"JSMITH": [{"from": "ALICE", "subj": "plain", "text": "x\n"}]})
        self.addCleanup(sim.stop)
        c = sim.connect()
        self.addCleanup(c.close)
        c.login()
        c.line("MAI")
        c.prompt("MAIL>")
        c.raw("Search [*Binary*\r")
        c.expect(r"No messages containing \"\[\*Binary\*\" found.\r\nMAIL> $")
        c.raw("Search\r")
        c.expect(r"No more messages containing")


class Clear(unittest.TestCase):
    def test_mailbox_clearing(self):
        sim = Sim(mail={"JSMITH": [
            {"from": "A", "subj": "old 1", "folder": "MAIL", "text": "1\n"},
            {"from": "A", "subj": "old 2", "folder": "MAIL", "text": "2\n"},
            {"from": "A", "subj": "new", "text": "3\n"}]},
            ws={"JSMITH": {"TMP1.UPL": "u", "TMP2.BIN": "b", "MAIL.OLD": "o", "KEEP.TXT": "k"}})
        self.addCleanup(sim.stop)
        c = sim.connect()
        self.addCleanup(c.close)
        c.login()
        c.line("go mail mail")
        c.prompt("MAIL>")
        for command, reply in (("select mail", "2 messages selected in folder MAIL"),
                               ("dele/all", "2 messages deleted"),
                               ("compress", "compressed")):
            c.line(command)
            c.expect(reply)
            c.prompt("MAIL>")
        c.line("exit")
        c.prompt("MAIN>")
        c.line("work")
        c.prompt("WS>")
        for command in ("PURGE", "UNPRO *.*", "DELETE MAIL.OLD;*/noc",
                        "DELETE TMP*.UPL;*/noc", "DELETE TMP*.BIN;*/noc",
                        "dele tmp*.upl;*/noc"):
            c.line(command)
            c.prompt("WS>")
        self.assertIn("No such file TMP*.UPL", c.text.split("dele tmp")[-1])
        self.assertEqual(os.listdir(sim.path("ws", "JSMITH")), ["KEEP.TXT"])
        self.assertEqual([m["subj"] for m in sim.mailbox("JSMITH")], ["new"])


if __name__ == "__main__":
    unittest.main()
