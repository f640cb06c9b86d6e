"""Workspace transfers through lrzsz, with the client on the same socket."""

import os
import tempfile
import unittest

from simkit import Sim, have_lrzsz

DATA = os.urandom(5000) + bytes(range(32)) * 8     # control bytes included
TEXT = b"line one\r\nline two\r\n\tindented\r\n"


@unittest.skipUnless(have_lrzsz(), "lrzsz is not installed")
class Transfers(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(config={"transfer_timeout": 20},
                       ws={"JSMITH": {"TMP1.BIN": DATA, "README.TXT": TEXT}})
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.addCleanup(self.c.close)
        self.c.login()
        self.c.line("WORK")
        self.c.prompt("WS>")
        self.local = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, self.local)

    def tearDown(self):
        for name in os.listdir(self.local):
            os.remove(os.path.join(self.local, name))

    def put_local(self, name, data):
        with open(os.path.join(self.local, name), "wb") as f:
            f.write(data)

    def test_uploads(self):
        cases = [
            # command, extra CR, question word, answer, sender, data, stored
            ("zup", True, "TEXT", "B", ["sz", "-y"], DATA, DATA),
            ("ybup", True, "text", "N", ["sb", "-y", "-k"], DATA, DATA),
            ("yup", False, "text", "N", ["sx", "-y", "-k"], DATA, None),
            ("yup", False, "text", "Y", ["sx", "-y"], TEXT, TEXT.replace(b"\r\n", b"\n")),
            ("zup", True, "TEXT", "T", ["sz", "-y"], TEXT, TEXT.replace(b"\r\n", b"\n")),
        ]
        c = self.c
        for n, (command, extra_cr, word, answer, sender, data, stored) in enumerate(cases, 1):
            with self.subTest(command=command, answer=answer):
                self.put_local("LOCAL%d.DAT" % n, data)
                name = "TMP%d.UPL" % n
                c.line("%s %s" % (command, name))
                if extra_cr:
                    c.line("")
                c.expect(word + r"[^\r\n]*\? ")
                c.line(answer)
                c.expect(r"Ok[^\r\n]*\r\n")
                rc, err = c.lrzsz(sender + ["LOCAL%d.DAT" % n], self.local)
                self.assertEqual(rc, 0, err)
                size = int(c.expect(r"%s received, size = (\d+) bytes.\r\n" % name).group(1))
                c.prompt("WS>")
                got = self.sim.read("ws", "JSMITH", name)
                self.assertEqual(size, len(got))
                if stored is None:      # XMODEM: the last block is padded with ^Z
                    self.assertEqual(got.rstrip(b"\x1a"), DATA)
                    self.assertEqual(len(got) % 128, 0)
                else:
                    self.assertEqual(got, stored)
        self.assertEqual([r["ok"] for r in self.sim.records("transfers.jsonl")], [True] * 5)
        self.assertFalse(os.listdir(self.sim.path("tmp")))

    def test_downloads(self):
        cases = [
            # command, line end as orvik sends it, receiver, data (XMODEM pads
            # the last block with ^Z)
            ("XD", "\r", ["rx", "-y", "-c", "GOT.BIN"], None),
            ("YD", "\r", ["rx", "-y", "-c", "GOT.BIN"], None),
            ("KD", "\r\r", ["rx", "-y", "GOT.BIN"], None),
            ("ZD", "\r\r", ["rz", "-y"], DATA),
            ("YBD", "\r\r", ["rb", "-y"], DATA),
        ]
        c = self.c
        for command, end, receiver, expected in cases:
            with self.subTest(command=command):
                self.tearDown()
                c.send("%s tmp1.bin%s" % (command, end))
                c.expect(r"Ok, sending TMP1.BIN \(%d bytes\)[^\r\n]*\r\n" % len(DATA))
                rc, err = c.lrzsz(receiver, self.local)
                self.assertEqual(rc, 0, err)
                c.expect(r"Transfer complete.\r\n")
                c.prompt("WS>")
                names = os.listdir(self.local)
                self.assertEqual(len(names), 1, names)
                with open(os.path.join(self.local, names[0]), "rb") as f:
                    got = f.read()
                if expected is None:
                    self.assertEqual(got.rstrip(b"\x1a"), DATA)
                    self.assertEqual(len(got) % 128, 0)
                else:
                    self.assertEqual(got, expected)

    def test_zmodem_download_waits_for_the_receiver(self):
        c = self.c
        c.send("ZD tmp1.bin\r\r")
        c.expect(r"Ok, sending TMP1.BIN[^\r\n]*\r\n")
        # the caller is slow to start its receiver: the host's sender waits
        self.assertEqual(c.settle(0.3), "", "the sender started before the receiver")
        rc, err = c.lrzsz(["rz", "-y"], self.local)
        self.assertEqual(rc, 0, err)
        c.expect(r"Transfer complete.\r\n")
        c.prompt("WS>")
        with open(os.path.join(self.local, "TMP1.BIN"), "rb") as f:
            self.assertEqual(f.read(), DATA)
        self.assertNotIn("skipped", self.sim.log())

    def test_cancelled_upload_stores_nothing(self):
        c = self.c
        c.line("zup TMP9.UPL")
        c.expect(r"TEXT or BINARY \(T/B\)\? $")
        c.line("X")                     # not an answer: asked again
        c.expect(r"\(T/B\)\? $")
        c.line("B")
        c.expect(r"Ok[^\r\n]*\r\n")
        c.send(b"\x18" * 10)            # CAN CAN ...: the sender gives up
        c.expect(r"Upload failed, nothing stored.\r\n", timeout=30)
        c.prompt("WS>")
        self.assertIsNone(self.sim_file("TMP9.UPL"))
        self.assertEqual(self.sim.records("transfers.jsonl")[-1]["ok"], False)

    def test_transfer_abort_fault(self):
        sim = Sim(config={"faults": {"transfer_abort_after": 0.5}},
                  ws={"JSMITH": {"BIG.BIN": os.urandom(200000)}})
        self.addCleanup(sim.stop)
        c = sim.connect()
        c.login()
        c.line("work")
        c.prompt("WS>")
        c.line("XD big.bin")
        c.expect(r"Ok[^\r\n]*\r\n")
        rc, _ = c.lrzsz(["rx", "-y", "-c", "-t", "10", "BIG.BIN"], self.local, timeout=5)
        self.assertNotEqual(rc, 0)
        c.line("/")
        c.expect(r"WS> $")
        record = sim.records("transfers.jsonl")[-1]
        self.assertEqual((record["file"], record["ok"]), ("BIG.BIN", False))
        self.assertIn("timed out", sim.log())

    def test_offer_as_fault_names_the_downloads(self):
        sim = Sim(config={"transfer_timeout": 20, "faults": {"offer_as": ["EMAIL.DAT", "../up"]}},
                  ws={"JSMITH": {"TMP1.BIN": DATA}})
        self.addCleanup(sim.stop)
        c = sim.connect()
        self.addCleanup(c.close)
        c.login()
        c.line("work")
        c.prompt("WS>")
        for offered in ("EMAIL.DAT", "up", "TMP1.BIN"):   # the list runs out: its own name
            with self.subTest(offered=offered):
                self.tearDown()
                c.send("ZD tmp1.bin\r\r")
                c.expect(r"Ok, sending TMP1.BIN[^\r\n]*\r\n")
                rc, err = c.lrzsz(["rz", "-y"], self.local)
                self.assertEqual(rc, 0, err)
                c.expect(r"Transfer complete.\r\n")
                c.prompt("WS>")
                self.assertEqual(os.listdir(self.local), [offered])
                with open(os.path.join(self.local, offered), "rb") as f:
                    self.assertEqual(f.read(), DATA)
                self.assertEqual(sim.records("transfers.jsonl")[-1]["offered"], offered)
        self.assertEqual(sorted(os.listdir(sim.path("ws", "JSMITH"))), ["TMP1.BIN"])

    def sim_file(self, name):
        path = self.sim.path("ws", "JSMITH", name)
        return path if os.path.exists(path) else None

    def test_upload_question_ctrl_z_cancels(self):
        c = self.c
        c.line("yup TMP1.UPL")
        c.expect(r"a text file \(Y/N\)\? $")
        c.send("\x1a")
        c.expect(r"Upload cancelled.\r\nWS> $")


if __name__ == "__main__":
    unittest.main()
