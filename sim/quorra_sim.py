#!/usr/bin/env python3
"""QUORRA test service.

Listens on 127.0.0.1 and plays the far end of an orvik session: the packet
network (SprintNet, Tymnet, 20/20, a PTT network or a direct line), the
QUORRA host with its login, main prompt, mail area, workspace, SIG forums
(forums.py) and conference (conference.py), and the logoff.  File transfers are run by the lrzsz programs with the connection as
their standard input and output.

Everything a test needs to seed or inspect lives in a state directory; see
README.md beside this file for its layout, the options and the fault
switches.
"""

import argparse
import datetime
import fnmatch
import json
import math
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

import databases
import conference
import forums
import ftp

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN",
          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]

DEFAULTS = {
    "route": "direct",          # direct | sprintnet | telenet | tymnet | 2020 | ptt
    "nethost": "Q2020",         # host name that the 20/20 network accepts
    "nethost_user": "",         # account the 20/20 host name logs in (default: first user)
    "ptt_file": "ptt.txt",      # PTT dialogue, relative to the state directory
    "echo": True,               # echo typed characters (never the password)
    "gateway": False,           # greet "to QUORRA/" and wait for GO QUORRA
    "press_return": False,      # a "Press RETURN" pause before the greeting
    "prompt_mode": 1,           # 1: MAIN> MAIL> WS>; 0: a bare ">"
    "greet_quiet": 3.0,         # direct line: seconds of quiet after the CRs before the banner
    "unknown_users": "reject",  # reject | accept  (mail to names that have no account)
    "session_idle": 300.0,      # hang up after this many seconds without input
    "transfer_timeout": 120.0,  # lrzsz is killed after this many seconds
    "submit_timeout": 120.0,    # a database submission question waits this long for its answer
    "faults": {},
}

ROUTES = ("direct", "sprintnet", "telenet", "tymnet", "2020", "20/20", "ptt")

FAULT_NAMES = ("refuse", "drop_at", "busy", "login_failure", "reject_password",
               "question_at", "long_line_at", "long_line_length", "burst_at",
               "burst_length", "slow_output", "transfer_abort_after", "offer_as",
               "drop_in_transfer", "withhold_prompt")

ZMODEM_RECEIVER_RETRY = 10.0   # seconds between a ZMODEM receiver's ZRINITs

FAULT_TEXTS = {
    "authorization": "User authorization failure",
    "busy": "QUORRA HI BUSY - all ports are in use, call again later",
    "rejecting": "QUORRA HI REJECTING - service not available to you",
    "disconnected": "QUORRA HI DISCONNECTED",
    "please_log_in": "host not available\r\nplease log in: ",
}


def host_date(when=None):
    when = when or datetime.datetime.now()
    return "%d-%s-%04d" % (when.day, MONTHS[when.month - 1], when.year)


def host_stamp(when=None):
    when = when or datetime.datetime.now()
    return "%s %02d:%02d" % (host_date(when), when.hour, when.minute)


def find_program(name):
    """lrzsz installs sz, rz, ... or lsz, lrz, ... depending on the build."""
    return shutil.which(name) or shutil.which("l" + name)


class Hangup(Exception):
    """The connection ends: peer gone, idle, fault or a regular logoff."""


# ---------------------------------------------------------------------------
# State directory


class State:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.lock = threading.RLock()
        os.makedirs(self.root, exist_ok=True)
        self.log_path = os.path.join(self.root, "log.txt")
        with open(self.log_path, "a"):     # the directory must take the log
            pass

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def config(self, overrides):
        cfg = json.loads(json.dumps(DEFAULTS))
        try:
            with open(self.path("config.json")) as f:
                loaded = json.load(f)
        except FileNotFoundError:
            loaded = {}
        faults = dict(loaded.pop("faults", {}) or {})
        cfg.update(loaded)
        cfg["faults"] = faults
        for key, value in overrides.get("options", {}).items():
            cfg[key] = value
        cfg["faults"].update(overrides.get("faults", {}))
        return cfg

    def users(self):
        try:
            with open(self.path("users.json")) as f:
                raw = json.load(f)
        except FileNotFoundError:
            raw = {}
        users = {}
        for name, info in raw.items():
            if isinstance(info, str):
                info = {"password": info}
            users[name.upper()] = dict(info)
        return users

    # mailboxes ------------------------------------------------------------

    def mailbox(self, user):
        with self.lock:
            try:
                with open(self.path("mail", user + ".json")) as f:
                    raw = json.load(f)
            except FileNotFoundError:
                raw = []
            msgs = raw.get("messages", []) if isinstance(raw, dict) else raw
            next_id = raw.get("next_id", 1) if isinstance(raw, dict) else 1
            for m in msgs:
                m.setdefault("folder", "NEWMAIL")
                m["folder"] = m["folder"].upper()
                if "id" not in m:
                    m["id"] = next_id
                next_id = max(next_id, m["id"] + 1)
            return {"messages": msgs, "next_id": next_id}

    def save_mailbox(self, user, box):
        with self.lock:
            os.makedirs(self.path("mail"), exist_ok=True)
            tmp = self.path("mail", user + ".json.tmp")
            with open(tmp, "w") as f:
                json.dump(box, f, indent=1)
            os.replace(tmp, self.path("mail", user + ".json"))

    def deliver(self, user, message):
        with self.lock:
            box = self.mailbox(user)
            message = dict(message, id=box["next_id"], folder="NEWMAIL")
            box["next_id"] += 1
            box["messages"].append(message)
            self.save_mailbox(user, box)

    def append_record(self, name, record):
        with self.lock:
            with open(self.path(name), "a") as f:
                f.write(json.dumps(record) + "\n")

    def count_records(self, name):
        try:
            with open(self.path(name)) as f:
                return sum(1 for _ in f)
        except FileNotFoundError:
            return 0

    # workspaces -------------------------------------------------------------

    def ws_dir(self, user):
        d = self.path("ws", user)
        os.makedirs(d, exist_ok=True)
        return d

    def ws_find(self, user, name):
        """Workspace names are case-insensitive; versions (";n") are ignored."""
        name = ws_name(name)
        d = self.ws_dir(user)
        for entry in sorted(os.listdir(d)):
            if entry.upper() == name and os.path.isfile(os.path.join(d, entry)):
                return os.path.join(d, entry)
        return None

    def ws_glob(self, user, pattern):
        pattern = ws_name(pattern)
        d = self.ws_dir(user)
        return [os.path.join(d, e) for e in sorted(os.listdir(d))
                if os.path.isfile(os.path.join(d, e))
                and fnmatch.fnmatchcase(e.upper(), pattern)]

    # traffic log ----------------------------------------------------------------

    def log(self, cid, what, data=""):
        stamp = datetime.datetime.now().strftime("%H:%M:%S.%f")[:-3]
        if isinstance(data, bytes):
            data = data.decode("latin-1")
        text = repr(data)[1:-1] if data != "" else ""
        with self.lock:
            with open(self.log_path, "a") as f:
                f.write("%s [c%d] %s %s\n" % (stamp, cid, what, text))


# ---------------------------------------------------------------------------
# The line: bytes in and out of one connection


