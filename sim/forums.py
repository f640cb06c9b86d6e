"""The SIG forums of the QUORRA test service.

A SIG (special-interest group) lives in one file of the state directory,
sigs/ID.json: its area code, name, members, topics, messages and, written by
the service, what each user who joined has read and selected.  A session
reaches a forum from MAIN> by "GO code name FORUM" (or "code name FORUM",
or "FORUM" alone for the user's home SIG), reads, posts and replies at the
"FORUM> " prompt and chooses topics at "SET-FORUM> ".  README.md beside
this file describes the dialogue and the state.

Every text the host prints in the forum area is in PHRASES.
"""

import datetime
import json
import os
import re

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN",
          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]

PHRASES = {
    # prompts (the area word; the session adds "> ", or prints "> " alone in
    # prompt mode 0)
    "forum_area": "FORUM",
    "set_area": "SET-FORUM",
    # reaching a forum
    "unknown_sig": 'There is no SIG "%(what)s" on QUORRA.',
    "no_home_sig": "You have no home SIG; name one, as in GO code name FORUM.",
    "nonmember": "You are a nonmember of the %(name)s SIG; its forum is open to members only.",
    "welcome": "Welcome to the %(name)s Forum.",
    "count": "The %(name)s Forum contains messages %(low)d to %(high)d",
    "empty": "The %(name)s Forum contains no messages.",
    "new_count": "New messages since your last visit: %(new)d",
    "leave": "Leaving the %(name)s Forum.",
    # first visit
    "first_visit": "This is your first visit to the %(name)s Forum.",
    "name_question": "Please type your first and last name as other members should see it.",
    "name_prompt": "Name: ",
    "interests_prompt": "Interests (one line, or RETURN for none): ",
    "join_prompt": "Join the %(name)s Forum as %(member)s (Y/N)? ",
    "joined": "Welcome aboard, %(member)s.",
    "not_joined": "You have not joined the %(name)s Forum.",
    # high message number
    "high_now": "Your high message number is now %(high)d.",
    "high_is": "Your high message number is %(high)d.",
    "high_bad": "Message numbers start at 1.",
    # reading
    "no_new": "No new messages.",
    "none_found": "No messages found.",
    "none_waiting": "No messages are waiting for you.",
    "bad_date": 'Invalid date "%(what)s".',
    "more": "-- RETURN for the next message, Q to stop: ",
    "separator": "-*-",
    "reply_mark": " (Re: Msg %(reply_to)d)",
    # posting
    "to_prompt": "To: ",
    "to_bad": "Address the message to one member ID, or to ALL.",
    "subj_prompt": "Subj: ",
    "subj_needed": "A subject is required.",
    "topic_prompt": "Topic: ",
    "topic_unknown": 'Unknown topic "%(what)s".  Topics: %(topics)s.',
    "text_intro": "Type your message.  End it with CTRL/Z, or press CTRL/C to quit:",
    "cancelled": "Message cancelled.",
    "not_posted": "Message not posted.",
    "added": "Message %(number)d added to the %(name)s Forum.",
    "reply_added": "Message %(number)d added, a reply to message %(reply_to)d.",
    "no_message": "Message %(number)d not found.",
    "no_current": "No current message; give its number, as in REPLY 1234.",
    # topic selection
    "set_enter": "Topic selection for the %(name)s Forum: SET, CLEAR, SHOW, EXIT, QUIT.",
    "set_one": "Topic %(topic)s selected.",
    "set_all": "All topics selected.",
    "clear_one": "Topic %(topic)s cleared.",
    "clear_all": "All topics cleared.",
    "no_topic": 'Unknown topic "%(what)s".',
    "show_head": "Topics selected in the %(name)s Forum:",
    "show_none": "No topic is selected.",
    "changed": "You have made a change to your topic selection.",
    "save_prompt": "Save it (Y/N)? ",
    "saved": "Topic selection saved.",
    "kept": "Topic selection left as it was.",
    "help": "Commands: READ [NEW] [NS] [FT] [n | a-b | WAITING | SINCE mm/dd], HIGH n | NEW, "
            "ADD, REPLY n, SET, FORUM, GO, EXIT",
}

TOPIC_COLUMN = 20       # SHOW prints the topics in columns this wide


def say(key, **values):
    return (PHRASES[key] % values) if values else PHRASES[key]


def is_word(given, full, least=3):
    given = given.upper()
    return len(given) >= min(least, len(full)) and full.startswith(given)


