"""Reading a forum: the message layout the import takes, HIGH, each READ
form with the member's high message number moving as it should, SINCE
dates, and reading with pauses."""

import datetime
import json
import os
import sys
import unittest

from simkit import FORUM, SIM, Sim, forum_sigs, import_forum

sys.path.insert(0, os.path.dirname(SIM))
import forums  # noqa: E402  (the service's own module, for its date rule)


class Reading(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(sigs=forum_sigs(member={}))
        self.addCleanup(self.sim.stop)
        self.c = self.sim.connect()
        self.addCleanup(self.c.close)
        self.c.login()
        self.c.forum("COM PC FORUM")

    def set_member(self, **fields):
        sig = self.sim.sig("PC")
        sig["users"]["JSMITH"] = dict({"name": "John Smith", "high": 102, "cleared": [],
                                       "received": []}, **fields)
        self.sim.write("sigs/PC.json", json.dumps(sig))

    def command(self, text):
        """Types a command at FORUM>; returns the host's text from that
        prompt on (as a capture holds it) up to the next prompt."""
        c = self.c
        start = c.text.rindex("FORUM> ")
        c.line(text)
        c.prompt(FORUM)
        return c.since(start)

    def test_layout_of_messages(self):
        out = self.command("READ NS 101")
        self.assertEqual(out.count("\r\n-*-\r\n"), 8)
        got = import_forum(out)
        want = forum_sigs()["PC"]["messages"]
        self.assertEqual([m["number"] for m in got], [m["number"] for m in want])
        for g, w in zip(got, want):
            with self.subTest(number=w["number"]):
                self.assertEqual(g["date"], w["date"].split()[0])
                self.assertEqual(g["topic"], w["topic"].split()[0])
                self.assertEqual(g["subj"], w["subj"] + (
                    " (Re: Msg %d)" % w["reply_to"] if w["reply_to"] else ""))
                self.assertEqual((g["from"], g["to"]), (w["from"], w["to"]))
                self.assertEqual(g["body"], ["Text of %d." % w["number"], "",
                                             "Second paragraph."])
        self.assertIn("\r\n107 16-DEC-2026 Sale Wanted 15:40\r\n", out)

    def test_read_forms(self):
        cases = [
            # member before, command, messages in order, high after
            ({}, "READ NEW NS", [103, 104, 105, 106, 107, 108], 108),
            ({}, "READ NEW NS FT", [103, 106, 104, 108, 105, 107], 108),
            ({}, "READ NS 106", [106, 107, 108], 108),
            ({}, "READ NS 104-106", [104, 105, 106], 106),
            ({}, "READ NS 101-102", [101, 102], 102),
            ({"high": 105}, "READ NS 101-103", [101, 102, 103], 105),
            ({}, "READ NS WAITING", [104, 107], 102),
            ({"received": [104]}, "READ NS WAITING", [107], 102),
            ({"received": [104, 107]}, "READ NS WAITING", [], 102),
            ({}, "READ NS SINCE 12/15/26", [106, 107, 108], 108),
            ({}, "READ NS SINCE 15-DEC-2026", [106, 107, 108], 108),
            ({"cleared": ["Hardware", "Sale Wanted"]}, "READ NEW NS", [103, 104, 106, 108], 108),
            ({"cleared": ["Software"]}, "READ NEW NS FT", [103, 106, 105, 107], 108),
            ({"high": 108}, "READ NEW NS", [], 108),
            ({}, "READ NS 200", [], 102),
        ]
        for before, command, numbers, high in cases:
            with self.subTest(before=before, command=command):
                self.set_member(**before)
                out = self.command(command)
                self.assertEqual([m["number"] for m in import_forum(out)], numbers)
                if not numbers:
                    self.assertRegex(out, r"\r\nNo (new )?messages[^\r\n]*\.\r\nFORUM> $")
                member = self.sim.member("PC")
                self.assertEqual(member["high"], high)
                mine = {104, 107} & set(numbers)
                self.assertEqual(set(member["received"]),
                                 set(before.get("received", [])) | mine)

    def test_read_new_twice_and_after_a_new_post(self):
        self.set_member()
        self.assertEqual(len(import_forum(self.command("READ NEW NS"))), 6)
        self.assertEqual(import_forum(self.command("READ NEW NS")), [])
        n = self.sim.add_forum_message("PC", date="18-DEC-2026 08:00", topic="General",
                                       subj="Late news", text="Fresh.\n")
        self.assertEqual(n, 109)
        got = import_forum(self.command("READ NEW NS"))
        self.assertEqual([(m["number"], m["from"], m["to"], m["subj"], m["body"])
                          for m in got], [(109, "SYSOP", "ALL", "Late news", ["Fresh."])])

    def test_high(self):
        cases = [("HIGH 105", r"now 105\.", 105),
                 ("HIGH NEW", r"now 0\.", 0),
                 ("HIGH 999", r"now 108\.", 108),
                 ("HIGH 0", r"start at 1\.", 102),
                 ("HIGH five", r"Error parsing command 'HIGH five'", 102),
                 ("HIGH", r"number is 102\.", 102)]
        for command, reply, high in cases:
            with self.subTest(command=command):
                self.set_member()
                self.assertRegex(self.command(command), reply + r"\r\nFORUM> $")
                self.assertEqual(self.sim.member("PC")["high"], high)

    def test_first_visit_fetches_the_newest_message(self):
        # orvik's first visit: HIGH one below the count line's number (HIGH
        # NEW when that is not above 0), then its read command.
        for sid, go, newest in (("TECH", "COM Tec FORUM", 7), ("ONE", "COM One FORUM", 1)):
            with self.subTest(sig=sid):
                sig = {"code": "COM", "name": "One", "messages": [
                    {"number": 1, "subj": "Only", "from": "BOB", "text": "Solo.\n"}]}
                self.sim.write("sigs/ONE.json", json.dumps(sig))
                c = self.c
                c.line("EXIT")
                c.prompt("MAIN>")
                c.line(go)
                c.line("/")
                for a in ("John Smith", "", "Y"):
                    c.line(a)
                m = c.expect(r"m contains messages \d+ to (\d+)\r\n")
                top = int(m.group(1))
                self.assertEqual(top, newest)
                c.prompt(FORUM)
                self.command("HIGH %d" % (top - 1) if top - 1 > 0 else "HIGH NEW")
                got = import_forum(self.command("READ NEW NS"))
                self.assertEqual([m["number"] for m in got], [newest])

    def test_reading_with_pauses(self):
        c = self.c
        self.set_member(high=106)
        c.line("READ NEW")
        c.expect(r"\r\n107 [^\r\n]*\r\n(.*\r\n)*?-\*-\r\n-- RETURN [^\r\n]*: $")
        self.assertEqual(c.settle(0.4), "", "the host went on without a RETURN")
        c.line("")
        c.expect(r"\r\n108 [^\r\n]*\r\n(.*\r\n)*?-\*-\r\n")
        c.prompt(FORUM)
        self.set_member(high=102)
        c.line("READ NEW")
        c.expect(r"-\*-\r\n-- RETURN [^\r\n]*: $")
        c.line("Q")
        c.prompt(FORUM)
        self.assertEqual(self.sim.member("PC")["high"], 103)

    def test_bad_read_commands_change_nothing(self):
        self.set_member()
        for command, reply in (("READ NS 106-104", "Error parsing command"),
                               ("READ NS 101 WAITING", "Error parsing command"),
                               ("READ BOGUS", "Error parsing command"),
                               ("READ NS SINCE 00/00", 'Invalid date "00/00"'),
                               ("READ NS SINCE 13/01", 'Invalid date "13/01"')):
            with self.subTest(command=command):
                out = self.command(command)
                self.assertIn(reply, out)
                self.assertNotIn("-*-", out)
        self.assertEqual(self.sim.member("PC")["high"], 102)


class Since(unittest.TestCase):
    def test_month_and_day_is_the_latest_such_day_not_after_today(self):
        today = datetime.date(2026, 12, 18)
        cases = [("12/14", datetime.date(2026, 12, 14)),
                 ("12/18", datetime.date(2026, 12, 18)),
                 ("12/19", datetime.date(2025, 12, 19)),
                 ("1/5", datetime.date(2026, 1, 5)),
                 ("02/29", datetime.date(2024, 2, 29)),
                 ("02/30", None),
                 ("12/14/93", datetime.date(1993, 12, 14)),
                 ("12/14/05", datetime.date(2005, 12, 14)),
                 ("12/14/2027", datetime.date(2027, 12, 14)),
                 ("14-DEC-2024", datetime.date(2024, 12, 14)),
                 ("00/00", None), ("12/32", None), ("12-14", None)]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(forums.since_date(text, today), want)

    def test_since_over_the_line(self):
        # Relative to the service's own today: mm/dd two days back is this
        # year's (or, early in January, last year's); two days ahead is last year's.
        today = datetime.date.today()
        back, ahead = today - datetime.timedelta(2), today + datetime.timedelta(2)
        if (ahead.month, ahead.day) == (2, 29):
            ahead += datetime.timedelta(1)
        last = ahead.replace(year=ahead.year - 1)

        def stamp(d, clock="00:00"):
            return "%d-%s-%04d %s" % (d.day, forums.MONTHS[d.month - 1], d.year, clock)
        dated = [(1, stamp(last - datetime.timedelta(1), "23:59")), (2, stamp(last)),
                 (3, stamp(back - datetime.timedelta(1), "23:59")), (4, stamp(back)),
                 (5, stamp(today, "12:00"))]
        sig = {"code": "COM", "name": "Dates", "users": {"JSMITH": {"name": "J S"}},
               "messages": [{"number": n, "date": d, "subj": "m%d" % n} for n, d in dated]}
        sim = Sim(sigs={"DATES": sig})
        self.addCleanup(sim.stop)
        c = sim.connect()
        self.addCleanup(c.close)
        c.login()
        c.forum("COM Dat FORUM")
        for day, numbers in ((back, [4, 5]), (ahead, [2, 3, 4, 5])):
            with self.subTest(since=day):
                start = c.text.rindex("FORUM> ")
                c.line("READ NS SINCE %02d/%02d" % (day.month, day.day))
                c.prompt(FORUM)
                self.assertEqual([m["number"] for m in import_forum(c.since(start))], numbers)


if __name__ == "__main__":
    unittest.main()