class Line:
    def __init__(self, sock, state, cid, cfg):
        self.sock = sock
        self.state = state
        self.cid = cid
        self.cfg = cfg
        self.buf = bytearray()
        self.at_bol = True
        self.slow = float(cfg["faults"].get("slow_output", 0) or 0)
        self.idle = float(cfg.get("session_idle", 300))

    def log(self, what, data=""):
        self.state.log(self.cid, what, data)

    # output -------------------------------------------------------------

    def send(self, text, log=True):
        data = text.encode("latin-1", "replace") if isinstance(text, str) else bytes(text)
        if not data:
            return
        if log:
            self.log("->", data)
        try:
            if self.slow > 0:
                for i in range(len(data)):
                    self.sock.sendall(data[i:i + 1])
                    time.sleep(self.slow)
            else:
                self.sock.sendall(data)
        except OSError as e:
            raise Hangup("send failed: %s" % e)
        self.at_bol = data.endswith(b"\n")

    def echo(self, text):
        self.send(text, log=False)

    # input --------------------------------------------------------------

    def fill(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return False
        try:
            data = self.sock.recv(4096)
        except OSError as e:
            raise Hangup("receive failed: %s" % e)
        if not data:
            raise Hangup("peer closed the connection")
        self.buf.extend(data)
        return True

    def getbyte(self, timeout=None):
        """Next input byte; XON/XOFF are dropped.  Hangs up when idle."""
        limit = self.idle if timeout is None else timeout
        deadline = time.monotonic() + limit
        while True:
            while self.buf:
                b = self.buf.pop(0)
                if b in (17, 19):
                    continue
                return b
            left = deadline - time.monotonic()
            if left <= 0:
                if timeout is None:
                    self.log("idle", "no input for %.0f s" % limit)
                    self.send("\r\nIdle time limit reached, disconnecting.\r\n")
                    raise Hangup("idle")
                return None
            self.fill(left)

    def read_line(self, prompt="", echo=None, timeout=None):
        """One typed line, ended by CR; NUL and LF are ignored, as on a
        line-mode host.  Returns (text, end): end is "cr", "^Z" or "^C" for
        those characters, None on time-out (only with a timeout).  ^R
        retypes the prompt and the line so far."""
        secret = echo is False      # a line asked for without echo: the password
        echo = self.cfg.get("echo", True) if echo is None else echo
        chars = []
        while True:
            b = self.getbyte(timeout)
            if b is None:
                return "".join(chars), None
            if b == 13:
                text = "".join(chars)
                # The password is typed without echo: the log never holds it.
                shown = "*" * len(text) if secret else text
                self.log("<-", shown + "<CR>")
                self.echo("\r\n")
                return text, "cr"
            if b in (26, 3):
                name = "^Z" if b == 26 else "^C"
                text = "".join(chars)
                self.log("<-", ("*" * len(text) if secret else text) + "<%s>" % name)
                if echo:
                    self.echo(name)
                self.echo("\r\n")
                return text, name
            if b == 18:
                self.log("<-", "<^R>")
                self.echo(("^R\r\n" if echo else "\r\n") + prompt
                          + ("".join(chars) if echo else ""))
                continue
            if b in (8, 127):
                if chars:
                    chars.pop()
                    if echo:
                        self.echo("\b \b")
                continue
            if b < 32 and b != 9:
                continue
            chars.append(chr(b))
            if echo:
                self.echo(chr(b))

    def read_text(self):
        """A typed text up to ^Z, its lines ended by LF; None when ^C
        abandoned it."""
        lines = []
        while True:
            text, end = self.read_line()
            if end == "^C":
                return None
            if end == "^Z":
                if text:
                    lines.append(text)
                return "".join(l + "\n" for l in lines)
            lines.append(text)

    def await_input(self, limit):
        """Wait up to `limit` seconds for a byte other than the CR, LF, NUL,
        XON and XOFF that may trail a command line.  True when one came."""
        deadline = time.monotonic() + limit
        while all(b in (0, 10, 13, 17, 19) for b in self.buf):
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            self.fill(left)
        return True

    def discard_input(self, why):
        """Drops what this side has read but not used: a transfer program
        cannot see it.  What still waits on the socket is the far program's
        and is left to the transfer program."""
        if self.buf:
            self.log("discard", "%s: %r" % (why, bytes(self.buf)))
        self.buf.clear()

    def drain(self, quiet=0.5, limit=3.0):
        """Swallow what the peer still sends after a transfer (protocol tails)."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if not self.fill(quiet):
                break
        self.discard_input("after transfer")

    def close(self):
        """Orderly hang-up: stop sending, let the peer read the rest, close."""
        try:
            self.sock.shutdown(socket.SHUT_WR)
            end = time.monotonic() + 1.0
            while time.monotonic() < end:
                r, _, _ = select.select([self.sock], [], [], 0.2)
                if r and not self.sock.recv(4096):
                    break
        except OSError:
            pass
        self._close()

    def abort(self):
        """Drop the connection at once (fault switches)."""
        try:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\0\0\0\0\0\0\0")
        except OSError:
            pass
        self._close()

    def _close(self):
        try:
            self.sock.close()
        except OSError:
            pass


# ---------------------------------------------------------------------------
# Command words


def split_command(text):
    """Words and qualifiers: 'Ext/Noh tmp1.bin' -> (['EXT', 'tmp1.bin'], ['NOH']).
    The first word is returned upper case; qualifiers are upper case."""
    words, quals = [], []
    for word in text.split():
        parts = word.split("/")
        if parts[0]:
            words.append(parts[0])
        quals.extend(p.upper() for p in parts[1:] if p)
    if words:
        words[0] = words[0].upper()
    return words, quals


def ws_name(text):
    """A workspace file name as stored: no folders, no version, upper case."""
    base = re.split(r"[\\/:\]]", text.split(";")[0])[-1]
    return re.sub(r"[^A-Za-z0-9._$*?-]", "", base).upper()


def is_word(given, full, least=3):
    given = given.upper()
    return len(given) >= min(least, len(full)) and full.startswith(given)


def has_qual(quals, full, least=3):
    return any(is_word(q, full, least) for q in quals)


# ---------------------------------------------------------------------------
# One session


class Session:
    def __init__(self, line, state, cfg, server):
        self.line = line
        self.state = state
        self.cfg = cfg
        self.faults = cfg.get("faults", {}) or {}
        self.server = server
        self.route = str(cfg.get("route", "direct")).lower()
        self.user = None
        self.user_name = ""
        self.start = time.monotonic()
        self.prompt_mode = int(cfg.get("prompt_mode", 1))
        self.width = 80
        self.page_length = 0
        self.busy_flag = False
        self.point_hits = {}
        self.password_rejections = 0
        self.downloads = 0              # workspace downloads run in this session
        self.transfers = 0              # lrzsz runs in this session
        self.forums = forums.Forums(self)
        self.databases = databases.Databases(self)
        self.conference = conference.Conference(self)

    # helpers -----------------------------------------------------------

    def send(self, text):
        self.line.send(text)

    def log(self, what, data=""):
        self.line.log(what, data)

    def ask(self, prompt, echo=None):
        self.send(prompt)
        return self.line.read_line(prompt, echo=echo)

    def fault_list(self, key):
        value = self.faults.get(key) or []
        return [value] if isinstance(value, str) else list(value)

    def point(self, name):
        """A named point of the dialogue: fault switches act here."""
        n = self.point_hits.get(name, 0) + 1
        self.point_hits[name] = n
        drop = self.faults.get("drop_at")
        for entry in ([drop] if isinstance(drop, str) else (drop or [])):
            where, _, count = entry.partition(":")
            if where == name and (not count or int(count) == n):
                self.log("fault", "drop at %s (%d)" % (name, n))
                raise Hangup("dropped at " + name)
        if name in self.fault_list("long_line_at"):
            length = int(self.faults.get("long_line_length", 300))
            text = ("This line is long. " * (length // 19 + 1))[:length]
            self.send(("" if self.line.at_bol else "\r\n") + text + "\r\n")
        if name in self.fault_list("burst_at"):
            length = int(self.faults.get("burst_length", 1000))
            text = ("burst" + "-" * 11) * (length // 16 + 1)
            self.send(text[:length])
            self.line.at_bol = True     # what follows runs straight on
        if name in self.fault_list("question_at"):
            self.send(("" if self.line.at_bol else "\r\n")
                      + "Would you like to see the news?")
            self.line.read_line(echo=False)

    def prompt_text(self, area):
        return (area + "> ") if self.prompt_mode else "> "

    def prompt(self, area, point):
        self.point(point)
        if not self.line.at_bol:
            self.send("\r\n")
        text = self.prompt_text(area)
        self.send(text)
        return text

    def elapsed(self):
        """The session's time as the service bills it: every minute begun."""
        s = time.monotonic() - self.start
        return "%d min" % max(1, math.ceil(s / 60))

    # the session ------------------------------------------------------------

    def run(self):
        self.point("connect")
        if self.faults.get("refuse"):
            self.log("fault", "refuse")
            raise Hangup("refused")
        if self.faults.get("busy") == "connect":
            self.send("\r\nBUSY\r\n")
            raise Hangup("busy")
        route = self.route
        if route in ("sprintnet", "telenet"):
            self.net_sprintnet()
        elif route in ("tymnet", "2020", "20/20"):
            self.net_tymnet(route != "tymnet")
        elif route == "ptt":
            self.net_ptt()
        else:
            self.net_direct()
        if self.user is None:
            self.login()
        self.greet()
        self.main_area()

    # networks ---------------------------------------------------------------

    def net_direct(self):
        # The host stays silent until the caller's CRs stop coming.
        quiet = float(self.cfg.get("greet_quiet", 3.0))
        self.line.read_line(echo=False)
        for _ in range(20):
            _, end = self.line.read_line(echo=False, timeout=quiet)
            if end is None:
                break
        self.banner()

    def banner(self):
        self.point("banner")
        self.send("\r\n\r\n  QUORRA Information Service\r\n"
                  "  Node QRA-1   %s\r\n\r\n" % host_stamp())

    def net_sprintnet(self):
        self.point("network")
        # Terminal-identifier dance: "@D<CR>", or <CR> then "D<CR>".
        while True:
            text, _ = self.line.read_line(echo=False)
            if re.fullmatch(r"@?\s*D", text.strip(), re.I):
                break
        self.send("\r\n\r\nSPRINTNET 313 17B\r\n\r\nTERMINAL=")
        tid, _ = self.line.read_line()
        self.log("net", "terminal identifier " + tid)
        self.send("\r\n\r\n@")
        while True:
            text, _ = self.line.read_line()
            words = text.upper().split()
            if not words:
                self.send("\r\n@")
            elif words[0] == "C" and len(words) > 1:
                if words[1] == "QUORRA":
                    self.send("\r\nQUORRA CONNECTED\r\n")
                    self.banner()
                    return
                self.send("\r\n%s NOT REACHABLE\r\n\r\n@" % words[1])
            elif words[0].startswith("HANG"):
                self.send("\r\nDISCONNECTED\r\n")
                raise Hangup("hang at the network prompt")
            else:
                self.send("\r\nINVALID COMMAND\r\n\r\n@")

    def sprintnet_tail(self):
        self.send("\r\n\r\nQUORRA DISCONNECTED 00 00\r\n\r\n@")
        for _ in range(5):
            text, _ = self.line.read_line()
            if text.strip().upper().startswith("HANG"):
                self.send("\r\nDISCONNECTED\r\n")
                return
            self.send("\r\n@")

    def net_tymnet(self, twenty):
        self.point("network")
        self.send("\r\nplease type your terminal identifier\r\n")
        while True:
            b = self.line.getbyte()
            if 65 <= (b & 0xDF) <= 90:
                self.log("<-", "terminal identifier %c" % b)
                break
        self.send("\r\n-3124-009-\r\n")
        tries = 0
        while tries < 3:
            self.send("please log in: ")
            name, _ = self.line.read_line()
            name = name.strip().upper().rstrip(";")
            if not name:
                continue
            tries += 1
            if name == "QUORRA":
                self.send("\r\nQUORRA connected\r\n")
                self.banner()
                return
            nethost = str(self.cfg.get("nethost", "Q2020")).upper()
            if twenty and name == nethost:
                self.send("\r\n%s connected\r\n" % nethost)
                users = self.state.users()
                account = str(self.cfg.get("nethost_user") or "").upper()
                if not account and users:
                    account = sorted(users)[0]
                if account not in users:
                    self.send(FAULT_TEXTS["disconnected"] + "\r\n")
                    raise Hangup("20/20 host name has no account")
                self.set_user(account, users[account])
                return
            self.send("\r\nhost not available\r\n")
        raise Hangup("no valid host name")

    def tymnet_tail(self):
        self.send("\r\n\r\nplease log in: ")
        for _ in range(3):
            text, end = self.line.read_line()
            if end == "^Z":
                return
            self.send("\r\nplease log in: ")

    def net_ptt(self):
        """The PTT network plays back the caller's own logon file: every line
        it would send is expected in order; "rem host: TEXT" lines make the
        network print TEXT at that point."""
        self.point("network")
        name = self.cfg.get("ptt_file", "ptt.txt")
        path = name if os.path.isabs(name) else self.state.path(name)
        with open(path, "rb") as f:
            raw = f.read().decode("latin-1")
        pieces = []
        for row in raw.replace("\r\n", "\n").split("\n"):
            pieces.extend([row[i:i + 89] for i in range(0, len(row), 89)] or [""])
        if raw.endswith("\n"):
            pieces.pop()
        for row in pieces[:100]:
            if row[:1] in ("\0", "\x1a"):
                break
            words = row.split()
            first = words[0].lower() if words else ""
            if first == "rem":
                if len(words) > 1 and words[1].lower() == "host:":
                    self.send(row.split(None, 2)[2] if len(words) > 2 else "")
                    self.send("\r\n")
                continue
            if first in ("wait", "pause", "linewait", "lw", "charwait", "cw"):
                continue
            if "nocr" in [w.lower() for w in words]:
                at = [w.lower() for w in words].index("nocr")
                want = " ".join(words[at + 1:] or words[:at]).upper()
                self.ptt_wait_for(want)
                continue
            got, _ = self.line.read_line()
            if " ".join(got.split()).upper() != " ".join(words).upper():
                self.log("ptt", "expected %r, got %r" % (row, got))
                self.send("\r\nCALL CLEARED - INVALID REQUEST\r\n")
                raise Hangup("ptt dialogue mismatch")
        self.send("\r\nCONNECTED\r\n")
        self.banner()

    def ptt_wait_for(self, want):
        seen = ""
        while want not in seen.upper():
            b = self.line.getbyte()
            seen += chr(b)
        self.log("<-", seen + "<nocr>")

    # login ----------------------------------------------------------------

    def set_user(self, name, info):
        self.user = name
        self.user_name = info.get("name") or name

    def login(self):
        users = self.state.users()
        failures = 0
        empties = 0
        reject = self.faults.get("reject_password", 0)
        while True:
            self.point("username")
            text, end = self.ask("Username: ")
            name = text.strip().upper()
            if not name:
                empties += 1
                if empties > 10:
                    raise Hangup("no user name")
                continue
            self.point("password")
            password, _ = self.ask("Password: ", echo=False)
            info = users.get(name)
            ok = info is not None and info.get("password", "") == password
            if ok and reject and (reject is True or self.password_rejections < int(reject)):
                self.password_rejections += 1
                self.log("fault", "password rejected")
                ok = False
            if ok:
                self.set_user(name, info)
                return
            failures += 1
            self.send("\r\n" + FAULT_TEXTS["authorization"] + "\r\n\r\n")
            if failures >= 3:
                self.send("Too many failures.\r\n")
                raise Hangup("login failed")

    def greet(self):
        failure = self.faults.get("login_failure") or (
            "busy" if self.faults.get("busy") == "login" else None)
        if failure:
            self.send("\r\n" + FAULT_TEXTS.get(failure, failure) + "\r\n")
            raise Hangup("login failure " + failure)
        if self.cfg.get("gateway"):
            self.send("\r\nWelcome to QUORRA/Gateway services, %s.\r\n" % self.user_name)
            while True:
                text, _ = self.ask("\r\nGATEWAY> ")
                words = text.upper().split()
                if words[:2] == ["GO", "QUORRA"]:
                    break
                if words and is_word(words[0], "BYE", 3):
                    self.logoff()
                if words:
                    self.send("Error parsing command '%s'\r\n" % text.strip())
        if self.cfg.get("press_return"):
            self.send("\r\nSystem notice: scheduled maintenance on Sunday.\r\n"
                      "Press RETURN to continue ")
            self.line.read_line(echo=False)
        self.send("\r\nHello %s, you are connected to QUORRA.\r\n" % self.user_name)
        self.send("Last login %s\r\n" % host_stamp())
        new = self.count_new()
        if new:
            self.send("You have %d new MAIL message%s.\r\n" % (new, "s" if new > 1 else ""))
        self.point("greeting")

    def count_new(self):
        box = self.state.mailbox(self.user)
        return sum(1 for m in box["messages"] if m["folder"] == "NEWMAIL")

    # commands every area knows ------------------------------------------------

    def common(self, text):
        """Host settings, "/" and Bye.  True when the line was handled."""
        stripped = text.strip()
        if stripped in ("", "/"):
            return True
        if stripped.startswith("/"):
            words = stripped[1:].split()
            word = words[0].upper() if words else ""
            arg = words[1] if len(words) > 1 else ""
            if is_word(word, "PROMPT", 3) and arg.isdigit():
                self.prompt_mode = int(arg)
            elif is_word(word, "WIDTH", 3) and arg.isdigit():
                self.width = int(arg)
            elif is_word(word, "LEN", 3) and arg.isdigit():
                self.page_length = int(arg)
            elif is_word(word, "BUSY", 3):
                self.busy_flag = True
            elif word in ("NOEC", "NOECHO", "ECHO"):
                self.line.cfg["echo"] = word == "ECHO"
            else:
                self.send("Error parsing command '%s'\r\n" % stripped)
            self.log("settings", "prompt %d width %d len %d busy %s echo %s" % (
                self.prompt_mode, self.width, self.page_length, self.busy_flag,
                self.line.cfg.get("echo", True)))
            return True
        words = stripped.split()
        if words and (is_word(words[0], "BYE", 3) or words[0].upper() in ("OFF", "LOGOFF")):
            self.logoff()
        return False

    def parse_error(self, text):
        self.send("Error parsing command '%s'\r\n" % text.strip())

    # MAIN> ------------------------------------------------------------------

    def main_area(self):
        while True:
            prompt = self.prompt("MAIN", "main")
            text, end = self.line.read_line(prompt)
            if end in ("^Z", "^C") or self.common(text):
                continue
            if self.forums.command(text) or self.databases.command(text) or self.conference.command(text):
                continue
            words, _ = split_command(text)
            if words and words[0] == "GO":
                words = words[1:]
            head = words[0].upper() if words else ""
            if is_word(head, "MAIL", 3):
                self.mail_area()
            elif is_word(head, "WORKSPACE", 3) or head == "WS":
                self.workspace()
            elif head == "INTERNET" and len(words) > 1 and words[1].upper() == "FTP":
                ftp.Gateway(self, ws_name).run()
            elif head == "QUORRA":
                self.send("You are already connected to QUORRA.\r\n")
            elif is_word(head, "HELP", 1):
                self.send("Commands: MAIL, WORK, GO code name FORUM, FORUM, CONF, /PROMPT n, /WIDTH n, /LEN n, /BUSY, BYE\r\n")
            else:
                self.parse_error(text)

    def area_commands(self, name, point):
        """The commands typed at a sub-area's prompt, as (text, head, args,
        qualifiers); ^Z, EXIT or QUIT leave the area."""
        while True:
            text, end = self.line.read_line(self.prompt(name, point))
            if end == "^Z":
                return
            if end == "^C" or self.common(text):
                continue
            words, quals = split_command(text)
            head = words[0] if words else ""
            if is_word(head, "EXIT", 2) or is_word(head, "QUIT", 1):
                return
            yield text, head, words[1:], quals

    # MAIL> ------------------------------------------------------------------

    def mail_area(self):
        self.folder = "NEWMAIL" if self.count_new() else "MAIL"
        self.current = None
        self.search_text = None
        self.search_seen = set()
        new = self.count_new()
        self.send("\r\nQUORRA Mail. %d new message%s.\r\n" % (new, "" if new == 1 else "s"))
        for text, head, args, quals in self.area_commands("MAIL", "mail"):
            if is_word(head, "SEND", 3):
                self.mail_send(args[0] if args else None, has_qual(quals, "CC", 2))
            elif is_word(head, "EXTRACT", 3):
                self.mail_extract(args, quals)
            elif is_word(head, "MOVE", 3):
                self.mail_move(args, quals)
            elif is_word(head, "SEARCH", 3):
                self.mail_search(text.strip().split(None, 1)[1] if args else None)
            elif is_word(head, "SELECT", 3):
                self.mail_select(args)
            elif is_word(head, "DELETE", 3):
                self.mail_delete(has_qual(quals, "ALL"))
            elif is_word(head, "COMPRESS", 4):
                self.send("Mail file compressed.\r\n")
            elif is_word(head, "DIRECTORY", 3):
                self.mail_directory(args[0].upper() if args else self.folder)
            elif is_word(head, "READ", 3):
                self.mail_read()
            elif is_word(head, "MAIL", 3):
                pass                    # already here
            else:
                self.parse_error(text)

    def folder_messages(self, folder=None):
        box = self.state.mailbox(self.user)
        folder = folder or self.folder
        return box, [m for m in box["messages"] if m["folder"] == folder]

    def message_date(self, m):
        return m.get("date") or host_stamp()

    def list_line(self, n, m):
        date = self.message_date(m).split()
        stamp = date[0] if date else host_date()
        clock = date[1] if len(date) > 1 else "00:00"
        state = "NEW" if m["folder"] == "NEWMAIL" else "OLD"
        return "#%d %s %s %s %s %s" % (n, stamp, clock, state,
                                       m.get("from", "?"), m.get("subj", ""))

    def render(self, m, headers=True):
        """Text of a message as the terminal shows it, lines with CR LF."""
        out = []
        if headers:
            out.append("From: %s %s" % (m.get("from", "?"), self.message_date(m)))
            out.append("To: %s" % (m.get("to") or self.user))
            if m.get("cc"):
                out.append("CC: %s" % m["cc"])
            out.append("Subj: %s" % m.get("subj", ""))
            out.append("")
        if m.get("binary_file"):
            size = 0
            try:
                size = os.path.getsize(self.state.path(m["binary_file"]))
            except OSError:
                pass
            out.append("[*Binary* file %s, %d bytes]" % (
                m.get("binary_name") or os.path.basename(m["binary_file"]), size))
        else:
            body = m.get("text", "").replace("\r\n", "\n").replace("\r", "\n")
            out.extend(body.rstrip("\n").split("\n") if body else [])
        return "".join(line + "\r\n" for line in out)

    def show(self, m):
        self.current = m["id"]
        self.send("\r\n" + self.render(m))

    def mail_extract(self, args, quals):
        target = args[0] if args else ""
        noh = has_qual(quals, "NOHEADER", 3)
        _, msgs = self.folder_messages()
        if has_qual(quals, "ALL", 3):
            chosen = msgs
        else:
            chosen = [m for m in msgs if m["id"] == self.current]
        if not chosen:
            self.send("No such message.\r\n" if not has_qual(quals, "ALL")
                      else "No messages in folder %s.\r\n" % self.folder)
            return
        if not target or target.upper().rstrip(":") == "TT":
            self.point("ext")
            out = []
            if len(chosen) > 1 or has_qual(quals, "ALL"):
                out.append("%d message%s in folder %s\r\n" % (
                    len(chosen), "" if len(chosen) == 1 else "s", self.folder))
                out.extend(self.list_line(i + 1, m) + "\r\n" for i, m in enumerate(chosen))
                out.append("\r\n")
            for i, m in enumerate(chosen):
                if i and self.page_length > 0:
                    out.append("\f\r\n")
                out.append(self.render(m, headers=not noh))
            self.send("".join(out))
            return
        name = ws_name(target)
        if not name or "*" in name or "?" in name:
            self.parse_error("EXTRACT " + target)
            return
        out = bytearray()
        for m in chosen:
            if m.get("binary_file"):
                try:
                    with open(self.state.path(m["binary_file"]), "rb") as src:
                        data = src.read()
                except OSError:
                    self.send("No such file %s\r\n" % m["binary_file"])
                    return
                if not noh:
                    out += self.render(dict(m, binary_file=None, text="")).encode("latin-1")
                out += data
            else:
                out += self.render(m, headers=not noh).replace("\r\n", "\n").encode("latin-1")
        path = os.path.join(self.state.ws_dir(self.user), name)
        with open(path, "wb") as f:
            f.write(out)
        self.send("Message extracted to %s, %d bytes.\r\n" % (name, os.path.getsize(path)))

    def mail_move(self, args, quals):
        if not args:
            self.parse_error("MOVE")
            return
        dest = args[0].upper()
        box, msgs = self.folder_messages()
        chosen = msgs if has_qual(quals, "ALL") else [m for m in msgs if m["id"] == self.current]
        if not chosen:
            self.send("No such message.\r\n")
            return
        known = {m["folder"] for m in box["messages"]} | {"MAIL", "NEWMAIL"}
        if dest not in known:
            text, _ = self.ask("Folder %s does not exist.\r\nCreate it (Y/N, default is N)? " % dest)
            if not text.strip().upper().startswith("Y"):
                self.send("Nothing moved.\r\n")
                return
        if dest == self.folder:
            self.send("Message already in folder %s.\r\n" % dest)
            return
        for m in chosen:
            m["folder"] = dest
        self.state.save_mailbox(self.user, box)
        if not has_qual(quals, "ALL"):
            self.current = None
        self.send("%d message%s moved to folder %s.\r\n" % (
            len(chosen), "" if len(chosen) == 1 else "s", dest))

    def mail_search(self, text):
        self.point("search")
        if text is not None:
            self.search_text = text.strip()
            self.search_seen = set()
            fresh = True
        elif self.search_text is None:
            self.send("No search string given.\r\n")
            return
        else:
            fresh = False
        _, msgs = self.folder_messages()
        want = self.search_text.upper()
        for m in msgs:
            if m["id"] in self.search_seen:
                continue
            if want in self.render(m).upper():
                self.search_seen.add(m["id"])
                self.show(m)
                return
        if fresh:
            self.send("No messages containing \"%s\" found.\r\n" % self.search_text)
        else:
            self.send("No more messages containing \"%s\" found.\r\n" % self.search_text)

    def mail_select(self, args):
        self.folder = args[0].upper() if args else "MAIL"
        self.current = None
        _, msgs = self.folder_messages()
        if msgs:
            self.send("%d message%s selected in folder %s.\r\n" % (
                len(msgs), "" if len(msgs) == 1 else "s", self.folder))
        else:
            self.send("Folder %s is empty.\r\n" % self.folder)

    def mail_delete(self, everything):
        box, msgs = self.folder_messages()
        doomed = msgs if everything else [m for m in msgs if m["id"] == self.current]
        if not doomed:
            self.send("No such message.\r\n")
            return
        ids = {m["id"] for m in doomed}
        box["messages"] = [m for m in box["messages"] if m["id"] not in ids]
        self.state.save_mailbox(self.user, box)
        self.current = None
        self.send("%d message%s deleted.\r\n" % (len(ids), "" if len(ids) == 1 else "s"))

    def mail_directory(self, folder):
        _, msgs = self.folder_messages(folder)
        if not msgs:
            self.send("Folder %s is empty.\r\n" % folder)
            return
        self.send("".join(self.list_line(i + 1, m) + "\r\n" for i, m in enumerate(msgs)))

    def mail_read(self):
        _, msgs = self.folder_messages()
        ids = [m["id"] for m in msgs]
        later = [m for m in msgs if self.current is None or m["id"] > self.current]
        if not later:
            self.send("No more messages.\r\n" if ids else "No messages.\r\n")
            return
        self.show(later[0])

    # sending mail -----------------------------------------------------------

    def resolve(self, text, depth=0):
        """Recipients of a To: or CC: line.  Returns (names, error)."""
        users = self.state.users()
        names = []
        for item in [p.strip() for p in re.split(r"[,\n]", text) if p.strip()]:
            upper = item.upper()
            if item.startswith("@"):
                base = re.split(r"[\\/:]", item[1:])[-1]
                if "." not in base:
                    base += ".DIS"
                path = self.state.ws_find(self.user, base)
                if not path or depth > 3:
                    return None, "No such distribution list %s" % base.upper()
                with open(path, "rb") as f:
                    inner, err = self.resolve(f.read().decode("latin-1"), depth + 1)
                if err:
                    return None, err
                names.extend(inner)
            elif upper.startswith('INTERNET"') or upper.startswith('IN%"'):
                names.append(item)
            else:
                local = upper.split("::")[-1]
                if local not in users and self.cfg.get("unknown_users") != "accept":
                    return None, "No such user %s" % local
                names.append(local)
        return names, None

    def mail_send(self, file_name, with_cc):
        data = None
        if file_name:
            path = self.state.ws_find(self.user, file_name)
            if not path:
                self.send("No such file %s\r\n" % file_name.upper())
                return
            with open(path, "rb") as f:
                data = f.read()
            file_name = os.path.basename(path)
        self.point("to")
        to_text, end = self.ask("To:   ")
        if end != "cr" or to_text.strip() in ("", "/"):
            self.send("Message not sent.\r\n")
            return
        to_list, err = self.resolve(to_text)
        if err:
            self.send(err + "\r\n")
            return
        cc_text, cc_list = "", []
        if with_cc:
            self.point("cc")
            cc_text, end = self.ask("CC:   ")
            if end != "cr" or cc_text.strip() == "/":
                self.send("Message not sent.\r\n")
                return
            cc_list, err = self.resolve(cc_text)
            if err:
                self.send(err + "\r\n")
                return
        self.point("subj")
        subj, end = self.ask("Subj: ")
        if end != "cr" or subj.strip() == "/":
            self.send("Message not sent.\r\n")
            return
        if data is None:
            self.point("text")
            self.send("Type your message.  End it with CTRL/Z, or press CTRL/C to quit:\r\n")
            body = self.line.read_text()
            if body is None:
                self.send("Message cancelled.\r\n")
                return
            data = body.encode("latin-1")
        self.deliver(to_text.strip(), to_list, cc_text.strip(), cc_list, subj.strip(),
                     data, file_name)

    def deliver(self, *args):
        with self.state.lock:       # sequence numbers stay unique across sessions
            self.deliver_locked(*args)

    def deliver_locked(self, to_text, to_list, cc_text, cc_list, subj, data, file_name):
        binary = is_binary(data)
        seq = self.state.count_records("deliveries.jsonl") + 1
        os.makedirs(self.state.path("deliveries"), exist_ok=True)
        body_file = os.path.join("deliveries", "%04d.dat" % seq)
        with open(self.state.path(body_file), "wb") as f:
            f.write(data)
        recipients = []
        for name in to_list + cc_list:
            if name not in recipients:
                recipients.append(name)
        users = self.state.users()
        message = {"from": self.user, "to": to_text, "cc": cc_text,
                   "subj": subj, "date": host_stamp()}
        if binary:
            message["binary_file"] = body_file
            message["binary_name"] = file_name or "MESSAGE.BIN"
        else:
            message["text"] = data.decode("latin-1")
        local = [n for n in recipients if n in users]
        for name in local:
            self.state.deliver(name, message)
        self.state.append_record("deliveries.jsonl", {
            "seq": seq, "from": self.user, "to": to_list, "cc": cc_list,
            "to_text": to_text, "cc_text": cc_text, "recipients": recipients,
            "local": local, "subj": subj, "file": file_name, "binary": binary,
            "text": None if binary else data.decode("latin-1"),
            "body_file": body_file, "date": message["date"]})
        self.send("Message sent to %d recipient%s.\r\n" % (
            len(recipients), "" if len(recipients) == 1 else "s"))

    # WS> ------------------------------------------------------------------

    UPLOADS = {"YUP": "xmodem", "ZUP": "zmodem", "YBUP": "ymodem"}
    DOWNLOADS = {"XD": "xmodem", "YD": "xmodem-1k", "KD": "xmodem-1k",
                 "ZD": "zmodem", "YBD": "ymodem"}

    def workspace(self):
        files = self.state.ws_glob(self.user, "*")
        self.send("\r\nWorkspace of %s: %d file%s, %d bytes.\r\n" % (
            self.user, len(files), "" if len(files) == 1 else "s",
            sum(os.path.getsize(p) for p in files)))
        for text, head, args, quals in self.area_commands("WS", "ws"):
            if head in self.UPLOADS:
                if args:
                    self.ws_upload(self.UPLOADS[head], args[0])
                else:
                    self.parse_error(text)
            elif head in self.DOWNLOADS:
                if args:
                    self.ws_download(self.DOWNLOADS[head], [args[0]])
                elif head == "ZD":
                    self.ws_download("zmodem", self.ws_ask_names())
                else:
                    self.parse_error(text)
            elif is_word(head, "DELETE", 3):
                self.ws_delete(args)
            elif is_word(head, "PURGE", 3):
                self.send("Purged.\r\n")
            elif is_word(head, "UNPROTECT", 3):
                n = sum(len(self.state.ws_glob(self.user, a)) for a in (args or ["*"]))
                self.send("Protection removed from %d file%s.\r\n" % (n, "" if n == 1 else "s"))
            elif is_word(head, "DIRECTORY", 3):
                self.ws_directory(args[0] if args else "*")
            elif is_word(head, "WORKSPACE", 3):
                pass                    # already here
            elif is_word(head, "TYPE", 3) and args:
                path = self.state.ws_find(self.user, args[0])
                if not path:
                    self.send("No such file %s\r\n" % args[0].upper())
                else:
                    with open(path, "rb") as f:
                        body = f.read().decode("latin-1").replace("\r\n", "\n")
                    self.send(body.replace("\n", "\r\n"))
            else:
                self.parse_error(text)

    def ws_delete(self, args):
        victims = []
        for pattern in args:
            victims.extend(p for p in self.state.ws_glob(self.user, pattern) if p not in victims)
        if not victims:
            self.send("No such file %s\r\n" % (args[0].upper() if args else ""))
            return
        for p in victims:
            os.remove(p)
        self.send("%d file%s deleted.\r\n" % (len(victims), "" if len(victims) == 1 else "s"))

    def ws_directory(self, pattern):
        files = self.state.ws_glob(self.user, pattern)
        if not files:
            self.send("No such file %s\r\n" % pattern.upper())
            return
        self.send("".join("%-16s %8d  %s\r\n" % (
            os.path.basename(p), os.path.getsize(p),
            host_stamp(datetime.datetime.fromtimestamp(os.path.getmtime(p))))
            for p in files))

    def ws_upload(self, protocol, name):
        name = ws_name(name)
        if not name or "*" in name or "?" in name:
            self.parse_error("upload " + name)
            return
        self.point("upload")
        if protocol == "zmodem":
            question, text_answer, binary_answer = \
                "Transfer type, TEXT or BINARY (T/B)? ", "T", "B"
        else:
            question, text_answer, binary_answer = \
                "Is %s a text file (Y/N)? " % name, "Y", "N"
        self.send(question)
        while True:
            answer, end = self.line.read_line(question)
            if end != "cr":
                self.send("Upload cancelled.\r\n")
                return
            letter = answer.strip().upper()[:1]
            if letter in (text_answer, binary_answer):
                break
            if letter:
                self.send(question)
        as_text = letter == text_answer
        self.send("Ok, start the %s upload of %s now.\r\n" % (protocol.upper(), name))
        work = self.state.path("tmp", "c%d" % self.line.cid)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        if protocol == "xmodem":
            cmd = ["rx", "-y", "-c", name]
        elif protocol == "ymodem":
            cmd = ["rb", "-y"]
        else:
            cmd = ["rz", "-y", "-e"]
        ok = self.transfer(cmd, work)
        received = sorted(os.listdir(work))
        size = 0
        if ok and received:
            dest = os.path.join(self.state.ws_dir(self.user), name)
            with open(os.path.join(work, received[0]), "rb") as f:
                data = f.read()
            if as_text:
                data = data.rstrip(b"\x1a").replace(b"\r\n", b"\n").replace(b"\r", b"\n")
            with open(dest, "wb") as f:
                f.write(data)
            size = len(data)
            for extra in received[1:]:
                shutil.move(os.path.join(work, extra),
                            os.path.join(self.state.ws_dir(self.user), extra.upper()))
        ok = ok and bool(received)
        shutil.rmtree(work, ignore_errors=True)
        self.state.append_record("transfers.jsonl", {
            "user": self.user, "direction": "upload", "protocol": protocol,
            "file": name, "text": as_text, "ok": ok, "bytes": size})
        if ok:
            self.send("\r\n%s received, size = %d bytes.\r\n" % (name, size))
        else:
            self.send("\r\nUpload failed, nothing stored.\r\n")

    def ws_ask_names(self):
        """ZD alone: the names of the files to send, one a line, up to an
        empty line."""
        self.send("Name the files you want, one a line; an empty line ends the list.\r\n")
        names = []
        while True:
            text, end = self.line.read_line("File: ")
            if end != "cr" or not text.strip():
                return names
            names.append(text.strip())

    def ws_download(self, protocol, names):
        paths = []
        for name in names:
            path = self.state.ws_find(self.user, name)
            if not path:
                self.send("No such file %s\r\n" % name.split(";")[0].upper())
            elif path not in paths:
                paths.append(path)
        if not paths:
            return
        self.point("download")
        if len(paths) == 1:
            self.send("Ok, sending %s (%d bytes) by %s.\r\n" % (
                os.path.basename(paths[0]), os.path.getsize(paths[0]), protocol.upper()))
        else:
            self.send("Ok, sending %d files (%d bytes) by %s.\r\n" % (
                len(paths), sum(os.path.getsize(p) for p in paths), protocol.upper()))
        path = paths[-1]
        base = os.path.basename(path)
        offered, folder = self.offered_copy(path)
        others = [os.path.relpath(p, folder) for p in paths[:-1]]
        cmd = {"xmodem": ["sx", "-y"], "xmodem-1k": ["sx", "-y", "-k"],
               "zmodem": ["sz", "-y", "-e"], "ymodem": ["sb", "-y", "-k"]}[protocol] + others + [offered]
        if protocol == "zmodem":
            # A receiver started after sz sends its opening ZRINIT and then
            # answers sz's waiting ZRQINIT with a second one, which sz takes
            # for a skipped file.  sz ignores what is waiting when it starts,
            # so it starts once the receiver has spoken (that opening is
            # dropped and sz's ZRQINIT gets one answer), or after a
            # receiver's retry interval when it waits to be asked.
            self.zmodem_sender_wait()
        try:
            ok = self.transfer(cmd, folder)
        finally:
            if folder != os.path.dirname(path):
                shutil.rmtree(folder, ignore_errors=True)
        for p in paths:
            self.state.append_record("transfers.jsonl", {
                "user": self.user, "direction": "download", "protocol": protocol,
                "file": os.path.basename(p), "offered": offered if p == path else os.path.basename(p),
                "ok": ok, "bytes": os.path.getsize(p)})
        self.send("\r\nTransfer complete.\r\n" if ok else "\r\nTransfer failed.\r\n")

    def offered_copy(self, path):
        """The name a download goes out under and the folder it is sent from:
        the file itself, or under the `offer_as` fault switch a copy named as
        the switch says (the Nth download takes the Nth name)."""
        names = self.fault_list("offer_as")
        n = self.downloads
        self.downloads += 1
        if n >= len(names):
            return os.path.basename(path), os.path.dirname(path)
        folder = self.state.path("tmp", "offer%d" % self.line.cid)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        names[n] = os.path.basename(names[n]) or "noname"
        shutil.copyfile(path, os.path.join(folder, names[n]))
        self.log("fault", "offer %s as %s" % (os.path.basename(path), names[n]))
        return names[n], folder

    def zmodem_sender_wait(self):
        """Before sz starts: until the receiver has spoken, or its retry time."""
        self.line.await_input(ZMODEM_RECEIVER_RETRY)

    def transfer(self, cmd, cwd):
        """Run one lrzsz program on the connection.  True on exit code 0."""
        program = find_program(cmd[0])
        if not program:
            self.log("xfer", "%s is not installed" % cmd[0])
            return False
        self.line.discard_input("before transfer")
        timeout = float(self.cfg.get("transfer_timeout", 120))
        abort_after = self.faults.get("transfer_abort_after")
        if abort_after is not None:
            timeout = min(timeout, float(abort_after))
        self.log("xfer", "start %s in %s" % (" ".join(cmd), cwd))
        self.transfers += 1
        cut = str(self.faults.get("drop_in_transfer", ""))
        if cut:
            limit, _, nth = cut.partition(":")
            if not nth or int(nth) == self.transfers:
                self.transfer_cut(program, cmd, cwd, int(float(limit)), timeout)
        fd = self.line.sock.fileno()
        proc = subprocess.Popen([program] + cmd[1:], stdin=fd, stdout=fd,
                                stderr=subprocess.PIPE, cwd=cwd)
        self.server.children.add(proc)
        try:
            _, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            _, err = proc.communicate()
            self.log("xfer", "%s timed out after %.0f s" % (cmd[0], timeout))
        finally:
            self.server.children.discard(proc)
        self.log("xfer", "%s exit %s: %s" % (cmd[0], proc.returncode,
                                             err.decode("latin-1")[-300:]))
        # A ZMODEM receiver repeats its closing frame when the sender's last
        # bytes are slow to reach it (a loaded machine): wait longer for quiet.
        zmodem = cmd[0] in ("sz", "rz")
        self.line.drain(quiet=1.5 if zmodem and proc.returncode == 0 else 0.5,
                        limit=12.0 if zmodem else 3.0)
        return proc.returncode == 0

    def transfer_cut(self, program, cmd, cwd, limit, timeout):
        """The fault drop_in_transfer: the program runs on a socket pair whose
        bytes this side passes on, and after `limit` of them (or at the end
        of a shorter transfer) the line drops."""
        here, there = socket.socketpair()
        proc = subprocess.Popen([program] + cmd[1:], stdin=there.fileno(), stdout=there.fileno(),
                                stderr=subprocess.DEVNULL, cwd=cwd)
        there.close()
        self.server.children.add(proc)
        sock = self.line.sock
        moved = 0
        end = time.monotonic() + timeout
        try:
            while moved < limit and time.monotonic() < end:
                ready, _, _ = select.select([sock, here], [], [], 0.5)
                if not ready and proc.poll() is not None:
                    break
                for source in ready:
                    data = source.recv(min(4096, limit - moved))
                    if not data and source is sock:
                        raise Hangup("closed in a transfer")
                    if not data:
                        limit = moved       # the program has ended: the drop comes now
                        break
                    (here if source is sock else sock).sendall(data)
                    moved += len(data)
        except OSError as e:
            raise Hangup("transfer relay: %s" % e)
        finally:
            proc.kill()
            proc.wait()
            self.server.children.discard(proc)
            here.close()
        self.log("fault", "drop in transfer after %d bytes" % moved)
        raise Hangup("dropped in a transfer")

    # logoff -------------------------------------------------------------------

    def logoff(self):
        self.point("logoff")
        self.send("\r\nLogged off at %s:%02d\r\n" % (host_stamp(), datetime.datetime.now().second))
        self.send("Session Time: %s\r\n" % self.elapsed())
        self.log("logoff", self.user or "")
        if self.route in ("sprintnet", "telenet"):
            self.sprintnet_tail()
        elif self.route in ("tymnet", "2020", "20/20"):
            self.tymnet_tail()
        raise Hangup("logoff")


def is_binary(data):
    if not data:
        return False
    text_bytes = set(range(32, 127)) | {7, 8, 9, 10, 12, 13, 26, 27}
    return any(b not in text_bytes for b in data)


# ---------------------------------------------------------------------------
# Server


class Server:
    def __init__(self, state, port, idle, overrides):
        self.state = state
        self.overrides = overrides
        self.idle = idle
        self.stop = threading.Event()
        self.children = set()
        self.active = {}
        self.count = 0
        self.last_activity = time.monotonic()
        self.guard = threading.Lock()
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]

    def serve(self):
        while not self.stop.is_set():
            ready, _, _ = select.select([self.listener], [], [], 0.2)
            with self.guard:
                busy = bool(self.active)
            if busy:
                self.last_activity = time.monotonic()
            elif self.idle and time.monotonic() - self.last_activity > self.idle:
                self.state.log(0, "server", "idle for %.0f s, stopping" % self.idle)
                break
            if not ready:
                continue
            try:
                sock, peer = self.listener.accept()
            except OSError:
                continue
            sock.setblocking(True)
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.guard:
                self.count += 1
                cid = self.count
                self.active[cid] = sock
            self.last_activity = time.monotonic()
            threading.Thread(target=self.handle, args=(sock, cid), daemon=True).start()
        self.shutdown()

    def handle(self, sock, cid):
        cfg = self.state.config(self.overrides)
        line = Line(sock, self.state, cid, cfg)
        line.log("connect", "route %s" % cfg.get("route"))
        dropped = False
        try:
            Session(line, self.state, cfg, self).run()
        except Hangup as e:
            reason = str(e)
            dropped = reason.startswith("dropped") or reason == "refused"
            line.log("hangup", reason)
        except Exception as e:  # a bug must not take the service down
            line.log("error", "%s: %s" % (type(e).__name__, e))
            import traceback
            line.log("error", traceback.format_exc())
        finally:
            if dropped:
                line.abort()
            else:
                line.close()
            with self.guard:
                self.active.pop(cid, None)
            self.last_activity = time.monotonic()

    def shutdown(self):
        self.stop.set()
        try:
            self.listener.close()
        except OSError:
            pass
        for proc in list(self.children):
            try:
                proc.kill()
            except OSError:
                pass
        with self.guard:
            socks = list(self.active.values())
        for s in socks:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class Options(argparse.ArgumentParser):
    """A bad command line is one line on standard error and exit code 2."""

    def error(self, message):
        self.exit(2, "%s: %s\n" % (self.prog, message))