def now_stamp():
    when = datetime.datetime.now()
    return "%d-%s-%04d %02d:%02d" % (when.day, MONTHS[when.month - 1], when.year,
                                      when.hour, when.minute)


def parse_stamp(text):
    """"14-DEC-2026 09:05" (the time may be missing) as a datetime, or None."""
    m = re.match(r"\s*(\d{1,2})-([A-Za-z]{3})-(\d{4})(?:\s+(\d{1,2}):(\d{2}))?", text or "")
    if not m or m.group(2).upper() not in MONTHS:
        return None
    try:
        return datetime.datetime(int(m.group(3)), MONTHS.index(m.group(2).upper()) + 1,
                                 int(m.group(1)), int(m.group(4) or 0), int(m.group(5) or 0))
    except ValueError:
        return None


def since_date(text, today=None):
    """The day a SINCE names.  mm/dd is the latest such day not after today;
    mm/dd/yy puts 51-99 in the 1900s and 00-50 in the 2000s; mm/dd/yyyy and
    d-MON-yyyy are taken as they stand.  None when it is no date."""
    today = today or datetime.date.today()
    m = re.fullmatch(r"(\d{1,2})/(\d{1,2})(?:/(\d{2}|\d{4}))?", text)
    if m:
        month, day, year = int(m.group(1)), int(m.group(2)), m.group(3)
        if year is None:
            for back in range(9):       # 29 February waits up to eight years
                try:
                    when = datetime.date(today.year - back, month, day)
                except ValueError:
                    if not (month == 2 and day == 29):
                        return None
                    continue
                if when <= today:
                    return when
            return None
        year = int(year)
        if len(m.group(3)) == 2:
            year += 1900 if year >= 51 else 2000
        try:
            return datetime.date(year, month, day)
        except ValueError:
            return None
    stamp = parse_stamp(text)
    return stamp.date() if stamp else None


# ---------------------------------------------------------------------------
# The SIG files


class SigStore:
    """sigs/ID.json of the state directory.  Every change is a read, modify
    and write under the state's lock, so sessions in parallel and a test
    writing between sessions see whole files."""

    def __init__(self, state):
        self.state = state

    def path(self, sid):
        return self.state.path("sigs", sid + ".json")

    def ids(self):
        try:
            names = os.listdir(self.state.path("sigs"))
        except FileNotFoundError:
            return []
        return sorted(n[:-5] for n in names if n.endswith(".json"))

    def load(self, sid):
        with self.state.lock:
            with open(self.path(sid)) as f:
                return normalise(json.load(f))

    def save(self, sid, sig):
        with self.state.lock:
            tmp = self.path(sid) + ".tmp"
            with open(tmp, "w") as f:
                json.dump(sig, f, indent=1)
            os.replace(tmp, self.path(sid))

    def all(self):
        sigs = []
        for sid in self.ids():
            try:
                sigs.append((sid, self.load(sid)))
            except (OSError, ValueError):
                self.state.log(0, "error", "sigs/%s.json cannot be read" % sid)
        return sigs

    def update(self, sid, change):
        """change(sig) edits the SIG in place; its result is returned."""
        with self.state.lock:
            sig = self.load(sid)
            result = change(sig)
            self.save(sid, sig)
            return result


def normalise(sig):
    sig.setdefault("code", "")
    sig.setdefault("name", "")
    sig["topics"] = list(sig.get("topics") or ["General"])
    if sig.get("members") is not None:
        sig["members"] = [m.upper() for m in sig["members"]]
    users = {}
    for name, info in (sig.get("users") or {}).items():
        info = dict(info)
        info.setdefault("name", "")
        info.setdefault("high", 0)
        info.setdefault("cleared", [])
        info.setdefault("received", [])
        users[name.upper()] = info
    sig["users"] = users
    number = 1
    msgs = []
    for m in sig.get("messages") or []:
        m = dict(m)
        if not m.get("number"):
            m["number"] = number
        number = max(number, int(m["number"]) + 1)
        m.setdefault("date", now_stamp())
        m.setdefault("topic", sig["topics"][0])
        m.setdefault("subj", "")
        m.setdefault("from", "SYSOP")
        m["to"] = (m.get("to") or "ALL").upper()
        m.setdefault("text", "")
        m["reply_to"] = int(m.get("reply_to") or 0)
        msgs.append(m)
    msgs.sort(key=lambda m: m["number"])
    sig["messages"] = msgs
    sig["next_number"] = max(int(sig.get("next_number") or 1), number)
    return sig


