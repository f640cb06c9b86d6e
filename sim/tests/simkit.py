"""Fixture and scripted client for the test service's own tests."""

import json
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SIM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "quorra_sim.py")

# The forum prompts, at the start of a line (prompt("FORUM>") would also
# take the end of "SET-FORUM> ").
FORUM = "\nFORUM>"
SET_FORUM = "\nSET-FORUM>"

USERS = {"JSMITH": {"password": "secret", "name": "John Smith"},
         "ALICE": {"password": "wonder", "name": "Alice Lee"},
         "BOB": {"password": "builder", "name": "Bob Kay"}}


def have_lrzsz():
    return all(shutil.which(p) or shutil.which("l" + p)
               for p in ("sz", "rz", "sb", "rb", "sx", "rx"))


def lrzsz(name):
    return shutil.which(name) or shutil.which("l" + name)



def forum_sigs(member=None):
    """A small set of SIGs.  PC Compatibles (area COM) holds messages 101-108
    in four topics with three threads; `member` (a dict) makes JSMITH a
    member who joined before.  Technology is a second SIG of area COM,
    Travel one of the main menu (code MAI), BBS Operators one reached as
    "BB", Insiders one for ALICE alone."""
    m = [(101, "10-DEC-2026 09:05", "General", "Welcome", "SYSOP", "ALL", 0),
         (102, "11-DEC-2026 10:15", "Hardware", "Disk drives", "ALICE", "ALL", 0),
         (103, "12-DEC-2026 11:20", "General", "RE: Welcome", "BOB", "SYSOP", 101),
         (104, "13-DEC-2026 12:25", "Software", "Editors", "ALICE", "JSMITH", 0),
         (105, "14-DEC-2026 13:30", "Hardware", "RE: Disk drives", "JSMITH", "ALICE", 102),
         (106, "15-DEC-2026 14:35", "General", "RE: Welcome", "ALICE", "BOB", 103),
         (107, "16-DEC-2026 15:40", "Sale Wanted", "Modem for sale", "BOB", "JSMITH", 0),
         (108, "17-DEC-2026 16:45", "Software", "RE: Editors", "BOB", "ALICE", 104)]
    pc = {"code": "COM", "name": "PC Compatibles",
          "topics": ["General", "Hardware", "Software", "Sale Wanted"],
          "messages": [{"number": n, "date": d, "topic": t, "subj": s, "from": f, "to": to,
                        "reply_to": r, "text": "Text of %d.\n\nSecond paragraph.\n" % n}
                       for n, d, t, s, f, to, r in m]}
    if member is not None:
        pc["users"] = {"JSMITH": dict({"name": "John Smith", "high": 102}, **member)}
    one = [{"number": 7, "date": "1-DEC-2026 08:00", "subj": "First", "from": "ALICE",
            "text": "Hello.\n"}]
    return {"PC": pc,
            "TECH": {"code": "COM", "name": "Technology", "messages": one},
            "TRAVEL": {"code": "MAI", "name": "Travel", "messages": one},
            "BBS": {"code": "COM", "name": "BBS Operators", "messages": []},
            "INNER": {"code": "COM", "name": "Insiders", "members": ["ALICE"],
                      "messages": one}}

