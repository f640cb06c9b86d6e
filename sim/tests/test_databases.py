"""The SIG databases: listings, downloads at ACTION>, the SUBMIT form."""

import os
import tempfile
import unittest

from simkit import FORUM, Sim, forum_sigs, have_lrzsz

TOOLS = os.urandom(3000) + bytes(range(32)) * 4
FONTS = [b"font %d\n" % i * (40 * i) for i in range(1, 4)]


def database_sigs():
    sigs = forum_sigs(member={})
    sigs["PC"]["entries"] = [
        {"topic": "Hardware", "title": "Disk Tools", "file": "DSKTOOLS.ZIP",
         "data_file": "files/tools", "date": "12-DEC-2026 09:05", "uploader": "ALICE",
         "description": "Tools for disks.\n", "keywords": "disk tools"},
        {"topic": "Hardware", "title": "Font Pack", "type": "Data", "date": "14-DEC-2026 10:00",
         "members": [{"file": "FONT%d.FNT" % i, "data_file": "files/font%d" % i} for i in (1, 2, 3)],
         "description": "Three fonts.\nFor printers.\n"},
        {"topic": "Software", "title": "Editor", "file": "ED.EXE", "data_file": "files/tools",
         "date": "1-DEC-2026 08:00"},
    ]
    return sigs


def files():
    out = {"files/tools": TOOLS}
    out.update({"files/font%d" % i: FONTS[i - 1] for i in (1, 2, 3)})
    return out