def thread_order(msgs):
    """Each message followed by its replies (and theirs) among msgs; a
    message whose parent is not among them starts a thread."""
    numbers = {m["number"] for m in msgs}
    children = {}
    for m in msgs:
        if m["reply_to"] in numbers:
            children.setdefault(m["reply_to"], []).append(m)
    out, seen = [], set()

    def walk(m):
        seen.add(m["number"])
        out.append(m)
        for child in children.get(m["number"], []):
            if child["number"] not in seen:
                walk(child)

    for m in msgs:
        if m["reply_to"] not in numbers:
            walk(m)
    for m in msgs:              # a seeded loop of replies has no first message
        if m["number"] not in seen:
            walk(m)
    return out


# ---------------------------------------------------------------------------
# The forum dialogue of one session


class Forums:
    def __init__(self, session):
        self.s = session
        self.store = SigStore(session.state)
        self.sid = None
        self.current = None         # the message last shown, for REPLY alone

    # small helpers ---------------------------------------------------------

    def say(self, key, **values):
        text = say(key, **values)
        self.s.send(("" if self.s.line.at_bol else "\r\n") + text + "\r\n")

    def ask(self, prompt):
        return self.s.ask(prompt)

    def sig(self):
        return self.store.load(self.sid)

    def member(self, sig):
        return sig["users"].get(self.s.user)

    # reaching a forum ------------------------------------------------------

    def command(self, text):
        """A forum line typed at MAIN>: [GO] [code] [name] FORUM.  True when
        it was one (entered or not)."""
        words = [w.upper() for w in text.split()]
        if words and words[0] == "GO":
            words = words[1:]
        if not words or not is_word(words[-1], "FORUM", 2):
            return False
        self.s.point("sig")
        sid = self.find(words[:-1])
        if sid and self.enter(sid):
            self.run(sid)
        return True

    def find(self, target):
        """The SIG named by the words before FORUM: none for the home SIG,
        "code name" (the name's first letters), or the name alone for a SIG
        of the main menu (code MAI...)."""
        sigs = self.store.all()
        if not target:
            home = str(self.s.state.users().get(self.s.user, {}).get("default_sig") or "")
            for sid, sig in sigs:
                if (home and home.upper() in (sid.upper(), sig["name"].upper())) or \
                        (not home and sig.get("default")):
                    return sid
            self.say("no_home_sig")
            return None
        if len(target) <= 2:
            area, abbr = (target if len(target) == 2 else ("", target[0]))
            for sid, sig in sigs:
                code = sig["code"].upper()
                if (code == area if area else code.startswith("MAI")) \
                        and sig["name"].upper().startswith(abbr):
                    return sid
        self.say("unknown_sig", what=" ".join(target))
        return None

    def enter(self, sid):
        sig = self.store.load(sid)
        name = sig["name"]
        if sig.get("members") is not None and self.s.user not in sig["members"]:
            self.s.log("forum", "%s refused from %s" % (self.s.user, sid))
            self.say("nonmember", name=name)
            return False
        if self.member(sig) is None and not self.join(sid, sig):
            return False
        sig = self.store.load(sid)
        self.sid = sid
        self.current = None
        self.s.send("\r\n")
        self.say("welcome", name=name)
        msgs = sig["messages"]
        if msgs:
            self.say("count", name=name, low=msgs[0]["number"], high=msgs[-1]["number"])
            high = self.member(sig)["high"]
            self.say("new_count", new=sum(1 for m in msgs if m["number"] > high))
        else:
            self.say("empty", name=name)
        self.s.log("forum", "%s in %s" % (self.s.user, sid))
        return True

    def join(self, sid, sig):
        """First visit: the member's name, interests, and the yes to join."""
        self.s.point("join")
        name = sig["name"]
        self.say("first_visit", name=name)
        self.say("name_question")
        member = ""
        for _ in range(5):
            text, end = self.ask(say("name_prompt"))
            if end == "^C":
                break
            if end == "cr" and text.strip() not in ("", "/"):
                member = " ".join(text.split())
                break
        if not member:
            self.say("not_joined", name=name)
            return False
        interests, end = self.ask(say("interests_prompt"))
        if end == "^C":
            self.say("not_joined", name=name)
            return False
        for _ in range(5):
            answer, end = self.ask(say("join_prompt", name=name, member=member))
            answer = answer.strip().upper()
            if end == "^C" or answer.startswith("N"):
                break
            if answer.startswith("Y"):
                def record(sig):
                    sig["users"][self.s.user] = {
                        "name": member, "interests": interests.strip(),
                        "joined": now_stamp(), "high": 0, "cleared": [], "received": []}
                self.store.update(sid, record)
                self.s.log("forum", "%s joined %s as %s" % (self.s.user, sid, member))
                self.say("joined", member=member)
                return True
        self.say("not_joined", name=name)
        return False

    # FORUM> ----------------------------------------------------------------

    def run(self, sid):
        """The forum prompt until the caller leaves for MAIN> (EXIT, QUIT,
        ^Z, or a GO elsewhere that comes back there)."""
        self.sid = sid
        while True:
            text, end = self.s.line.read_line(self.s.prompt(say("forum_area"), "forum"))
            if end == "^Z":
                self.say("leave", name=self.sig()["name"])
                return
            if end == "^C" or self.s.common(text):
                continue
            words = text.split()
            head = words[0].upper()
            args = words[1:]
            if head == "GO":
                rest = [w.upper() for w in args]
                if rest and is_word(rest[-1], "FORUM", 2):
                    self.s.point("sig")
                    target = self.find(rest[:-1])
                    if target and self.enter(target):
                        self.sid = target
                elif rest and is_word(rest[0], "MAIL", 3):
                    self.s.mail_area()
                    return
                elif rest and rest[-1] in ("CONF", "CONFERENCE"):
                    self.s.conference.command(" ".join(rest))
                    return
                elif rest and (is_word(rest[0], "WORKSPACE", 3) or rest[0] == "WS"):
                    self.s.workspace()
                    return
                else:
                    self.s.parse_error(text)
            elif is_word(head, "FORUM", 2):
                self.enter(self.sid)
            elif is_word(head, "EXIT", 2) or is_word(head, "QUIT", 1):
                self.say("leave", name=self.sig()["name"])
                return
            elif is_word(head, "READ", 3):
                self.read(text, args)
            elif is_word(head, "HIGH", 2):
                self.high(text, args)
            elif is_word(head, "ADD", 2):
                self.add()
            elif is_word(head, "REPLY", 3):
                self.reply(text, args)
            elif is_word(head, "SET", 2):
                self.topic_settings(args)
            elif is_word(head, "HELP", 1) or head == "?":
                self.say("help")
            else:
                self.s.parse_error(text)

    # the high message number ----------------------------------------------

    def high(self, text, args):
        sig = self.sig()
        if not args:
            self.say("high_is", high=self.member(sig)["high"])
            return
        word = args[0].upper()
        if is_word(word, "NEW", 3):
            value = 0                   # every message counts as new again
        elif word.isdigit():
            if int(word) < 1:
                self.say("high_bad")
                return
            top = sig["messages"][-1]["number"] if sig["messages"] else 0
            value = min(int(word), top)
        else:
            self.s.parse_error(text)
            return

        def record(sig):
            sig["users"][self.s.user]["high"] = value
        self.store.update(self.sid, record)
        self.s.log("forum", "%s high %d in %s" % (self.s.user, value, self.sid))
        self.say("high_now", high=value)

    # reading ---------------------------------------------------------------

    def read(self, text, args):
        """READ [NEW] [NS] [FT] [n | a-b | WAITING | SINCE date]: the
        selection in number order (FT: in thread order), each message ended
        by the separator line."""
        nonstop = thread = False
        select = None
        words = list(args)
        while words:
            word = words.pop(0).upper()
            if word == "NS":
                nonstop = True
            elif word == "FT":
                thread = True
            elif select is not None:
                select = "bad"
            elif word == "NEW":
                select = ("new",)
            elif is_word(word, "WAITING", 4):
                select = ("waiting",)
            elif is_word(word, "SINCE", 3) and words:
                what = words.pop(0)
                day = since_date(what)
                if day is None:
                    self.say("bad_date", what=what)
                    return
                select = ("since", day)
            elif word.isdigit():
                select = ("from", int(word))
            elif re.fullmatch(r"\d+-\d+", word):
                a, b = (int(x) for x in word.split("-"))
                select = ("range", a, b) if a <= b else "bad"
            else:
                select = "bad"
        if select == "bad":
            self.s.parse_error(text)
            return
        select = select or ("new",)
        sig = self.sig()
        me = self.member(sig)
        kind = select[0]
        if kind == "new":
            passed = [m for m in sig["messages"] if m["number"] > me["high"]]
        elif kind == "from":
            passed = [m for m in sig["messages"] if m["number"] >= select[1]]
        elif kind == "range":
            passed = [m for m in sig["messages"] if select[1] <= m["number"] <= select[2]]
        elif kind == "since":
            start = datetime.datetime.combine(select[1], datetime.time())
            passed = [m for m in sig["messages"]
                      if (parse_stamp(m["date"]) or start) >= start]
        else:
            passed = [m for m in sig["messages"]
                      if m["to"] == self.s.user and m["number"] not in me["received"]]
        if kind == "waiting":
            shown = passed
        else:
            cleared = {t.upper() for t in me["cleared"]}
            shown = [m for m in passed if m["topic"].upper() not in cleared]
        if thread:
            shown = thread_order(shown)
        self.s.point("read")
        if not shown:
            self.say({"new": "no_new", "waiting": "none_waiting"}.get(kind, "none_found"))
            return
        done = []
        for i, m in enumerate(shown):
            self.s.point("message")
            self.s.send(self.render(m))
            done.append(m)
            if not nonstop and i + 1 < len(shown):
                answer, end = self.ask(say("more"))
                if end != "cr" or answer.strip().upper().startswith("Q"):
                    break
        self.current = done[-1]["number"]
        whole = len(done) == len(shown)
        top = max(m["number"] for m in (passed if whole else done))
        mine = [m["number"] for m in done if m["to"] == self.s.user]

        def record(sig):
            user = sig["users"][self.s.user]
            if kind != "waiting":
                user["high"] = max(user["high"], top)
            user["received"] = sorted(set(user["received"]) | set(mine))
        self.store.update(self.sid, record)
        self.s.log("forum", "%s read %s in %s" % (
            self.s.user, ",".join(str(m["number"]) for m in done), self.sid))

    def render(self, m):
        stamp = m["date"].split()
        date = stamp[0] if stamp else ""
        clock = stamp[1] if len(stamp) > 1 else "00:00"
        subject = m["subj"]
        if m["reply_to"]:
            subject += say("reply_mark", reply_to=m["reply_to"])
        lines = ["%d %s %s %s" % (m["number"], date, m["topic"], clock),
                 subject,
                 "From: %s  To: %s" % (m["from"], m["to"]),
                 ""]
        body = m["text"].replace("\r\n", "\n").replace("\r", "\n")
        lines.extend(body.rstrip("\n").split("\n") if body else [])
        lines.append(say("separator"))
        return "".join(line + "\r\n" for line in lines)

    # posting ---------------------------------------------------------------

    def add(self):
        self.s.point("add")
        to = self.ask_to("ALL")
        if to is None:
            return
        subj = None
        for _ in range(3):
            self.s.point("subj")
            text, end = self.ask(say("subj_prompt"))
            if end != "cr" or text.strip() == "/":
                break
            if text.strip():
                subj = text.strip()
                break
            self.say("subj_needed")
        if subj is None:
            self.say("not_posted")
            return
        topic = self.ask_topic()
        if topic is None:
            return
        self.post(to, subj, topic, 0)

    def reply(self, text, args):
        if args and not args[0].isdigit():
            self.s.parse_error(text)
            return
        number = int(args[0]) if args else self.current
        if number is None:
            self.say("no_current")
            return
        sig = self.sig()
        original = next((m for m in sig["messages"] if m["number"] == number), None)
        if original is None:
            self.say("no_message", number=number)
            return
        self.s.point("reply")
        to = self.ask_to(original["from"].upper())
        if to is None:
            return
        subj = original["subj"]
        if not subj.upper().startswith("RE:"):
            subj = "RE: " + subj
        self.post(to, subj, original["topic"], number)

    def ask_to(self, default):
        for _ in range(3):
            text, end = self.ask(say("to_prompt"))
            if end != "cr" or text.strip() == "/":
                break
            words = text.split()
            if len(words) <= 1:
                return words[0].upper() if words else default
            self.say("to_bad")
        self.say("not_posted")
        return None

    def ask_topic(self):
        topics = self.sig()["topics"]
        for _ in range(3):
            self.s.point("topic")
            text, end = self.ask(say("topic_prompt"))
            if end != "cr" or text.strip() == "/":
                break
            topic = self.topic_named(topics, text.strip()) if text.strip() else topics[0]
            if topic:
                return topic
            self.say("topic_unknown", what=text.strip(), topics=", ".join(topics))
        self.say("not_posted")
        return None

    @staticmethod
    def topic_named(topics, text):
        """A topic by its whole name or its first letters, any case."""
        want = " ".join(text.split()).upper()
        for t in topics:
            if t.upper() == want:
                return t
        for t in topics:
            if want and t.upper().startswith(want):
                return t
        return None

    def post(self, to, subj, topic, reply_to):
        self.s.point("post")
        self.s.send(say("text_intro") + "\r\n")
        body = self.s.line.read_text()
        if body is None:
            self.say("cancelled")
            return
        self.s.point("posted")
        date = now_stamp()

        def record(sig):
            number = sig["next_number"]
            sig["next_number"] = number + 1
            sig["messages"].append({
                "number": number, "date": date, "topic": topic, "subj": subj,
                "from": self.s.user, "to": to, "text": body, "reply_to": reply_to})
            self.s.state.append_record("forum_posts.jsonl", {
                "seq": self.s.state.count_records("forum_posts.jsonl") + 1,
                "sig": self.sid, "code": sig["code"], "name": sig["name"],
                "number": number, "from": self.s.user, "to": to, "subj": subj,
                "topic": topic, "reply_to": reply_to, "text": body, "date": date})
            return number, sig["name"]
        number, name = self.store.update(self.sid, record)
        self.s.log("forum", "%s posted %d in %s" % (self.s.user, number, self.sid))
        if reply_to:
            self.say("reply_added", number=number, reply_to=reply_to)
        else:
            self.say("added", number=number, name=name)

    # topic selection -------------------------------------------------------

    def topic_settings(self, args):
        """SET-FORUM>: a working copy of the member's selection; EXIT asks
        to save it when it differs, QUIT drops it."""
        sig = self.sig()
        topics = sig["topics"]
        saved = {t for t in topics if t.upper() in
                 {c.upper() for c in self.member(sig)["cleared"]}}
        cleared = set(saved)
        self.say("set_enter", name=sig["name"])
        if args:
            self.select(topics, cleared, "SET", args[0])
        while True:
            text, end = self.s.line.read_line(self.s.prompt(say("set_area"), "set"))
            if end == "^C" or (end == "cr" and self.s.common(text)):
                continue
            words = text.split()
            head = words[0].upper() if words else ""
            if end == "^Z" or is_word(head, "EXIT", 2):
                break
            if is_word(head, "QUIT", 1):
                return
            if is_word(head, "SET", 2) or is_word(head, "CLEAR", 2):
                if len(words) < 2:
                    self.s.parse_error(text)
                else:
                    self.select(topics, cleared, "CLEAR" if head.startswith("C") else "SET",
                                words[1])
            elif is_word(head, "SHOW", 2):
                self.show(sig["name"], [t for t in topics if t not in cleared])
            else:
                self.s.parse_error(text)
        if cleared == saved:
            return
        self.s.point("change")
        self.say("changed")
        while True:
            answer, end = self.ask(say("save_prompt"))
            answer = answer.strip().upper()
            if answer.startswith("Y") or answer.startswith("N") or end == "^C":
                break
        if not answer.startswith("Y"):
            self.say("kept")
            return

        def record(sig):
            sig["users"][self.s.user]["cleared"] = [t for t in topics if t in cleared]
        self.store.update(self.sid, record)
        self.s.log("forum", "%s cleared %s in %s" % (
            self.s.user, ",".join(t for t in topics if t in cleared) or "nothing", self.sid))
        self.say("saved")

    def select(self, topics, cleared, verb, what):
        if what == "*":
            if verb == "SET":
                cleared.clear()
                self.say("set_all")
            else:
                cleared.update(topics)
                self.say("clear_all")
            return
        topic = self.topic_named(topics, what)
        if topic is None:
            self.say("no_topic", what=what)
        elif verb == "SET":
            cleared.discard(topic)
            self.say("set_one", topic=topic)
        else:
            cleared.add(topic)
            self.say("clear_one", topic=topic)

    def show(self, name, selected):
        if not selected:
            self.say("show_none")
            return
        per_line = max(1, self.s.width // TOPIC_COLUMN)
        rows = ["".join(t.ljust(TOPIC_COLUMN) for t in selected[i:i + per_line]).rstrip()
                for i in range(0, len(selected), per_line)]
        self.say("show_head", name=name)
        self.s.send("".join(r + "\r\n" for r in rows))
