"""Arrival by each network route, login and logoff with the route's tail."""

import time
import unittest

from simkit import Sim


def direct_two_crs(c):
    c.line("")
    time.sleep(0.1)
    c.line("")


def direct_one_cr(c):
    c.line("")


def sprintnet_fast(c):
    # above 1200 baud: "@", "D", CR sent with pauses between them
    for part in ("@", "D", "\r"):
        c.send(part)
        time.sleep(0.05)
    sprintnet_rest(c)


def sprintnet_slow(c):
    c.line("")
    time.sleep(0.1)
    c.line("D")
    sprintnet_rest(c)


def sprintnet_rest(c):
    c.expect(r"TERMINAL=$")
    c.line("D1")
    for _ in range(3):
        c.line("")
    c.expect(r"@$")
    c.settle()
    c.line("C QUORRA")
    c.expect(r"QUORRA CONNECTED\r\n")


def tymnet(c, host="QUORRA"):
    c.expect(r"terminal identifier\r\n")
    c.line("")          # the CR sent at 2400 baud and above
    time.sleep(0.1)
    c.send("O")         # the wake-up letter goes without CR
    c.expect(r"please log in: $")
    c.line(host)
    c.expect(r"connected\r\n")


def sprintnet_tail(c):
    c.expect(r"(?s)DISCONNECTED.*@$")
    c.line("hang")


def tymnet_tail(c):
    c.expect(r"please log in: $")
    c.send("\x1a")


PTT_SCRIPT = (
    "rem host: PACKET NETWORK ABC\r\n"
    "rem host: ADDRESS?\r\n"
    "wait 1\r\n"
    "lw 2\r\n"
    "N 4440 1234\r\n"
    "rem host: CALL IN PROGRESS\r\n"
    "cw 1\r\n"
    "\r\n"
    "nocr PROF\r\n")


def ptt(c):
    c.expect(r"ADDRESS\?\r\n")
    c.line("n 4440  1234")        # compared without regard to case or blank runs
    c.expect(r"CALL IN PROGRESS\r\n")
    c.line("")
    c.send("PROF")                # a "nocr" line arrives without a line end


class Arrival(unittest.TestCase):
    ROUTES = [
        # name, config, arrival, tail after "Session Time:"
        ("direct, two CRs", {"route": "direct"}, direct_two_crs, None),
        ("direct, one CR", {"route": "direct"}, direct_one_cr, None),
        ("sprintnet @D", {"route": "sprintnet"}, sprintnet_fast, sprintnet_tail),
        ("telenet CR then D", {"route": "telenet"}, sprintnet_slow, sprintnet_tail),
        ("tymnet", {"route": "tymnet"}, tymnet, tymnet_tail),
        ("ptt", {"route": "ptt"}, ptt, None),
    ]

    def test_each_route_arrives_logs_in_and_logs_off(self):
        for name, cfg, arrive, tail in self.ROUTES:
            with self.subTest(route=name):
                sim = Sim(config=cfg, files={"ptt.txt": PTT_SCRIPT})
                try:
                    c = sim.connect()
                    arrive(c)
                    c.expect(r"QUORRA Information Service")
                    c.expect(r"Username: $")
                    c.settle()
                    # a lone CR at the user name prompt gets the prompt again
                    self.assertTrue(c.text.endswith("Username: "))
                    c.line("jsmith")
                    c.expect(r"Password: $")
                    c.line("secret")
                    c.expect(r"Hello John Smith")
                    c.prompt("MAIN>")
                    c.line("Bye")
                    off = c.expect(r"\r\n(\S+ off at \S+ \S+)\r\nSession Time: (\d+) min\r\n")
                    words = off.group(1).split()
                    self.assertEqual(words[1:3], ["off", "at"])
                    self.assertRegex(words[3], r"^\d{1,2}-[A-Z]{3}-20\d\d$")
                    if tail:
                        tail(c)
                    self.assertTrue(c.wait_closed(), "host did not hang up")
                finally:
                    sim.stop()

    def test_direct_banner_waits_until_the_crs_stop(self):
        sim = Sim(config={"greet_quiet": 1.0})
        try:
            c = sim.connect()
            c.line("")
            time.sleep(0.6)
            self.assertEqual(c.settle(0.1), "\r\n", "banner came while CRs still arrive")
            c.line("")
            start = time.monotonic()
            c.expect(r"Username: $")
            self.assertGreater(time.monotonic() - start, 0.8)
        finally:
            sim.stop()

    def test_2020_host_name_logs_in_without_user_name(self):
        sim = Sim(config={"route": "2020", "nethost": "QX2020", "nethost_user": "alice"})
        try:
            c = sim.connect()
            tymnet(c, host="qx2020")
            c.expect(r"Hello Alice Lee")
            c.prompt("MAIN>")
            self.assertNotIn("Username:", c.text)
            c.line("Bye")
            c.expect(r"Session Time: ")
            tymnet_tail(c)
            self.assertTrue(c.wait_closed())
        finally:
            sim.stop()

    def test_tymnet_unknown_host_is_asked_again(self):
        sim = Sim(config={"route": "tymnet"})
        try:
            c = sim.connect()
            c.expect(r"identifier\r\n")
            c.send("A")
            c.expect(r"please log in: $")
            c.line("ELSEWHERE")
            c.expect(r"host not available\r\nplease log in: $")
            c.line("quorra")
            c.expect(r"Username: $")
        finally:
            sim.stop()

    def test_sprintnet_other_host_and_hang_at_the_network_prompt(self):
        sim = Sim(config={"route": "sprintnet"})
        try:
            c = sim.connect()
            c.line("@D")
            c.expect(r"TERMINAL=$")
            c.line("D1")
            c.expect(r"@$")
            c.line("C ELSEWHERE")
            c.expect(r"ELSEWHERE NOT REACHABLE\r\n\r\n@$")
            c.line("hang")
            c.expect(r"DISCONNECTED")
            self.assertTrue(c.wait_closed())
        finally:
            sim.stop()

    def test_ptt_line_out_of_order_clears_the_call(self):
        sim = Sim(config={"route": "ptt"}, files={"ptt.txt": PTT_SCRIPT})
        try:
            c = sim.connect()
            c.expect(r"ADDRESS\?\r\n")
            c.line("N 9999")
            c.expect(r"CALL CLEARED")
            self.assertTrue(c.wait_closed())
            self.assertIn("ptt expected", sim.log())
        finally:
            sim.stop()


if __name__ == "__main__":
    unittest.main()