def parse_setting(text):
    key, sep, value = text.partition("=")
    if not sep or not key:
        raise argparse.ArgumentTypeError("expected NAME=VALUE, got %r" % text)
    try:
        return key, json.loads(value)
    except ValueError:
        if value[:1] in ("{", "[", '"'):
            raise argparse.ArgumentTypeError("%s: %s is not valid JSON" % (key, value))
        return key, value


def setting_error(key, value):
    """Why an option of --set cannot take the value, or None."""
    if key not in DEFAULTS or key == "faults":
        return "unknown option %s" % key
    default = DEFAULTS[key]
    if isinstance(default, bool):
        ok, kind = isinstance(value, bool), "true or false"
    elif isinstance(default, (int, float)):
        ok, kind = isinstance(value, (int, float)) and not isinstance(value, bool), "a number"
    else:
        ok, kind = isinstance(value, str), "a word"
    if not ok:
        return "%s must be %s, not %s" % (key, kind, json.dumps(value))
    if key == "route" and value.lower() not in ROUTES:
        return "unknown route %s" % value
    return None


def os_error(e, given=None):
    """The reason of a failed system call, naming the file when it is not
    the one the user gave."""
    reason = e.strerror or str(e)
    if e.filename and given is not None and os.path.abspath(e.filename) != os.path.abspath(given):
        return "%s: %s" % (e.filename, reason)
    return reason


