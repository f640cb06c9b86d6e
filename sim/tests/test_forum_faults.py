"""The line dropped at each point of the forum dialogue: what the service
records must be whole (a post stored with all its text, or not at all; the
high message number moved by a finished listing only)."""

import unittest

from simkit import Sim, forum_sigs


def enter(c):
    c.login()
    c.forum("COM PC FORUM")


def adding(c, *answers):
    enter(c)
    c.line("add")
    for prompt, answer in zip(("To: $", "Subj: $", "Topic: $"), answers):
        c.expect(prompt)
        c.line(answer)


def text_sent(c):
    adding(c, "ALL", "Subject", "General")
    c.expect(r"quit:\r\n")
    c.line("A whole message")
    c.send("\x1a")


def set_and_exit(c):
    enter(c)
    c.line("SET *")
    c.expect("SET-FORUM> $")
    c.line("CLEAR Gen")
    c.expect("SET-FORUM> $")
    c.line("EXIT")


CASES = [
    # point, dialogue up to it, text never seen
    ("sig", lambda c: (c.login(), c.line("COM PC FORUM")), "Welcome"),
    ("join", lambda c: (c.login(), c.line("COM Tec FORUM")), "last name"),
    ("forum", lambda c: (c.login(), c.line("COM PC FORUM")), "FORUM>"),
    ("read", lambda c: (enter(c), c.line("READ NEW NS")), "-*-"),
    ("message:2", lambda c: (enter(c), c.line("READ NEW NS")), "\r\n104 "),
    ("add", lambda c: (enter(c), c.line("add")), "To:"),
    ("reply", lambda c: (enter(c), c.line("REPLY 104")), "To:"),
    ("topic", lambda c: adding(c, "ALL", "Subject"), "Topic:"),
    ("post", lambda c: adding(c, "ALL", "Subject", "General"), "Type your message"),
    ("posted", text_sent, "added"),
    ("set", lambda c: (enter(c), c.line("SET *")), "SET-FORUM>"),
    ("change", set_and_exit, "made a change"),
]


class Drops(unittest.TestCase):
    def check_nothing_half_done(self, sim):
        self.assertEqual(sim.records("forum_posts.jsonl"), [])
        sig = sim.sig("PC")
        self.assertEqual([m["number"] for m in sig["messages"]], list(range(101, 109)))
        member = sim.member("PC")
        self.assertEqual((member["high"], member.get("received", []),
                          member.get("cleared", [])), (102, [], []))
        self.assertIsNone(sim.member("TECH"))

    def test_drop_at_forum_points(self):
        for point, dialogue, never in CASES:
            with self.subTest(point=point):
                sim = Sim(sigs=forum_sigs(member={}), config={"faults": {"drop_at": point}})
                try:
                    c = sim.connect()
                    dialogue(c)
                    self.assertTrue(c.wait_closed())
                    self.assertIn("drop at %s" % point.split(":")[0], sim.log())
                    self.assertNotIn(never, c.text)
                    if point == "message:2":
                        self.assertEqual(c.text.count("-*-"), 1)
                    self.check_nothing_half_done(sim)
                finally:
                    sim.stop()

    def test_caller_hanging_up_in_the_text(self):
        sim = Sim(sigs=forum_sigs(member={}))
        self.addCleanup(sim.stop)
        c = sim.connect()
        adding(c, "ALL", "Subject", "General")
        c.expect(r"quit:\r\n")
        c.line("Half a message")
        c.expect("Half a message\r\n")
        c.close()
        d = sim.connect()
        enter(d)                # the next session: nothing was stored
        d.line("READ NEW NS")
        d.prompt("\nFORUM>")
        self.assertEqual(d.text.count("-*-"), 6)
        self.assertIn("peer closed", sim.log())
        self.assertEqual(sim.records("forum_posts.jsonl"), [])


if __name__ == "__main__":
    unittest.main()
