"""The real-time conference of the QUORRA test service.

A caller reaches it by "CONF" at MAIN>, "GO CONF", or a SIG's own
conference ("COM PC CONF", "GO COM PC CONF": the SIG named as for its
forum).  Inside, the prompt is "CONFERENCE> "; a line that begins with "/"
is a command, any other line is said to the caller's group; ^Z leaves for
MAIN>.  Other participants live in conference.json of the state directory,
which a test writes: who is there, the groups, and a script of what they do
when the caller does something (join, speak, page the caller, send a
private message), at once or a little later.  Everything the caller does
here is recorded in conference.jsonl.  README.md beside this file describes
the dialogue and the files.

Every text the host prints in the conference is in PHRASES.
"""

import json
import time

from forums import is_word

PHRASES = {
    "area": "CONFERENCE",
    "welcome": "Welcome to the QUORRA Conference.",
    "sig_welcome": "Welcome to the %(name)s Conference.",
    "hint": "Type /JOIN and a group number to talk, /WHO to see who is here, "
            "/HELP for the commands, CTRL/Z to leave.",
    "leave": "Leaving the conference.",
    # lists
    "who_group": "Group %(number)d (%(name)s)%(private)s:",
    "who_person": "  %(nick)-20s %(id)s",
    "who_nobody": "Nobody is in a group.",
    "who_private_mark": ", private",
    "available": "Available to talk:",
    "idle": "Not in the conference:",
    "private_groups": "Private groups:",
    "public_groups": "Public groups:",
    "group_line": "  %(number)3d  %(name)-24s %(count)d here",
    "none": "  (none)",
    # groups
    "joined": "You are now in group %(number)d (%(name)s).",
    "created": "Group %(number)d (%(name)s) is new; you are in it.",
    "join_usage": "Type /JOIN and a group number, or a name for a new group.",
    "no_group": "There is no group %(number)d.",
    "closed_group": "Group %(number)d (%(name)s) is private.",
    "not_in_group": "You are not in a group; type /JOIN and a group number first.",
    "arrives": "*** %(nick)s has joined the group.",
    "departs": "*** %(nick)s has left the group.",
    "gpriv": "Group %(number)d is now private.",
    "nogpriv": "Group %(number)d is now public.",
    "gname": "Group %(number)d is now called %(name)s.",
    "gname_usage": "Type /GNAME and the group's new name.",
    # talking
    "said": "(%(nick)s) %(text)s",
    "private": "*%(nick)s* %(text)s",
    "sent": "Message sent to %(nick)s.",
    "send_usage": "Type /SEND, a name and the message.",
    "paging": "Paging %(nick)s.",
    "paged": "\a*** %(nick)s (%(id)s) is paging you from group %(number)d (%(name)s).",
    "paged_alone": "\a*** %(nick)s (%(id)s) is paging you.",
    "page_usage": "Type /PAGE and a name.",
    "no_such": "There is no %(who)s in the conference.",
    # names and people
    "name_now": "You are now known as %(nick)s.",
    "name_taken": "The name %(nick)s is taken.",
    "name_usage": "Type /NAME and the name you want to use.",
    "rname": "%(nick)s is %(id)s.",
    "whois": "%(id)s (%(nick)s): %(profile)s",
    "no_profile": "no profile",
    "who_usage": "Type the command and a name.",
    # the rest
    "mail": "You have %(count)d new MAIL message%(s)s.",
    "help": "Conference commands: /WHO [A|I|P|N], /JOIN n|name, /NAME nick, /PAGE name, "
            "/SEND name text, /RNAME name, /WHOIS name, /GPRIV, /NOGPRIV, /GNAME name, "
            "/MAIL, /HELP, /ECHO, /NOEC, /WID n; CTRL/Z leaves.",
    "unknown": "Unknown conference command %(what)s; /HELP lists them.",
}

# The bytes that end a typed line: how the log marks them, the line end the
# host then sends (for CR only while it echoes), what read_line returns.
LINE_ENDS = {13: ("<CR>", "\r\n", "text"), 26: ("<^Z>", "\r\n", None), 3: ("<^C>", "\r\n", "")}
SETTINGS = ("PROMPT", "WIDTH", "LEN", "BUSY", "NOEC", "ECHO")   # as in every area
POLL = 0.05     # seconds between looks at the script while the caller is quiet