def main(argv=None):
    ap = Options(prog="quorra-sim", description="QUORRA test service on 127.0.0.1")
    ap.add_argument("--port", type=int, default=2323, help="TCP port, 0 picks a free one")
    ap.add_argument("--state", required=True, help="state directory")
    ap.add_argument("--idle", type=float, default=600.0,
                    help="stop after this many seconds without a connection (0: never)")
    ap.add_argument("--route", help="network route (overrides config.json)")
    ap.add_argument("--set", type=parse_setting, action="append", default=[],
                    metavar="NAME=VALUE", help="option, as in config.json")
    ap.add_argument("--fault", type=parse_setting, action="append", default=[],
                    metavar="NAME=VALUE", help="fault switch, as in config.json faults")
    ap.add_argument("--port-file", help="also write the port number to this file")
    args = ap.parse_args(argv)

    if not 0 <= args.port <= 65535:
        ap.error("--port %d: not a port number (0-65535)" % args.port)
    if args.idle < 0:
        ap.error("--idle %g: must not be negative" % args.idle)
    if args.route and args.route.lower() not in ROUTES:
        ap.error("--route: unknown route %s" % args.route)
    for key, value in args.set:
        why = setting_error(key, value)
        if why:
            ap.error("--set: %s" % why)
    if args.route:
        args.set.append(("route", args.route))
    for key, _ in args.fault:
        if key not in FAULT_NAMES:
            ap.error("--fault: unknown fault switch %s" % key)
    overrides = {"options": dict(args.set), "faults": dict(args.fault)}
    try:
        state = State(args.state)
    except OSError as e:
        ap.error("--state %s: %s" % (args.state, os_error(e, args.state)))
    try:
        server = Server(state, args.port, args.idle, overrides)
    except OSError as e:
        ap.error("cannot listen on 127.0.0.1:%d: %s" % (args.port, os_error(e)))

    def on_term(signum, frame):
        server.stop.set()

    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGINT, on_term)
    if args.port_file:
        try:
            with open(args.port_file, "w") as f:
                f.write("%d\n" % server.port)
        except OSError as e:
            ap.error("--port-file %s: %s" % (args.port_file, os_error(e, args.port_file)))
    print("listening on 127.0.0.1:%d" % server.port, flush=True)
    state.log(0, "server", "listening on 127.0.0.1:%d, state %s" % (server.port, state.root))
    server.serve()
    state.log(0, "server", "stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
