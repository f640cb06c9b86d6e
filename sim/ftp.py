"""The Internet FTP gateway of the QUORRA test service.

"GO INTERNET FTP" at MAIN> asks for a host, logs in there as a guest (the
name and password questions take empty answers) and gives the "FTP> "
prompt of a line-mode FTP client.  The hosts are directory trees of the
state directory, ftp/HOST/; the host ftp.quorra.test is made from FIXTURE
when it is not there.  A fetched file lands in the user's workspace, where
ZD downloads it; each fetch is a line of ftp_fetches.jsonl.  README.md
beside this file describes the commands.

Every text the gateway prints is in PHRASES.
"""

import datetime
import os
import posixpath
import shlex

PHRASES = {
    "prompt": "FTP> ",
    "intro": "QUORRA Internet FTP gateway.  Type quit to leave.",
    "host": "Connect to which host? ",
    "no_host": "No host given.",
    "unknown_host": "ftp: %(host)s: Unknown host",
    "connected": "Connected to %(host)s.\r\n220 %(host)s FTP server ready.",
    "name": "Name (anonymous): ",
    "guest": "331 Guest login ok, send your e-mail address as password.",
    "password": "Password: ",
    "logged_in": "230 Guest login ok, access restrictions apply.",
    "cwd": "250 CWD command successful.",
    "pwd": '257 "%(path)s" is the current directory.',
    "no_such": "550 %(name)s: No such file or directory.",
    "not_plain": "550 %(name)s: not a plain file.",
    "bad_local": "local: %(name)s: not a workspace file name.",
    "type": "200 Type set to %(type)s.",
    "port": "200 PORT command successful.",
    "opening": "150 Opening %(mode)s mode data connection for %(name)s (%(size)d bytes).",
    "complete": "226 Transfer complete.",
    "received": "local: %(local)s remote: %(remote)s\r\n%(size)d bytes received in 0.1 seconds",
    "total": "total %(blocks)d",
    "help": "Commands may be abbreviated.  Commands are:\r\n"
            "  ascii    binary   cd       dir      get      help     ls       pwd      quit",
    "invalid": "?Invalid command",
    "usage_get": "usage: get remote-file [local-file | tt]",
    "goodbye": "221 Goodbye.",
}

FIXTURE_HOST = "ftp.quorra.test"


def _bytes(n, seed):
    out = bytearray()
    for _ in range(n):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((seed >> 16) & 0xFF)
    return bytes(out)


# The fixture host: path -> bytes, or ("link", target).
FIXTURE = {
    "README": b"Welcome to the QUORRA test FTP host.\n",
    "pub/readme.txt": b"Files for QUORRA members.\nThe tools are in tools.tar.gz.\n",
    "pub/tools.tar.gz": _bytes(4000, 7),
    "pub/data.bin": bytes(range(256)) * 20,
    "pub/docs/guide.txt": b"A guide in two lines.\nThe second line.\n",
    "usr/bin/hello": b"#!/bin/sh\necho hello\n",
    "bin": ("link", "usr/bin"),
}


def seed_fixture(root):
    """Writes FIXTURE under root (the host's directory)."""
    for path, content in sorted(FIXTURE.items()):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if isinstance(content, tuple):
            os.symlink(content[1], full)
        else:
            with open(full, "wb") as f:
                f.write(content)


def say(key, **values):
    return PHRASES[key] % values if values else PHRASES[key]


def is_command(given, full, least):
    given = given.lower()
    return len(given) >= least and full.startswith(given)


