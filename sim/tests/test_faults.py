"""Fault switches, the traffic log and the service's own lifecycle."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from simkit import SIM, Sim


class Faults(unittest.TestCase):
    def start(self, config=None, **kw):
        sim = Sim(config=config, **kw)
        self.addCleanup(sim.stop)
        c = sim.connect()
        self.addCleanup(c.close)
        return sim, c

    def test_drop_at_named_points(self):
        cases = [
            # drop_at, the dialogue up to the point, text never seen
            ("username", lambda c: c.line(""), "Username:"),
            ("mail:2", lambda c: (c.login(), c.line("MAIL"), c.prompt("MAIL>"),
                                  c.line("/")), None),
            ("subj", lambda c: (c.login(), c.line("MAIL"), c.prompt("MAIL>"),
                                c.line("send /NOCC"), c.expect("To: +$"),
                                c.line("ALICE")), "Subj:"),
        ]
        for point, dialogue, never in cases:
            with self.subTest(point=point):
                sim = Sim(config={"faults": {"drop_at": point}})
                try:
                    c = sim.connect()
                    dialogue(c)
                    self.assertTrue(c.wait_closed())
                    if never:
                        self.assertNotIn(never, c.text)
                    self.assertIn("drop at %s" % point.split(":")[0], sim.log())
                    if point == "mail:2":
                        self.assertEqual(c.text.count("MAIL> "), 1)
                finally:
                    sim.stop()

    def test_drop_at_from_the_command_line(self):
        sim, c = self.start(args=["--fault", "drop_at=password"])
        c.arrive_direct()
        c.line("JSMITH")
        self.assertTrue(c.wait_closed())
        self.assertNotIn("Password:", c.text)

    def test_question_line_waits_for_cr(self):
        sim, c = self.start(config={"faults": {"question_at": "greeting"}})
        c.arrive_direct()
        c.line("JSMITH")
        c.expect("Password: $")
        c.line("secret")
        c.expect(r"\?$")
        self.assertEqual(c.settle(0.4), "", "host went on without a CR")
        self.assertNotIn("MAIN>", c.text)
        c.line("")
        c.prompt("MAIN>")

    def test_long_line_and_burst(self):
        sim, c = self.start(config={"faults": {
            "long_line_at": ["greeting"], "long_line_length": 250,
            "burst_at": "main", "burst_length": 700}})
        c.login()
        lines = c.text.split("\r\n")
        self.assertIn(250, [len(l) for l in lines])
        # the burst runs straight into the prompt: 700 bytes, then "MAIN> "
        self.assertTrue(lines[-1].endswith("MAIN> "))
        self.assertEqual(len(lines[-1]), 700 + len("MAIN> "))

    def test_slow_output(self):
        sim, c = self.start(config={"faults": {"slow_output": 0.02}})
        c.login()
        start = time.monotonic()
        c.line("/")
        c.prompt("MAIN>")
        self.assertGreater(time.monotonic() - start, 0.1)    # 8 bytes at 20 ms each

    def test_session_idle_hangs_up(self):
        sim, c = self.start(config={"session_idle": 1})
        c.login()
        c.expect("Idle time limit", timeout=5)
        self.assertTrue(c.wait_closed())

    def test_log_holds_both_directions(self):
        sim, c = self.start()
        c.login()
        c.raw("/BUSY\r")
        c.prompt("MAIN>")
        log = sim.log()
        self.assertIn("<- JSMITH<CR>", log)
        self.assertIn("<- /BUSY<CR>", log)
        self.assertIn("-> Username: ", log)
        self.assertIn("-> MAIN> ", log)

    def test_parallel_sessions(self):
        sim, a = self.start()
        b = sim.connect()
        self.addCleanup(b.close)
        a.arrive_direct()
        b.arrive_direct()
        b.line("ALICE")
        a.line("JSMITH")
        a.expect("Password: $")
        b.expect("Password: $")
        a.line("secret")
        b.line("wonder")
        a.expect("Hello John Smith")
        b.expect("Hello Alice Lee")
        self.assertTrue(a.logoff())
        self.assertTrue(b.logoff())


class Lifecycle(unittest.TestCase):
    def test_sigterm_stops_cleanly_with_a_session_open(self):
        sim = Sim()
        self.addCleanup(sim.stop)
        c = sim.connect()
        self.addCleanup(c.close)
        c.login()
        sim.proc.send_signal(signal.SIGTERM)
        self.assertEqual(sim.proc.wait(10), 0)
        self.assertTrue(c.wait_closed(5))
        self.assertIn("stopped", sim.log())

    def test_stops_by_itself_when_idle(self):
        sim = Sim(idle=1)
        self.addCleanup(sim.stop)
        self.assertEqual(sim.proc.wait(10), 0)

    def test_launcher_starts_the_service(self):
        sim = Sim()
        self.addCleanup(sim.stop)
        launcher = os.path.join(os.path.dirname(SIM), "quorra-sim")
        proc = subprocess.Popen([launcher, "--port", "0", "--state", sim.dir, "--idle", "1"],
                                stdout=subprocess.PIPE)
        try:
            first = proc.stdout.readline().decode()
            self.assertRegex(first, r"^listening on 127\.0\.0\.1:\d+$")
            self.assertEqual(proc.wait(10), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            proc.stdout.close()


class CommandLine(unittest.TestCase):
    def test_bad_values_give_one_line_and_exit_code_2(self):
        scratch = tempfile.mkdtemp(prefix="quorra-sim-args-")
        self.addCleanup(shutil.rmtree, scratch)
        taken = socket.socket()
        self.addCleanup(taken.close)
        taken.bind(("127.0.0.1", 0))
        taken.listen(1)
        afile = os.path.join(scratch, "afile")
        open(afile, "w").close()
        cases = [
            # arguments after a good --port 0 --state, what the line names
            (["--state", afile], "--state"),
            (["--state", os.path.join(afile, "sub")], "Not a directory"),
            (["--state", "/sys/quorra-sim"], "--state"),           # not writable
            (["--state", "/proc/self"], "log.txt"),                # takes no log
            (["--port", "abc"], "--port"),
            (["--port", "70000"], "--port"),
            (["--port", str(taken.getsockname()[1])], "Address already in use"),
            (["--set", "echo={bad"], "not valid JSON"),
            (["--set", "echo"], "NAME=VALUE"),
            (["--set", "nosuch=1"], "unknown option nosuch"),
            (["--set", "greet_quiet=soon"], "greet_quiet must be a number"),
            (["--fault", "nosuch=1"], "unknown fault switch"),
            (["--route", "moon"], "unknown route"),
            (["--idle", "-1"], "--idle"),
            (["--port-file", os.path.join(scratch, "no", "port")], "--port-file"),
        ]
        for args, named in cases:
            with self.subTest(args=args):
                proc = subprocess.run(
                    [sys.executable, SIM, "--port", "0", "--idle", "1",
                     "--state", os.path.join(scratch, "state")] + args,
                    capture_output=True, timeout=20)
                err = proc.stderr.decode()
                self.assertEqual(proc.returncode, 2, err)
                self.assertEqual(proc.stdout, b"")
                self.assertRegex(err, r"^quorra-sim: [^\n]+\n$")
                self.assertIn(named, err)


if __name__ == "__main__":
    unittest.main()