def say(key, **values):
    return (PHRASES[key] % values) if values else PHRASES[key]


class Conference:
    """The conference of one session: the groups and participants of
    conference.json, the caller's group and name, the script's events."""

    def __init__(self, session):
        self.s = session

    # the state ---------------------------------------------------------------

    def load(self):
        try:
            with open(self.s.state.path("conference.json")) as f:
                raw = json.load(f)
        except FileNotFoundError:
            raw = {}
        self.groups = {}
        for g in raw.get("groups", []):
            self.groups[int(g["number"])] = {"name": g.get("name", "Group %d" % g["number"]),
                                              "private": bool(g.get("private", False)),
                                              "area": str(g.get("area", "MAIN")).upper()}
        self.people = {}
        for p in raw.get("people", []):
            pid = p["id"].upper()
            self.people[pid] = {"nick": p.get("nick", pid), "group": int(p.get("group", 0) or 0),
                                "profile": p.get("profile", ""), "idle": bool(p.get("idle", False))}
        self.script = [dict(e, done=False) for e in raw.get("script", [])]
        self.later = []          # (when, event) of events that wait
        self.group = 0           # the caller's group, 0 none
        self.nick = self.s.user
        self.area = "MAIN"

    def record(self, kind, **fields):
        rec = {"user": self.s.user, "kind": kind, "area": self.area, "group": self.group,
               "nick": self.nick}
        rec.update(fields)
        self.s.state.append_record("conference.jsonl", rec)

    def show(self, text):
        self.s.send(("" if self.s.line.at_bol else "\r\n") + text + "\r\n")

    def say(self, key, **values):
        self.show(say(key, **values))

    def group_name(self, number):
        return self.groups[number]["name"] if number in self.groups else "Group %d" % number

    def find_person(self, who):
        """A participant by ID or nickname (any case)."""
        who = who.upper()
        for pid, p in self.people.items():
            if who in (pid, p["nick"].upper()):
                return pid
        return None

    # reaching the conference ---------------------------------------------------

    def command(self, text):
        """A line typed at MAIN>: [GO] [code name] CONF.  True when it was one."""
        words = [w.upper() for w in text.split()]
        if words and words[0] == "GO":
            words = words[1:]
        if not words or words[-1] not in ("CONF", "CONFERENCE"):
            return False
        area, name = "MAIN", None
        if len(words) > 1:
            sid = self.s.forums.find(words[:-1])
            if not sid:
                return True
            area, name = sid.upper(), self.s.forums.store.load(sid)["name"]
        self.run(area, name)
        return True

    def run(self, area, name):
        self.load()
        self.area = area
        self.s.point("conference")
        self.show("")
        if name:
            self.say("sig_welcome", name=name)
        else:
            self.say("welcome")
        self.say("hint")
        self.record("enter")
        self.fire("enter")
        while True:
            self.s.prompt(say("area"), "conf")
            line = self.read_line()
            if line is None:
                self.leave()
                return
            self.handle(line)

    def leave(self):
        self.say("leave")
        self.record("leave")

    def read_line(self):
        """One line up to CR, None for ^Z; the script's later events are
        played while the caller is quiet.  NUL, LF and other control
        characters are ignored; ^C drops what was typed."""
        echo = self.s.line.cfg.get("echo", True)
        chars = []
        while True:
            self.play_due()
            b = self.s.line.getbyte(POLL if self.later else None)
            if b is None:
                continue
            if b in LINE_ENDS:
                text = "".join(chars)
                mark, shown, result = LINE_ENDS[b]
                self.s.log("<-", text + mark)
                self.s.line.echo(shown if echo or b != 13 else "")
                return text if result == "text" else result
            if b in (8, 127):
                if chars:
                    chars.pop()
                    if echo:
                        self.s.line.echo("\b \b")
                continue
            if b < 32 and b != 9:
                continue
            chars.append(chr(b))
            if echo:
                self.s.line.echo(chr(b))

    # what the caller types -------------------------------------------------------

    def handle(self, line):
        text = line.strip()
        if text in ("", "/"):
            return
        if not text.startswith("/"):
            self.speak(text)
            return
        words = text[1:].split()
        head = words[0].upper() if words else ""
        rest = text[1:].split(None, 1)[1] if len(words) > 1 else ""
        self.record("command", text=text)
        handlers = {
            "WHO": self.who, "JOIN": self.join, "NAME": self.rename, "PAGE": self.page,
            "SEND": self.send, "RNAME": self.real_name, "WHOIS": self.whois,
            "GPRIV": lambda r: self.privacy(True), "NOGPRIV": lambda r: self.privacy(False),
            "GNAME": self.group_rename, "MAIL": self.mail, "HELP": lambda r: self.say("help"),
        }
        if head in handlers:
            handlers[head](rest)
        elif any(is_word(head, word, 3) for word in SETTINGS):
            self.s.common(text)         # the settings of every area
        else:
            self.say("unknown", what="/" + (words[0] if words else ""))

    def speak(self, text):
        if not self.group:
            self.say("not_in_group")
            return
        self.say("said", nick=self.nick, text=text)
        self.record("say", text=text)
        self.s.point("said")
        self.fire("said", text=text)

    def who(self, rest):
        what = rest.strip().upper()[:1]
        if what == "A":
            self.say("available")
            here = [(pid, p) for pid, p in self.people.items() if not p["idle"]]
            for pid, p in sorted(here):
                self.say("who_person", nick=p["nick"], id=pid)
            if not here:
                self.say("none")
        elif what == "I":
            self.say("idle")
            away = [(pid, p) for pid, p in self.people.items() if p["idle"]]
            for pid, p in sorted(away):
                self.say("who_person", nick=p["nick"], id=pid)
            if not away:
                self.say("none")
        elif what in ("P", "N"):
            private = what == "P"
            self.say("private_groups" if private else "public_groups")
            shown = [n for n, g in sorted(self.groups.items())
                     if g["private"] == private and g["area"] == self.area]
            for n in shown:
                self.say("group_line", number=n, name=self.groups[n]["name"], count=self.count(n))
            if not shown:
                self.say("none")
        else:
            self.who_groups()
        self.fire("who")

    def count(self, number):
        return sum(1 for p in self.people.values() if p["group"] == number and not p["idle"]) \
            + (1 if self.group == number else 0)

    def area_of(self, number):
        return self.groups[number]["area"] if number in self.groups else "MAIN"

    def who_groups(self):
        """The groups of this conference area that someone is in."""
        numbers = sorted(n for n in set([p["group"] for p in self.people.values()] + [self.group])
                         if n and self.count(n) and self.area_of(n) == self.area)
        if not numbers:
            self.say("who_nobody")
        for n in numbers:
            g = self.groups.get(n, {"private": False})
            self.say("who_group", number=n, name=self.group_name(n),
                     private=say("who_private_mark") if g["private"] else "")
            members = [(pid, p["nick"]) for pid, p in self.people.items()
                       if p["group"] == n and not p["idle"]]
            if self.group == n:
                members.append((self.s.user, self.nick))
            for pid, nick in sorted(members):
                self.say("who_person", nick=nick, id=pid)

    def join(self, rest):
        what = rest.strip()
        if not what:
            self.say("join_usage")
            return
        if what.isdigit():
            number = int(what)
            if number not in self.groups:
                self.say("no_group", number=number)
                return
            if self.groups[number]["private"] and self.group != number:
                self.say("closed_group", number=number, name=self.groups[number]["name"])
                return
            self.group = number
            self.say("joined", number=number, name=self.groups[number]["name"])
        else:
            number = max(list(self.groups) + [0]) + 1
            self.groups[number] = {"name": what, "private": False, "area": self.area}
            self.group = number
            self.say("created", number=number, name=what)
        self.record("join", text=what)
        self.fire("join", group=number)

    def rename(self, rest):
        nick = rest.strip()
        if not nick:
            self.say("name_usage")
            return
        if self.find_person(nick):
            self.say("name_taken", nick=nick)
            return
        self.nick = nick
        self.say("name_now", nick=nick)
        self.record("name", text=nick)
        self.fire("name", text=nick)

    def participant(self, who, usage, present=True):
        """The participant a command names (one in the conference, unless
        `present` is off), or None once the caller has been told why not."""
        who = who.strip()
        if not who:
            self.say(usage)
            return None
        pid = self.find_person(who)
        if not pid or (present and self.people[pid]["idle"]):
            self.say("no_such", who=who)
            return None
        return pid

    def page(self, rest):
        pid = self.participant(rest, "page_usage")
        if pid:
            self.say("paging", nick=self.people[pid]["nick"])
            self.record("page", to=pid)
            self.fire("paged", to=pid)

    def send(self, rest):
        parts = rest.split(None, 1)
        if len(parts) < 2:
            self.say("send_usage")
            return
        pid = self.participant(parts[0], "send_usage")
        if pid:
            self.say("sent", nick=self.people[pid]["nick"])
            self.record("send", to=pid, text=parts[1])
            self.fire("sent", to=pid, text=parts[1])

    def real_name(self, rest):
        pid = self.participant(rest, "who_usage", present=False)
        if pid:
            self.say("rname", nick=self.people[pid]["nick"], id=pid)

    def whois(self, rest):
        pid = self.participant(rest, "who_usage", present=False)
        if pid:
            p = self.people[pid]
            self.say("whois", id=pid, nick=p["nick"], profile=p["profile"] or say("no_profile"))

    def privacy(self, private):
        if not self.group:
            self.say("not_in_group")
            return
        self.groups.setdefault(self.group, {"name": self.group_name(self.group),
                                            "private": False, "area": self.area})
        self.groups[self.group]["private"] = private
        self.say("gpriv" if private else "nogpriv", number=self.group)

    def group_rename(self, rest):
        if not self.group:
            self.say("not_in_group")
            return
        name = rest.strip()
        if not name:
            self.say("gname_usage")
            return
        self.groups[self.group]["name"] = name
        self.say("gname", number=self.group, name=name)

    def mail(self, rest):
        count = self.s.count_new()
        self.say("mail", count=count, s="" if count == 1 else "s")

    # the other participants ------------------------------------------------------

    def fire(self, trigger, **what):
        """The script's events that wait for this: each runs once, in order,
        now or after its delay."""
        for event in self.script:
            if event["done"] or event.get("on") != trigger or not self.matches(event, what):
                continue
            event["done"] = True
            delay = float(event.get("delay", 0) or 0)
            if delay > 0:
                self.later.append((time.monotonic() + delay, event))
            else:
                self.act(event)

    def matches(self, event, what):
        if "group" in event and event["group"] != what.get("group"):
            return False
        if "text" in event and str(event["text"]).upper() not in str(what.get("text", "")).upper():
            return False
        if "to" in event and str(event["to"]).upper() != str(what.get("to", "")).upper():
            return False
        return True

    def play_due(self):
        now = time.monotonic()
        due = [e for when, e in self.later if when <= now]
        if not due:
            return
        self.later = [(when, e) for when, e in self.later if when > now]
        for event in due:
            self.act(event)

    def act(self, event):
        pid = str(event.get("who", "")).upper()
        if pid not in self.people:
            self.people[pid] = {"nick": pid, "group": 0, "profile": "", "idle": False}
        p = self.people[pid]
        if "join" in event:
            number = self.group if event["join"] is True else int(event["join"])
            p["group"], p["idle"] = number, False
            if number == self.group and self.group:
                self.say("arrives", nick=p["nick"])
        if event.get("leave"):
            if p["group"] == self.group and self.group:
                self.say("departs", nick=p["nick"])
            p["group"] = 0
        if "say" in event and p["group"] and p["group"] == self.group:
            self.say("said", nick=p["nick"], text=event["say"])
        if "send" in event:
            self.say("private", nick=p["nick"], text=event["send"])
        if event.get("page") and p["group"]:
            self.say("paged", nick=p["nick"], id=pid, number=p["group"],
                     name=self.group_name(p["group"]))
        elif event.get("page"):
            self.say("paged_alone", nick=p["nick"], id=pid)
        self.s.log("conference", "%s acts: %s" % (pid, json.dumps(
            {k: v for k, v in event.items() if k != "done"})))