class Databases(unittest.TestCase):
    def start(self, config=None):
        self.sim = Sim(config=config, sigs=database_sigs(), files=files())
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.c.login()
        self.local = tempfile.mkdtemp()
        self.addCleanup(lambda: [os.remove(os.path.join(self.local, n)) for n in os.listdir(self.local)]
                        and None or os.rmdir(self.local))

    def into(self, topic):
        c = self.c
        c.forum("COM PC FORUM")
        c.line("EXIT")
        c.prompt("MAIN>")
        c.line("DA " + topic)
        c.prompt("DBASES:%s>" % topic.upper())

    def test_listings_newest_first(self):
        self.start()
        c = self.c
        c.line("DA Hardware")
        c.expect("Enter a SIG first")
        self.into("Hardware")
        start = len(c.text)
        c.line("DIR FULL NS")
        c.prompt("DBASES:HARDWARE>")
        listing = c.since(start)
        self.assertLess(listing.find("Name: Font Pack"), listing.find("Name: Disk Tools"))
        self.assertIn("Date: 14-DEC-2026 10:00  By: SYSOP\r\nContents: 3 files\r\n"
                      "1 FONT1.FNT 280\r\n2 FONT2.FNT 560\r\n3 FONT3.FNT 840\r\n", listing)
        self.assertIn("Type: Program  File: DSKTOOLS.ZIP\r\nDate: 12-DEC-2026 09:05  By: ALICE\r\n"
                      "Size: %d\r\nKeywords: disk tools\r\n\r\nTools for disks.\r\n-*-\r\n" % len(TOOLS),
                      listing)
        self.assertEqual(listing.count("-*-"), 2)
        self.assertNotIn("Editor", listing)
        # R goes from the newest entry down, one ACTION> after each.
        start = len(c.text)
        c.line("R")
        c.prompt("ACTION>")
        self.assertIn("Name: Font Pack", c.since(start))
        c.line("n")
        c.prompt("ACTION>")
        c.line("n")
        c.expect("End of the Hardware entries.")
        c.prompt("DBASES:HARDWARE>")
        c.line("SET Sof")
        c.prompt("DBASES:SOFTWARE>")
        c.line("READ Nothing Here")
        c.expect('No entry "Nothing Here" in topic Software.')
        c.line("EXIT")
        c.prompt("MAIN>")

    @unittest.skipUnless(have_lrzsz(), "lrzsz is not installed")
    def test_downloads_by_member_and_protocol(self):
        self.start()
        c = self.c
        self.into("Hardware")
        c.line("READ font pack")
        c.prompt("ACTION>")
        c.line("Z 2")
        c.expect(r"Ok, sending FONT2.FNT \(560 bytes\) by ZMODEM.\r\n")
        rc, err = c.lrzsz(["rz", "-y"], self.local)
        self.assertEqual(rc, 0, err)
        c.prompt("ACTION>")
        c.line("XM 4")
        c.expect("Entry 2 has no file 4.")
        c.line("EXIT")
        c.prompt("DBASES:HARDWARE>")
        c.line("READ Disk Tools")
        c.prompt("ACTION>")
        c.line("XM 1")
        c.expect(r"by XMODEM.\r\n")
        rc, err = c.lrzsz(["rx", "-y", "-c", "T.BIN"], self.local)
        self.assertEqual(rc, 0, err)
        c.prompt("ACTION>")
        with open(os.path.join(self.local, "FONT2.FNT"), "rb") as f:
            self.assertEqual(f.read(), FONTS[1])
        with open(os.path.join(self.local, "T.BIN"), "rb") as f:
            self.assertEqual(f.read().rstrip(b"\x1a"), TOOLS.rstrip(b"\x1a"))
        got = [(r["entry"], r["member"], r["file"], r["protocol"], r["ok"])
               for r in self.sim.records("db_downloads.jsonl")]
        self.assertEqual(got, [(2, 2, "FONT2.FNT", "ZMODEM", True), (1, 1, "DSKTOOLS.ZIP", "XMODEM", True)])

    def submit_form(self, protocol):
        c = self.c
        c.line("sub des")
        c.expect("complete form")
        c.line("no")
        c.prompt("SUBMIT>")
        c.line("des")
        c.expect("Help")
        c.line("")
        c.expect("CTRL/Z:")
        c.line("A mouse driver.")
        c.line("Second line.")
        c.send("\x1a")
        c.prompt("SUBMIT>")
        for line in ("Top Software", "file Program"):
            c.line(line)
            c.prompt("SUBMIT>")
        c.line("key")
        c.expect("Keyword: $")
        c.line("other")
        c.expect("CTRL/Z:")
        c.line("mouse driver")
        c.send("\x1a")
        c.prompt("SUBMIT>")
        c.line("name Mouse Driver")
        c.prompt("SUBMIT>")
        c.line("cho " + protocol)
        c.prompt("SUBMIT>")
        c.line("upl")

    @unittest.skipUnless(have_lrzsz(), "lrzsz is not installed")
    def test_submit_files_a_new_entry(self):
        self.start()
        c = self.c
        with open(os.path.join(self.local, "MOUSE.COM"), "wb") as f:
            f.write(TOOLS)
        self.into("Hardware")
        self.submit_form("Z")
        c.expect(r"Begin the upload now \(Y/N\)\? ")
        c.line("y")
        c.line("")
        c.expect(r"TEXT or BINARY \(T/B\)\? ")
        c.line("B")
        c.expect(r"Ok[^\r\n]*\r\n")
        rc, err = c.lrzsz(["sz", "-y", "MOUSE.COM"], self.local)
        self.assertEqual(rc, 0, err)
        c.expect("File it under which name")
        c.line("MOUSE.COM")
        c.expect("MOUSE.COM is entry 4 of topic Software.")
        c.prompt("SUBMIT>")
        [up] = self.sim.records("db_uploads.jsonl")
        self.assertEqual((up["topic"], up["title"], up["file"], up["bytes"], up["description"],
                          up["keywords"], up["protocol"]),
                         ("Software", "Mouse Driver", "MOUSE.COM", len(TOOLS),
                          "A mouse driver.\nSecond line.\n", "mouse driver", "ZMODEM"))
        self.assertEqual(self.sim.read(up["data_file"]), TOOLS)
        c.line("EX")
        c.prompt("DBASES:HARDWARE>")
        c.line("SET Software")
        c.prompt("DBASES:SOFTWARE>")
        start = len(c.text)
        c.line("DIR FULL NS")
        c.prompt("DBASES:SOFTWARE>")
        self.assertIn("Name: Mouse Driver\r\nType: Program  File: MOUSE.COM\r\n", c.since(start))
        self.assertLess(c.since(start).find("Mouse Driver"), c.since(start).find("Name: Editor"))

    def test_withheld_question_clears_the_form(self):
        self.start(config={"submit_timeout": 1, "faults": {"withhold_prompt": "filename:1"}})
        c = self.c
        self.into("Hardware")
        self.submit_form("XM")
        c.expect("No answer: the submission form is cleared.", timeout=5)
        c.prompt("SUBMIT>")
        c.line("upl")
        c.expect("The form is not complete: no description, no title, no protocol.")
        self.assertEqual(self.sim.records("db_uploads.jsonl"), [])


if __name__ == "__main__":
    unittest.main()
