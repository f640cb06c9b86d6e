"""One automated session in the order orvik runs its tasks, ZMODEM throughout:
login, mail fetch with a binary item and its download, a list file upload,
mail with CC to a list, a file mail, Internet mail, logoff."""

import os
import re
import tempfile
import time
import unittest

from simkit import Sim, have_lrzsz, import_mail

PHOTO = bytes(range(256)) * 12 + b"\x11\x13\x18\xff" * 50
ATTACHED = os.urandom(2048)


@unittest.skipUnless(have_lrzsz(), "lrzsz is not installed")
class AutomatedSession(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(
            mail={"JSMITH": [
                {"from": "ALICE", "subj": "Agenda", "text": "Item one\nItem two\n"},
                {"from": "BOB", "subj": "Drawing", "binary_file": "att/d.bin"}]},
            files={"att/d.bin": ATTACHED})
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.local = tempfile.mkdtemp()
        with open(os.path.join(self.local, "FRIENDS.DIS"), "wb") as f:
            f.write(b"ALICE\r\nBOB\r\n")
        with open(os.path.join(self.local, "PHOTO.GIF"), "wb") as f:
            f.write(PHOTO)

    def tearDown(self):
        for name in os.listdir(self.local):
            os.remove(os.path.join(self.local, name))
        os.rmdir(self.local)

    def answers(self, prompt, reply):
        self.c.expect(re.escape(prompt))
        self.c.line(reply)

    def upload(self, command, name, local, text):
        c = self.c
        self.answers("WS>", "%s %s" % (command, name))
        c.line("")                      # the extra CR of protocols 4 and 5
        self.answers("TEXT", "T" if text else "B")
        c.expect(r"Ok[^\r\n]*\r\n")
        rc, err = c.lrzsz(["sz", "-y", local], self.local)
        self.assertEqual(rc, 0, err)
        c.expect(r"=[^\r\n]*\r\n")       # waitfor =
        c.line("/")

    def test_whole_session(self):
        c = self.c
        # arrival and login
        c.line("")
        time.sleep(0.1)
        c.line("")
        self.answers("rname:", "JSMITH")
        self.answers("word:", "secret")
        c.prompt("MAIN>")
        self.assertIn("new MAIL mess", c.text)

        # settings, then the mail fetch
        c.open_mail()
        capture = len(c.text)
        c.raw("Search [*Binary*\r")
        c.expect("From:")
        self.answers("MAIL>", "Ext/Noh tmp1.bin")
        self.answers("MAIL>", "MOV MAIL")
        c.prompt("MAIL>")
        c.raw("Search\r")
        c.expect("No more m")
        c.prompt("MAIL>")
        c.line("EXT/ALL TT")
        c.prompt("MAIL>")
        captured = import_mail(c.text[capture:])
        c.line("MOV/ALL MAIL")
        c.prompt("MAIL>")
        c.send("\x1a")
        c.prompt("MAIN>")
        c.line("/LEN 0")
        c.prompt("MAIN>")
        c.line("work")
        c.prompt("WS>")
        c.send("ZD tmp1.bin\r\r")
        c.expect(r"Ok[^\r\n]*\r\n")
        rc, err = c.lrzsz(["rz", "-y"], self.local)
        self.assertEqual(rc, 0, err)
        c.expect(r"Transfer complete.\r\n")
        c.line("/")
        c.expect(r"/\r\nWS> $")
        c.send("\x1a")

        # distribution list file
        c.line("WORK")                 # sent blind from MAIN>
        c.prompt("WS>")
        c.line("/")
        self.upload("zup", "FRIENDS.DIS", "FRIENDS.DIS", text=True)
        self.answers(">", "PURGE")
        self.answers(">", "Exit")
        c.prompt("MAIN>")
        c.line("/")

        # queued mail: a CC item to the list, then a file item
        c.line("MAIL")
        self.answers("MAIL>", "send /CC")
        self.answers("To:", "@FRIENDS")
        c.send("\x12")
        c.expect("CC")
        c.line("JSMITH")
        self.answers("Subj", "Party")
        c.expect(r"quit:\r\n")
        for text in ("Saturday at eight.", "Bring snacks."):
            c.line(text)
        c.send("\x1a")
        self.answers("MAIL>", "Exit")
        c.prompt("MAIN>")
        c.line("/")
        self.answers(">", "work")
        self.answers("WS>", "dele tmp*.upl;*/noc")
        self.upload("zup", "TMP1.UPL", "PHOTO.GIF", text=False)
        self.answers("WS>", "ex")
        self.answers(">", "mail")
        self.answers("MAIL>", "send TMP1.UPL /NOCC")
        self.answers("To:", "ALICE")
        self.answers("Subj", "Photo")
        self.answers("MAIL>", "Exit")
        c.prompt("MAIN>")
        c.line("/")

        # Internet mail
        c.line("MAIL")
        c.prompt("MAIL>")
        c.line("/")
        self.answers("MAIL>", "send /NOCC")
        self.answers("To:", 'INTERNET"joe@example.com"')
        self.answers("Subj", "Internet Mail")
        c.expect(r"quit:\r\n")
        c.send("Hello Joe.\r")
        c.send("\x1a")
        self.answers("MAIL>", "Exit")
        c.prompt("MAIN>")

        # logoff
        c.line("Bye")
        c.expect(r"\S+ off at [^\r\n]*\r\nSession Time: \d+ min\r\n")
        self.assertTrue(c.wait_closed())

        # what the session left behind
        self.assertEqual([(m["from"], m["subj"], m["attachment"]) for m in captured],
                         [("BOB", "Drawing", True), ("ALICE", "Agenda", False)])
        downloaded = [n for n in os.listdir(self.local) if n.upper() == "TMP1.BIN"]
        self.assertEqual(len(downloaded), 1)
        with open(os.path.join(self.local, downloaded[0]), "rb") as f:
            self.assertEqual(f.read(), ATTACHED)
        party, photo, internet = self.sim.records("deliveries.jsonl")
        self.assertEqual(party["recipients"], ["ALICE", "BOB", "JSMITH"])
        self.assertEqual(party["text"], "Saturday at eight.\nBring snacks.\n")
        self.assertEqual((photo["recipients"], photo["binary"]), (["ALICE"], True))
        self.assertEqual(self.sim.read(photo["body_file"]), PHOTO)
        self.assertEqual(internet["recipients"], ['INTERNET"joe@example.com"'])
        self.assertEqual(internet["text"], "Hello Joe.\n")
        self.assertEqual([m["subj"] for m in self.sim.mailbox("ALICE")], ["Party", "Photo"])
        self.assertEqual(sorted(os.listdir(self.sim.path("ws", "JSMITH"))),
                         ["FRIENDS.DIS", "TMP1.BIN", "TMP1.UPL"])
        self.assertEqual(self.sim.read("ws", "JSMITH", "FRIENDS.DIS"), b"ALICE\nBOB\n")
        box = self.sim.mailbox("JSMITH")
        self.assertEqual([(m["subj"], m["folder"]) for m in box],
                         [("Agenda", "MAIL"), ("Drawing", "MAIL"), ("Party", "NEWMAIL")])


if __name__ == "__main__":
    unittest.main()
