"""The Internet FTP gateway: the host question, the listing, cd, get in
its forms, and the way down through the workspace."""

import os
import sys
import tempfile
import unittest

from simkit import Sim, have_lrzsz

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import ftp  # noqa: E402


class Gateway(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(config={"transfer_timeout": 20})
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.addCleanup(self.c.close)
        self.c.login()

    def open(self, host="ftp.quorra.test"):
        c = self.c
        c.line("GO INTERNET FTP")
        c.expect(r"Connect to which host\? $")
        c.line(host)

    def logged_in(self):
        c = self.c
        self.open()
        c.expect(r"Name \(anonymous\): $")
        c.line("")
        c.expect(r"Password: $")
        c.line("")
        c.prompt("FTP>")

    def test_unknown_host_and_no_host_leave_for_main(self):
        for host, answer in (("nowhere.test", "Unknown host"), ("", "No host given.")):
            with self.subTest(host=host):
                self.open(host)
                self.c.expect(answer)
                self.c.prompt("MAIN>")

    def test_listing_cd_and_help(self):
        c = self.c
        self.logged_in()
        c.line("dir")
        listing = c.expect(r"total \d+\r\n((?:[^\r\n]+\r\n)+)FTP> $").group(1)
        lines = listing.splitlines()
        self.assertTrue(any(l.startswith("drwx") and l.endswith(" pub") for l in lines), listing)
        self.assertTrue(any(l.startswith("lrwx") and l.endswith(" bin -> usr/bin") for l in lines), listing)
        self.assertTrue(any(l.startswith("-rw-") and l.endswith(" README") for l in lines), listing)
        cases = [
            ('cd "pub"', "250 CWD", "/pub"),
            ("cd ..", "250 CWD", "/"),
            ("cd ../..", "250 CWD", "/"),          # never above the top
            ('cd "bin"', "250 CWD", "/bin"),        # through the link
            ('cd "/"', "250 CWD", "/"),
            ("cd nothing", "550 nothing: No such", "/"),
            ("cd README", "550 README: No such", "/"),
        ]
        for command, answer, where in cases:
            with self.subTest(command=command):
                c.line(command)
                c.expect(answer)
                c.prompt("FTP>")
                c.line("pwd")
                c.expect('"%s" is the current directory' % where)
                c.prompt("FTP>")
        c.line("help")
        c.expect("Commands are:")
        c.prompt("FTP>")
        c.line("frobnicate")
        c.expect(r"\?Invalid command")
        c.prompt("FTP>")
        c.line("/")
        c.prompt("FTP>")
        c.line("quit")
        c.expect("221 Goodbye.")
        c.prompt("MAIN>")

    def test_gets_land_in_the_workspace(self):
        c = self.c
        self.logged_in()
        c.line('cd "pub"')
        c.prompt("FTP>")
        cases = [
            # type command, get command, workspace name, bytes stored
            ("binary", 'get "tools.tar.gz" tools-tar.gz', "TOOLS-TAR.GZ", ftp.FIXTURE["pub/tools.tar.gz"]),
            ("binary", 'get "data.bin"', "DATA.BIN", ftp.FIXTURE["pub/data.bin"]),
            ("ascii", 'get "readme.txt"', "README.TXT", ftp.FIXTURE["pub/readme.txt"]),
            ("binary", 'get "docs/guide.txt" guide.txt', "GUIDE.TXT", ftp.FIXTURE["pub/docs/guide.txt"]),
        ]
        for mode, command, stored, data in cases:
            with self.subTest(command=command):
                c.line(mode)
                c.prompt("FTP>")
                c.line(command)
                c.expect("226 Transfer complete.")
                c.prompt("FTP>")
                self.assertEqual(self.sim.read("ws", "JSMITH", stored), data)
        c.line('get "readme.txt" tt')
        c.expect(r"Files for QUORRA members.\r\nThe tools")
        c.prompt("FTP>")
        for bad in ('get "nothing"', 'get "docs"', 'get "../../etc/passwd"', 'get "data.bin" ../X.BIN'):
            with self.subTest(bad=bad):
                c.line(bad)
                c.expect("550 |local: ")
                c.prompt("FTP>")
        fetches = self.sim.records("ftp_fetches.jsonl")
        self.assertEqual([(f["remote"], f["local"], f["mode"]) for f in fetches], [
            ("/pub/tools.tar.gz", "TOOLS-TAR.GZ", "binary"),
            ("/pub/data.bin", "DATA.BIN", "binary"),
            ("/pub/readme.txt", "README.TXT", "ascii"),
            ("/pub/docs/guide.txt", "GUIDE.TXT", "binary"),
            ("/pub/readme.txt", "", "tt"),
        ])
        self.assertNotIn("X.BIN", os.listdir(self.sim.path("ws", "JSMITH")))
        c.send("\x1a")                  # ^Z leaves the gateway as quit does
        c.prompt("MAIN>")

    @unittest.skipUnless(have_lrzsz(), "lrzsz is not installed")
    def test_zd_alone_sends_the_files_named_after_it(self):
        c = self.c
        self.logged_in()
        c.line('cd "pub"')
        c.prompt("FTP>")
        c.line("binary")
        c.prompt("FTP>")
        c.line('get "data.bin"')
        c.prompt("FTP>")
        c.line('get "tools.tar.gz" tools-tar.gz')
        c.prompt("FTP>")
        c.line("quit")
        c.prompt("MAIN>")
        c.line("WORK")
        c.prompt("WS>")
        c.line("ZD")
        c.expect("you want")
        for name in ("DATA.BIN", "MISSING.BIN", "tools-tar.gz", ""):
            c.line(name)
        c.expect(r"No such file MISSING.BIN")
        c.expect(r"Ok, sending 2 files \(%d bytes\) by ZMODEM.\r\n" % (4000 + 5120))
        local = tempfile.mkdtemp()
        self.addCleanup(lambda: [os.remove(os.path.join(local, n)) for n in os.listdir(local)]
                        or os.rmdir(local))
        rc, err = c.lrzsz(["rz", "-y"], local)
        self.assertEqual(rc, 0, err)
        c.expect("Transfer complete.")
        c.prompt("WS>")
        self.assertEqual(sorted(os.listdir(local)), ["DATA.BIN", "TOOLS-TAR.GZ"])
        with open(os.path.join(local, "TOOLS-TAR.GZ"), "rb") as f:
            self.assertEqual(f.read(), ftp.FIXTURE["pub/tools.tar.gz"])
        c.line("DELETE DATA.BIN;*/noconfirm")
        c.expect("1 file deleted.")
        c.prompt("WS>")
        self.assertEqual(os.listdir(self.sim.path("ws", "JSMITH")), ["TOOLS-TAR.GZ"])


if __name__ == "__main__":
    unittest.main()