class Gateway:
    def __init__(self, session, ws_name):
        self.s = session
        self.ws_name = ws_name          # a name as the workspace stores it
        self.host = ""
        self.root = ""
        self.cwd = "/"
        self.binary = False

    def say(self, key, **values):
        self.s.send(("" if self.s.line.at_bol else "\r\n") + say(key, **values) + "\r\n")

    def host_root(self, host):
        """The host's directory tree, or None for a host that is not there."""
        name = host.lower()
        if not name or "/" in name or name.startswith("."):
            return None
        root = self.s.state.path("ftp", name)
        if name == FIXTURE_HOST and not os.path.isdir(root):
            seed_fixture(root)
        return root if os.path.isdir(root) else None

    # paths -----------------------------------------------------------------

    def resolve(self, name):
        """(virtual path, real path) of a name given at the prompt; the real
        path is None when it is not inside the host's tree."""
        virtual = posixpath.normpath(posixpath.join(self.cwd, name or "."))
        virtual = "/" + virtual.lstrip("/")
        while virtual.startswith("/.."):
            virtual = virtual[3:] or "/"
        real = os.path.join(self.root, virtual.lstrip("/"))
        top = os.path.realpath(self.root)
        found = os.path.realpath(real)
        if found != top and not found.startswith(top + os.sep):
            return virtual, None
        return virtual, (real if os.path.lexists(real) else None)

    # the dialogue ------------------------------------------------------------

    def run(self):
        """From "GO INTERNET FTP" until quit (or ^Z) leaves for MAIN>."""
        self.s.point("ftp")
        self.say("intro")
        host, end = self.s.ask(say("host"))
        if end in ("^Z", "^C") or not host.strip():
            self.say("no_host")
            return
        self.host = host.strip()
        self.root = self.host_root(self.host)
        if self.root is None:
            self.say("unknown_host", host=self.host)
            return
        self.say("connected", host=self.host)
        self.s.ask(say("name"))
        self.say("guest")
        self.s.ask(say("password"), echo=False)
        self.say("logged_in")
        self.s.log("ftp", "%s connected to %s" % (self.s.user, self.host))
        while True:
            self.s.point("ftp_prompt")
            if not self.s.line.at_bol:
                self.s.send("\r\n")
            self.s.send(say("prompt"))
            text, end = self.s.line.read_line(say("prompt"))
            if end == "^Z":
                return
            if end == "^C":
                continue
            stripped = text.strip()
            if stripped.startswith("/") or not stripped:
                if stripped and stripped != "/":
                    self.s.common(stripped)   # the host's own settings still work here
                continue
            try:
                words = shlex.split(stripped)
            except ValueError:
                words = stripped.split()
            head, args = words[0], words[1:]
            if is_command(head, "quit", 4) or is_command(head, "bye", 3) or is_command(head, "exit", 4):
                self.say("goodbye")
                return
            self.command(head, args)

    def command(self, head, args):
        if is_command(head, "dir", 3) or head.lower() == "ls":
            self.listing(args[0] if args else "")
        elif head.lower() == "cd":
            self.change(args[0] if args else "/")
        elif head.lower() == "pwd":
            self.say("pwd", path=self.cwd)
        elif is_command(head, "binary", 3) or is_command(head, "image", 5):
            self.binary = True
            self.say("type", type="I")
        elif is_command(head, "ascii", 3):
            self.binary = False
            self.say("type", type="A")
        elif is_command(head, "get", 3) or head.lower() == "recv":
            self.get(args)
        elif is_command(head, "help", 1) or head == "?":
            self.say("help")
        else:
            self.say("invalid")

    def entry_line(self, full, name):
        st = os.lstat(full)
        stamp = datetime.datetime.fromtimestamp(st.st_mtime).strftime("%b %d %H:%M")
        if os.path.islink(full):
            mode, shown = "lrwxrwxrwx", "%s -> %s" % (name, os.readlink(full))
        elif os.path.isdir(full):
            mode, shown = "drwxr-xr-x", name
        else:
            mode, shown = "-rw-r--r--", name
        return "%s %3d %-8s %-8s %8d %s %s" % (mode, 1, "ftp", "ftp", st.st_size, stamp, shown)

    def listing(self, name):
        virtual, real = self.resolve(name)
        if real is None:
            self.say("no_such", name=name or virtual)
            return
        if not os.path.isdir(real):
            self.s.send(self.entry_line(real, os.path.basename(real)) + "\r\n")
            return
        names = sorted(os.listdir(real))
        lines = [self.entry_line(os.path.join(real, n), n) for n in names]
        blocks = sum((os.lstat(os.path.join(real, n)).st_size + 1023) // 1024 for n in names)
        self.s.send(say("total", blocks=blocks) + "\r\n" + "".join(l + "\r\n" for l in lines))

    def change(self, name):
        virtual, real = self.resolve(name)
        if real is None or not os.path.isdir(real):
            self.say("no_such", name=name)
            return
        self.cwd = virtual
        self.say("cwd")

    def get(self, args):
        if not args:
            self.say("usage_get")
            return
        remote = args[0]
        virtual, real = self.resolve(remote)
        if real is None:
            self.say("no_such", name=remote)
            return
        if not os.path.isfile(real):
            self.say("not_plain", name=remote)
            return
        with open(real, "rb") as f:
            data = f.read()
        to_terminal = len(args) > 1 and args[1].lower() == "tt"
        mode = "tt" if to_terminal else ("binary" if self.binary else "ascii")
        self.say("port")
        self.say("opening", mode="BINARY" if self.binary else "ASCII", name=remote, size=len(data))
        local = ""
        if to_terminal:
            text = data.decode("latin-1").replace("\r\n", "\n")
            self.s.send(text.replace("\n", "\r\n"))
        else:
            given = args[1] if len(args) > 1 else posixpath.basename(virtual)
            local = self.ws_name(given)
            if not local or local != given.upper() or "*" in local or "?" in local:
                self.say("bad_local", name=given)
                return
            if not self.binary:
                data = data.replace(b"\r\n", b"\n")
            with open(os.path.join(self.s.state.ws_dir(self.s.user), local), "wb") as f:
                f.write(data)
        self.say("complete")
        if local:
            self.say("received", local=local, remote=remote, size=len(data))
        self.s.state.append_record("ftp_fetches.jsonl", {
            "user": self.s.user, "host": self.host, "remote": virtual,
            "local": local, "mode": mode, "bytes": len(data)})