class Sim:
    """A running service on its own state directory and free port."""

    def __init__(self, config=None, users=USERS, mail=None, ws=None, files=None,
                 sigs=None, args=(), idle=60):
        self.dir = tempfile.mkdtemp(prefix="quorra-sim-")
        self.clients = []
        cfg = {"greet_quiet": 0.3, "session_idle": 30, "transfer_timeout": 40}
        cfg.update(config or {})
        self.write("config.json", json.dumps(cfg))
        self.write("users.json", json.dumps(users))
        for user, msgs in (mail or {}).items():
            self.write(os.path.join("mail", user + ".json"), json.dumps(msgs))
        for user, entries in (ws or {}).items():
            for name, data in entries.items():
                self.write(os.path.join("ws", user, name), data)
        for sid, sig in (sigs or {}).items():
            self.write(os.path.join("sigs", sid + ".json"), json.dumps(sig))
        for name, data in (files or {}).items():
            self.write(name, data)
        self.proc = subprocess.Popen(
            [sys.executable, SIM, "--port", "0", "--state", self.dir,
             "--idle", str(idle)] + list(args),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self.proc.stdout], [], [], 10)
        first = self.proc.stdout.readline().decode() if ready else ""
        m = re.match(r"listening on 127\.0\.0\.1:(\d+)", first)
        if not m:
            self.stop()
            raise RuntimeError("service did not start: %r" % first)
        self.port = int(m.group(1))

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data.encode("latin-1") if isinstance(data, str) else data)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def read(self, *parts):
        with open(self.path(*parts), "rb") as f:
            return f.read()

    def records(self, name):
        try:
            with open(self.path(name)) as f:
                return [json.loads(l) for l in f if l.strip()]
        except FileNotFoundError:
            return []

    def mailbox(self, user):
        with open(self.path("mail", user + ".json")) as f:
            return json.load(f)["messages"]

    def sig(self, sid):
        with open(self.path("sigs", sid + ".json")) as f:
            return json.load(f)

    def member(self, sid, user="JSMITH"):
        """What the service recorded of a user in a SIG (None: not joined)."""
        return self.sig(sid).get("users", {}).get(user)

    def add_forum_message(self, sid, **message):
        """A message posted by someone else between sessions: appended to the
        SIG's file with the next number, which is returned."""
        sig = self.sig(sid)
        msgs = sig.setdefault("messages", [])
        number = max([m.get("number", 0) for m in msgs] + [sig.get("next_number", 1) - 1]) + 1
        msgs.append(dict(message, number=number))
        sig["next_number"] = number + 1
        self.write(os.path.join("sigs", sid + ".json"), json.dumps(sig))
        return number

    def log(self):
        try:
            return self.read("log.txt").decode("latin-1")
        except FileNotFoundError:
            return ""

    def connect(self):
        client = Client(self.port, self)
        self.clients.append(client)
        return client

    def stop(self):
        for client in self.clients:
            client.close()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        for stream in (self.proc.stdout, self.proc.stderr):
            stream.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Client:
    """Plays orvik's side: sends lines and waits for the host's text."""

    def __init__(self, port, sim=None):
        self.sim = sim
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.settimeout(None)   # blocking: lrzsz runs on this socket too
        self.text = ""
        self.mark = 0
        self.eof = False

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def pump(self, timeout):
        if self.eof:
            time.sleep(min(timeout, 0.05))
            return False
        r, _, _ = select.select([self.sock], [], [], timeout)
        if not r:
            return False
        try:
            data = self.sock.recv(65536)
        except ConnectionResetError:
            data = b""
        if not data:
            self.eof = True
            return False
        self.text += data.decode("latin-1")
        return True

    def fail(self, what):
        tail = self.text[self.mark:][-1500:]
        log = self.sim.log()[-3000:] if self.sim else ""
        raise AssertionError("%s\n--- received since mark:\n%r\n--- service log:\n%s"
                             % (what, tail, log))

    def expect(self, pattern, timeout=10):
        """Wait for a regular expression in the text since the last match."""
        rx = re.compile(pattern)
        end = time.monotonic() + timeout
        while True:
            m = rx.search(self.text, self.mark)
            if m:
                self.mark = m.end()
                return m
            left = end - time.monotonic()
            if left <= 0 or (self.eof and not rx.search(self.text, self.mark)):
                if self.eof and left > 0:
                    self.fail("connection closed before %r" % pattern)
                self.fail("timed out waiting for %r" % pattern)
            self.pump(min(left, 0.2))

    def prompt(self, name, timeout=10):
        """A prompt at the very end of the output, with the host then quiet;
        a name beginning with a line end must start a line."""
        if name.startswith("\n"):
            self.expect(r"(?<=\n)" + re.escape(name[1:]) + r" $", timeout)
        else:
            self.expect(re.escape(name) + r" $", timeout)
        if self.settle():
            self.fail("host went on after the prompt %r" % name)

    def settle(self, quiet=0.2):
        while self.pump(quiet):
            pass
        return self.text[self.mark:]

    def since(self, start):
        return self.text[start:]

    def send(self, data):
        self.sock.sendall(data.encode("latin-1") if isinstance(data, str) else data)

    def line(self, text):
        self.send(text + "\r")

    def raw(self, text):
        """A raw send as orvik makes it: the text (its own CR included when it
        has one) and a NUL, which the host ignores."""
        self.send(text + "\0")

    def wait_closed(self, timeout=10):
        end = time.monotonic() + timeout
        while not self.eof and time.monotonic() < end:
            self.pump(0.2)
        return self.eof

    def lrzsz(self, cmd, cwd, timeout=60):
        """Run an lrzsz program with this connection as its stdin/stdout."""
        if cmd[0] == "sz":
            # sz takes a second ZRINIT for a skipped file, and the host's
            # receiver, already running, sends its opening ZRINIT and then
            # answers sz's ZRQINIT.  So sz starts once that opening has been
            # read here: its ZRQINIT then gets the one answer.
            self.expect(r"\*\*\x18B01[0-9a-f]{12}")
        fd = self.sock.fileno()
        proc = subprocess.Popen([lrzsz(cmd[0])] + cmd[1:], stdin=fd, stdout=fd,
                                stderr=subprocess.PIPE, cwd=cwd)
        try:
            _, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            _, err = proc.communicate()
        return proc.returncode, err.decode("latin-1")

    # common dialogue pieces ---------------------------------------------------

    def arrive_direct(self):
        self.line("")
        self.line("")
        self.expect("Username: $")

    def login(self, user="JSMITH", password="secret"):
        self.arrive_direct()
        self.line(user)
        self.expect("Password: $")
        self.line(password)
        self.prompt("MAIN>")

    def open_mail(self):
        """The host settings a session sends after login, then the MAIL area
        with ten-line pages, as the mail fetch opens it."""
        for command in ("/PROMPT 1", "/WIDTH 78", "/BUSY", "/LEN 10"):
            self.line(command)
            self.prompt("MAIN>")
        self.line("MAI MAI")
        self.prompt("MAIL>")

    def forum(self, go_line):
        """A go line at MAIN> (or FORUM>) that enters a forum; returns the
        message-count line's highest number (0 for an empty forum)."""
        start = len(self.text)
        self.line(go_line)
        self.prompt(FORUM)
        m = re.search(r"m contains messages[^\r\n]* (\d+)\r\n", self.since(start), re.I)
        return int(m.group(1)) if m else 0

    def post(self, first, to, lines, subj=None, topic=None):
        """Posts as orvik's forum task does: "add" (with subj and topic) or
        "REPLY n" as `first`; returns the host's answer line."""
        self.line(first)
        self.expect("To: $")
        self.line(to)
        if subj is not None:
            self.expect("Subj: $")
            self.line(subj)
            self.expect("Topic: $")
            self.line(topic)
        self.expect(r"message[^\r\n]*\r\n")
        for text in lines:
            self.line(text)
        self.send("\x1a")
        m = self.expect(r"(Message \d+ added[^\r\n]*)\r\n")
        self.prompt(FORUM)
        return m.group(1)

    def logoff(self):
        self.line("Bye")
        self.expect(r"Session Time: \d+ min\r\n")
        return self.wait_closed()


