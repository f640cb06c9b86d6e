"""The SIG databases of the QUORRA test service.

Each SIG's file (sigs/ID.json, forums.py) may hold "entries": the files of
its databases, filed under the SIG's topics.  A session that has been in a
SIG's forum reaches them from MAIN> with "DA topic", lists them at the
"DBASES:TOPIC> " prompt (DIR, R), shows one entry and downloads its files
at "ACTION> ", and files new ones through the "SUBMIT> " form.  README.md
beside this file describes the dialogue and the state.

Every text the host prints in the database area is in PHRASES.
"""

import os
import re
import shutil

import forums

PHRASES = {
    # reaching the databases
    "no_sig": "Enter a SIG first, as in GO code name FORUM; its databases follow.",
    "enter": "Databases of the %(name)s SIG, topic %(topic)s: %(count)d %(entries)s.",
    "unknown_topic": 'Unknown topic "%(what)s".  Topics: %(topics)s.',
    "topic_set": "Topic set to %(topic)s.",
    "leave": "Leaving the %(name)s databases.",
    # listings
    "empty": "No entries in topic %(topic)s.",
    "end": "End of the %(topic)s entries.",
    "no_entry": 'No entry "%(what)s" in topic %(topic)s.',
    "separator": "-*-",
    # downloads
    "no_file": "Entry %(number)d has no file %(file)s.",
    "sending": "Ok, sending %(file)s (%(bytes)d bytes) by %(protocol)s.",
    "sent": "Transfer complete.",
    "not_sent": "Transfer failed.",
    # the submission form
    "submit_intro": "Submitting a file to topic %(topic)s of the %(name)s databases.",
    "submit_complete": "You may fill in the complete form question by question instead.",
    "submit_guided": "Fill in the complete form question by question (Y/N)? ",
    "guided_gone": "The guided form is closed; use the SUBMIT commands.",
    "submit_help": "Commands: DES, TOP topic, FILE type, KEY, NAME title, CHO XM|YM|K|Z|YB, UPL, EXIT.",
    "des_intro": "Describe the file in up to 20 lines.  Type Help for the rules.",
    "des_begin": "Press RETURN to begin: ",
    "des_rules": "Say what the file is, what it needs and who may use it.",
    "des_type": "Type the description; end it with CTRL/Z:",
    "des_stored": "Description stored, %(lines)d lines.",
    "topic_now": "Topic: %(topic)s.",
    "type_now": "File type: %(type)s.",
    "key_list": "Keywords: UTILITY GAME TEXT PICTURE DATA, or OTHER for your own.",
    "key_prompt": "Keyword: ",
    "key_type": "Type your keywords; end them with CTRL/Z:",
    "key_stored": "Keywords stored.",
    "title_now": "Title: %(title)s.",
    "protocol_now": "Protocol: %(protocol)s.",
    "protocol_bad": "Choose XM, YM, K, Z or YB.",
    "incomplete": "The form is not complete: %(what)s.",
    "file_prompt": "Filename: ",
    "file_bad": "A plain file name, please.",
    "release_prompt": "Mail you a note when the file is released (Y/N)? ",
    "begin_prompt": "Begin the upload now (Y/N)? ",
    "text_prompt": "Is %(file)s a text file (Y/N)? ",
    "type_prompt": "Transfer type, TEXT or BINARY (T/B)? ",
    "upload_start": "Ok, start the %(protocol)s upload of %(file)s now.",
    "received": "%(file)s received, size = %(bytes)d bytes.",
    "upload_failed": "Upload failed, nothing stored.",
    "retry_prompt": "Go on uploading (Y/N)? ",
    "retry_later": "Start it again with UPL.",
    "name_prompt": "File it under which name? ",
    "filed": "Thank you.  %(file)s is entry %(number)d of topic %(topic)s.",
    "cancelled": "Submission cancelled.",
    "no_answer": "No answer: the submission form is cleared.",
}

# Protocol words of the ACTION> downloads and of the form's CHO: the name
# the host gives it, how it sends (lrzsz) and how it receives.
PROTOCOLS = {
    "XM": ("XMODEM", ["sx", "-y"], ["rx", "-y", "-c"]),
    "YM": ("XMODEM-1K", ["sx", "-y", "-k"], ["rx", "-y", "-c"]),
    "K": ("KERMIT", ["sx", "-y", "-k"], ["rx", "-y", "-c"]),
    "Z": ("ZMODEM", ["sz", "-y", "-e"], ["rz", "-y", "-e"]),
    "YB": ("YMODEM", ["sb", "-y", "-k"], ["rb", "-y"]),
}