def import_mail(text):
    """The local mail import's reading of a capture: the rules it applies to
    the host's lines, enough to tell which messages a capture yields."""
    lines = [l.replace("\r", "") for l in text.split("\n")]
    msgs, state, cur, page = [], "between", None, False

    def close():
        msgs.append(cur)

    for raw in lines:
        w = raw.split()
        if state == "between":
            if raw.startswith("\f"):
                continue
            if w and w[0] == "MAIN>":
                break
            if len(w) >= 4 and w[0].startswith("#") and w[3].startswith("NE"):
                pass
            if w and w[0] == "From:":
                cur = {"from": w[1].split("::")[-1], "date": w[-2] if len(w) > 3 else "",
                       "body": [], "attachment": False}
                state = "from"
        elif state == "from":
            if w and w[0] == "To:":
                cur["to"] = w[1].split("::")[-1][:12] if len(w) > 1 else ""
                state = "to"
        elif state == "to":
            if w and w[0] == "Subj:":
                cur["subj"] = " ".join(w)[len("Subj:"):].strip()
                state, page = "body", False
            elif w and w[0].upper() == "MAIL>":
                state = "between"
        elif state == "body":
            if raw.startswith("\f"):
                page = True
            elif w and w[0] == "From:" and page:
                close()
                cur = {"from": w[1].split("::")[-1], "date": w[-2] if len(w) > 3 else "",
                       "body": [], "attachment": False}
                state = "from"
            elif w[:3] == ["MAIL>", "MOV/ALL", "MAIL"]:
                close()
                state = "between"
            elif len(w) >= 3 and w[0] == "MAIL>" and w[1].upper() == "EXT/NOH":
                cur["attachment"] = True
                close()
                state = "between"
            else:
                cur["body"].append(raw)
    if state == "body":
        close()
    return msgs