DESCRIPTION_LINES = 20


def say(key, **values):
    return (PHRASES[key] % values) if values else PHRASES[key]


def prompt_word(topic):
    """The topic as the DBASES: prompt shows it: upper case, letters and digits."""
    return re.sub(r"[^A-Z0-9]", "", topic.upper())


def normalise_entries(sig):
    """The SIG's entries with their defaults; numbers given in file order."""
    number = 1
    out = []
    for e in sig.get("entries") or []:
        e = dict(e)
        if not e.get("number"):
            e["number"] = number
        number = max(number, int(e["number"]) + 1)
        e.setdefault("topic", sig["topics"][0])
        e.setdefault("title", "")
        e.setdefault("type", "Program")
        e.setdefault("date", forums.now_stamp())
        e.setdefault("uploader", "SYSOP")
        e.setdefault("description", "")
        e.setdefault("keywords", "")
        if not e.get("members"):
            e["members"] = [{"file": e.get("file", ""), "data_file": e.get("data_file", "")}]
        out.append(e)
    return out


def newest_first(entries):
    return sorted(entries, key=lambda e: (forums.parse_stamp(e["date"]) or forums.parse_stamp("1-JAN-1900"),
                                          e["number"]), reverse=True)


class Databases:
    """The database dialogue of one session."""

    def __init__(self, session):
        self.s = session
        self.store = forums.SigStore(session.state)
        self.sid = None
        self.topic = None

    # small helpers ---------------------------------------------------------

    def say(self, key, **values):
        self.s.send(("" if self.s.line.at_bol else "\r\n") + say(key, **values) + "\r\n")

    def sig(self):
        sig = self.store.load(self.sid)
        sig["entries"] = normalise_entries(sig)
        return sig

    def entries(self, sig=None):
        sig = sig or self.sig()
        return newest_first([e for e in sig["entries"] if e["topic"] == self.topic])

    def data_path(self, member):
        path = member.get("data_file") or ""
        return self.s.state.path(path) if path else ""

    def member_size(self, member):
        path = self.data_path(member)
        return os.path.getsize(path) if path and os.path.exists(path) else 0

    def timeout(self):
        return float(self.s.cfg.get("submit_timeout", 120))

    def withheld(self, name):
        """The fault switch withhold_prompt: this question is not printed
        (the Nth time with name:N), and the host waits for its answer all
        the same."""
        n = self.s.point_hits.get("withhold " + name, 0) + 1
        self.s.point_hits["withhold " + name] = n
        for entry in self.s.fault_list("withhold_prompt"):
            where, _, count = entry.partition(":")
            if where == name and (not count or int(count) == n):
                self.s.log("fault", "withhold %s (%d)" % (name, n))
                return True
        return False

    def ask(self, name, prompt):
        """A question of the form; None when no answer came in time."""
        if not self.withheld(name):
            self.s.send(("" if self.s.line.at_bol else "\r\n") + prompt)
        text, end = self.s.line.read_line(prompt, timeout=self.timeout())
        if end is None:
            return None, None
        return text, end

    # reaching the databases ------------------------------------------------

    def command(self, text):
        """A DA line typed at MAIN>.  True when it was one."""
        words = text.split()
        if not words or not forums.is_word(words[0], "DATABASES", 2):
            return False
        sid = self.s.forums.sid
        if sid is None:
            self.say("no_sig")
            return True
        self.sid = sid
        topic = self.topic_named(" ".join(words[1:]))
        if topic is None:
            return True
        self.topic = topic
        sig = self.sig()
        count = len(self.entries(sig))
        self.say("enter", name=sig["name"], topic=topic, count=count,
                 entries="entry" if count == 1 else "entries")
        self.s.log("dbases", "%s in %s %s" % (self.s.user, sid, topic))
        self.run()
        return True

    def topic_named(self, text):
        topics = self.sig()["topics"]
        if not text.strip():
            return topics[0]
        topic = forums.Forums.topic_named(topics, text)
        if topic is None:
            self.say("unknown_topic", what=text.strip(), topics=", ".join(topics))
        return topic

    def prompt(self):
        return self.s.prompt("DBASES:" + prompt_word(self.topic), "dbases")

    def set_topic(self, args):
        topic = self.topic_named(" ".join(args))
        if topic is not None:
            self.topic = topic
            self.say("topic_set", topic=topic)

    # DBASES:TOPIC> ---------------------------------------------------------

    def run(self):
        while True:
            text, end = self.s.line.read_line(self.prompt())
            if end == "^Z":
                break
            if end == "^C" or self.s.common(text):
                continue
            words = text.split()
            head, args = words[0].upper(), words[1:]
            if forums.is_word(head, "EXIT", 2) or forums.is_word(head, "QUIT", 1):
                break
            if forums.is_word(head, "SET", 2) or forums.is_word(head, "DATABASES", 2):
                self.set_topic(args)
            elif forums.is_word(head, "DIRECTORY", 3):
                self.directory([a.upper() for a in args])
            elif head == "R" or (forums.is_word(head, "READ", 3) and not args):
                self.read_newest()
            elif forums.is_word(head, "READ", 3):
                self.read_title(" ".join(args))
            elif forums.is_word(head, "SUBMIT", 3):
                self.submit()
            elif forums.is_word(head, "HELP", 1):
                self.s.send("Commands: SET topic, DIR [FULL] [NS], R, READ title, SUB, EXIT\r\n")
            else:
                self.s.parse_error(text)
        self.say("leave", name=self.sig()["name"])

    def directory(self, args):
        shown = self.entries()
        if not shown:
            self.say("empty", topic=self.topic)
            return
        self.s.point("list")
        for e in shown:
            if "FULL" in args:
                self.s.send(self.render(e) + say("separator") + "\r\n")
            else:
                self.s.send("%4d %-12s %s %s\r\n" % (e["number"], e["members"][0]["file"],
                                                      e["date"].split()[0], e["title"]))

    def read_newest(self):
        """R: the newest entry first; at ACTION> N shows the next older one."""
        shown = self.entries()
        if not shown:
            self.say("empty", topic=self.topic)
            return
        self.s.point("list")
        for i, e in enumerate(shown):
            self.s.send(self.render(e))
            if self.action(e) != "next":
                return
        self.say("end", topic=self.topic)

    def read_title(self, title):
        """READ title: the entry of that title, or of that file name."""
        want = " ".join(title.split()).upper()
        for e in self.entries():
            if want in (e["title"].upper(), e["members"][0]["file"].upper()):
                self.s.send(self.render(e))
                self.action(e)
                return
        self.say("no_entry", what=title.strip(), topic=self.topic)

    def render(self, e):
        members = e["members"]
        lines = ["Name: %s" % e["title"]]
        if len(members) == 1:
            lines.append("Type: %s  File: %s" % (e["type"], members[0]["file"]))
        else:
            lines.append("Type: %s  Files: %d" % (e["type"], len(members)))
        lines.append("Date: %s  By: %s" % (e["date"], e["uploader"]))
        if len(members) == 1:
            lines.append("Size: %d" % self.member_size(members[0]))
        else:
            lines.append("Contents: %d files" % len(members))
            lines.extend("%d %s %d" % (i + 1, m["file"], self.member_size(m))
                         for i, m in enumerate(members))
        keywords = " ".join(e["keywords"].split())
        if keywords:
            lines.append("Keywords: %s" % keywords)
        lines.append("")
        body = e["description"].replace("\r\n", "\n").replace("\r", "\n").rstrip("\n")
        lines.extend(body.split("\n") if body else [])
        return "".join(line + "\r\n" for line in lines)

    # ACTION> ---------------------------------------------------------------

    def action(self, e):
        """The prompt after an entry.  "next" when N asked for the next
        one; anything else ends the listing."""
        while True:
            text, end = self.s.line.read_line(self.s.prompt("ACTION", "action"))
            if end == "^Z":
                return "exit"
            if end == "^C" or self.s.common(text):
                continue
            words = text.split()
            head, args = words[0].upper(), words[1:]
            if head in ("N", "NEXT"):
                return "next"
            if head in PROTOCOLS:
                if len(args) == 1 and args[0].isdigit():
                    self.download(e, head, int(args[0]))
                else:
                    self.s.parse_error(text)
            elif forums.is_word(head, "SET", 2):
                self.set_topic(args)
                return "exit"
            elif forums.is_word(head, "EXIT", 2) or forums.is_word(head, "QUIT", 1):
                return "exit"
            else:
                self.s.parse_error(text)

    def download(self, e, word, n):
        members = e["members"]
        if n < 1 or n > len(members) or not self.data_path(members[n - 1]):
            self.say("no_file", number=e["number"], file=n)
            return
        member = members[n - 1]
        path = self.data_path(member)
        self.s.point("download")
        protocol, send, _ = PROTOCOLS[word]
        self.say("sending", file=member["file"], bytes=os.path.getsize(path), protocol=protocol)
        folder = self.s.state.path("tmp", "db%d" % self.s.line.cid)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        shutil.copyfile(path, os.path.join(folder, member["file"]))
        if word == "Z":
            self.s.zmodem_sender_wait()
        try:
            ok = self.s.transfer(send + [member["file"]], folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        self.s.state.append_record("db_downloads.jsonl", {
            "seq": self.s.state.count_records("db_downloads.jsonl") + 1,
            "user": self.s.user, "sig": self.sid, "entry": e["number"], "title": e["title"],
            "member": n, "file": member["file"], "protocol": protocol, "ok": ok,
            "bytes": os.path.getsize(path)})
        self.say("sent" if ok else "not_sent")

    # SUBMIT> ---------------------------------------------------------------

    def submit(self):
        """The submission form.  Nothing is filed until the file has come
        and the form is whole; a question left unanswered clears the form."""
        sig = self.sig()
        self.s.point("submit")
        self.say("submit_intro", topic=self.topic, name=sig["name"])
        self.say("submit_complete")
        answer, end = self.ask("guided", say("submit_guided"))
        if answer is None or end != "cr":
            self.say("cancelled")
            return
        if answer.strip().upper().startswith("Y"):
            self.say("guided_gone")
        form = self.new_form()
        while True:
            text, end = self.s.line.read_line(self.s.prompt("SUBMIT", "submit_prompt"))
            if end == "^Z":
                return
            if end == "^C" or self.s.common(text):
                continue
            words = text.split()
            head, rest = words[0].upper(), text.strip()[len(words[0]):].strip()
            if forums.is_word(head, "EXIT", 2) or forums.is_word(head, "QUIT", 1):
                return
            done = self.form_command(form, head, rest, text)
            if done is None:
                self.say("no_answer")
                form = self.new_form()
            elif done:
                form = self.new_form()

    def new_form(self):
        return {"topic": self.topic, "type": "Program", "title": "", "description": None,
                "keywords": "", "protocol": None}

    def form_command(self, form, head, rest, text):
        """One SUBMIT> command.  True when a file was filed (the form starts
        afresh), None when a question went unanswered, else False."""
        if forums.is_word(head, "DESCRIPTION", 3):
            return self.describe(form)
        if forums.is_word(head, "TOPIC", 3):
            topic = self.topic_named(rest) if rest else None
            if topic:
                form["topic"] = topic
                self.say("topic_now", topic=topic)
        elif forums.is_word(head, "FILE", 3) or forums.is_word(head, "NAME", 3):
            field = "type" if head.startswith("F") else "title"
            if rest:
                form[field] = rest
                self.say(field + "_now", **{field: rest})
            else:
                self.s.parse_error(text)
        elif forums.is_word(head, "KEYWORDS", 3):
            return self.keywords(form)
        elif forums.is_word(head, "CHOOSE", 3):
            word = rest.upper()
            if word in PROTOCOLS:
                form["protocol"] = word
                self.say("protocol_now", protocol=PROTOCOLS[word][0])
            else:
                self.say("protocol_bad")
        elif forums.is_word(head, "UPLOAD", 3):
            return self.upload(form)
        elif forums.is_word(head, "HELP", 1):
            self.say("submit_help")
        else:
            self.s.parse_error(text)
        return False

    def describe(self, form):
        self.say("des_intro")
        while True:
            answer, end = self.ask("help", say("des_begin"))
            if answer is None:
                return None
            if end != "cr":
                self.say("cancelled")
                return False
            if not answer.strip():
                break
            self.say("des_rules")
        self.s.point("describe")
        self.say("des_type")
        body = self.s.line.read_text()
        if body is None:
            self.say("cancelled")
            return False
        lines = body.rstrip("\n").split("\n")[:DESCRIPTION_LINES] if body.strip() else []
        form["description"] = "".join(l + "\n" for l in lines)
        self.say("des_stored", lines=len(lines))
        return False

    def keywords(self, form):
        self.say("key_list")
        answer, end = self.ask("keyword", say("key_prompt"))
        if answer is None:
            return None
        if end != "cr":
            self.say("cancelled")
            return False
        if answer.strip().upper() != "OTHER":
            form["keywords"] = answer.strip()
        else:
            self.say("key_type")
            body = self.s.line.read_text()
            if body is None:
                self.say("cancelled")
                return False
            form["keywords"] = " ".join(body.split())
        self.say("key_stored")
        return False

    def upload(self, form):
        missing = [what for what, have in (("no description", form["description"] is not None),
                                           ("no title", form["title"]),
                                           ("no protocol", form["protocol"])) if not have]
        if missing:
            self.say("incomplete", what=", ".join(missing))
            return False
        word = form["protocol"]
        protocol, _, receive = PROTOCOLS[word]
        batch = word in ("Z", "YB")
        name = ""
        if not batch:
            answer, end = self.ask("filename", say("file_prompt"))
            if answer is None:
                return None
            name = os.path.basename(answer.strip().replace("\\", "/")).upper()
            if end != "cr" or not name:
                self.say("file_bad" if end == "cr" else "cancelled")
                return False
            question = ("release", say("release_prompt"))
        else:
            question = ("begin", say("begin_prompt"))
        answer, end = self.ask(*question)
        if answer is None:
            return None
        if end != "cr" or (batch and not answer.strip().upper().startswith("Y")):
            self.say("cancelled")
            return False
        as_text = self.text_question(word, name)
        if as_text is None:
            return None
        self.s.point("upload")
        self.say("upload_start", protocol=protocol, file=name or "your file")
        work = self.s.state.path("tmp", "sub%d" % self.s.line.cid)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        try:
            ok = self.s.transfer(receive + ([name] if not batch else []), work)
            got = sorted(os.listdir(work))
            data = b""
            if ok and got:
                with open(os.path.join(work, got[0]), "rb") as f:
                    data = f.read()
                if as_text:
                    data = data.rstrip(b"\x1a").replace(b"\r\n", b"\n").replace(b"\r", b"\n")
                name = name or got[0].upper()
        finally:
            shutil.rmtree(work, ignore_errors=True)
        if not (ok and got):
            self.say("upload_failed")
            answer, end = self.ask("retry", say("retry_prompt"))
            if answer is None:
                return None
            if end == "cr" and answer.strip().upper().startswith("Y"):
                self.say("retry_later")
            return False
        self.say("received", file=name, bytes=len(data))
        if batch:
            answer, end = self.ask("name", say("name_prompt"))
            if answer is None:
                return None
            if end != "cr":
                self.say("cancelled")
                return False
            name = os.path.basename(answer.strip().replace("\\", "/")).upper() or name
        self.s.point("filed")
        self.file_entry(form, name, data, protocol)
        return True

    def text_question(self, word, name):
        """The file's kind: True text, False binary, None no answer."""
        if word == "Z":
            prompt, text_letter, binary_letter = say("type_prompt"), "T", "B"
        else:
            prompt, text_letter, binary_letter = say("text_prompt", file=name or "the file"), "Y", "N"
        for _ in range(5):
            answer, end = self.ask("text", prompt)
            if answer is None:
                return None
            letter = answer.strip().upper()[:1]
            if letter in (text_letter, binary_letter):
                return letter == text_letter
            # an empty answer (the CR after a batch upload's yes) asks again
        return None

    def file_entry(self, form, name, data, protocol):
        folder = self.s.state.path("db", self.sid)
        os.makedirs(folder, exist_ok=True)
        stored = name
        k = 1
        while os.path.exists(os.path.join(folder, stored)):
            stored = "%s.%d" % (name, k)
            k += 1
        with open(os.path.join(folder, stored), "wb") as f:
            f.write(data)
        date = forums.now_stamp()

        def record(sig):
            entries = normalise_entries(sig)
            number = max([e["number"] for e in entries] + [0]) + 1
            entry = {"number": number, "topic": form["topic"], "title": form["title"],
                     "file": name, "data_file": "db/%s/%s" % (self.sid, stored),
                     "type": form["type"], "date": date, "uploader": self.s.user,
                     "description": form["description"], "keywords": form["keywords"]}
            sig.setdefault("entries", []).append(entry)
            self.s.state.append_record("db_uploads.jsonl", {
                "seq": self.s.state.count_records("db_uploads.jsonl") + 1,
                "user": self.s.user, "sig": self.sid, "entry": number, "topic": form["topic"],
                "title": form["title"], "file": name, "data_file": entry["data_file"],
                "bytes": len(data), "type": form["type"], "description": form["description"],
                "keywords": form["keywords"], "protocol": protocol, "date": date})
            return number
        number = self.store.update(self.sid, record)
        self.s.log("dbases", "%s filed %s as entry %d in %s" % (self.s.user, name, number, self.sid))
        self.say("filed", file=name, number=number, topic=form["topic"])