def import_forum(text):
    """The local import's reading of a forum capture (with the reader's
    reading of each message): the start after the last "FORUM>" line before
    the first separator, a message from a line opening with its number to
    its separator.  Returns one dict per message."""
    lines = [l.replace("\r", "") for l in text.split("\n")]

    def number(word):
        return word[:1].isdigit() and word.isdigit() and int(word) > 0

    start, seen = None, False
    for i, raw in enumerate(lines):
        w = raw.split()
        if w and w[0] == "FORUM>" and (len(w) < 2 or not w[1][:1].isdigit()):
            start, seen = i + 1, True
        elif seen and w and w[0] == "-*-":
            break
    if start is None:
        return []
    msgs, cur = [], None
    for raw in lines[start:]:
        w = raw.split()
        if cur is None and w and number(w[0]):
            cur = [raw]
        elif w and w[0] == "-*-":
            if cur is not None:
                msgs.append(cur)
            cur = None
        elif cur is not None:
            cur.append(raw)
        elif len(w) > 1 and w[0] == "FORUM>" and number(w[1]):
            cur = [" ".join(w[1:])]
    out = []
    for m in msgs:
        head = m[0].split()
        frm = m[2].split() if len(m) > 2 and "From:" in m[2] else []
        out.append({"number": int(head[0]), "date": head[1] if len(head) > 1 else "",
                    "topic": (head[2] if len(head[1]) > 7 else head[3]) if len(head) > 3
                    else "",
                    "subj": m[1] if len(m) > 1 else "",
                    "from": frm[1] if len(frm) > 1 else "",
                    "to": frm[3] if len(frm) > 3 else "",
                    "body": m[4:] if frm else m[3:]})
    return out


def import_topics(text):
    """The local import's reading of a topic-list capture: the lines after
    the last line whose first word holds "Topics", up to a forum prompt or a
    /WID line, at most 16 of 19 characters each."""
    topics, collecting = [], False
    for raw in text.replace("\r", "").split("\n"):
        w = raw.split()
        if not w or len(w[0]) < 2:
            continue
        if "RUM>" in w[0] or "/WID" in w[0]:
            collecting = False
        elif "Topics" in w[0]:
            topics, collecting = [], True
        elif collecting and not w[0].startswith("/") and len(topics) < 16:
            topics.append(" ".join(w)[:19])
    return topics
