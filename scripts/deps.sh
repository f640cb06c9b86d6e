#!/usr/bin/env bash
# Installs (as root) or lists (otherwise) the Debian packages orvik needs
# to build, run and test.  Silent when everything is there; exits non-zero
# when something is still missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config      # the build
  libgtest-dev                   # unit tests
  libncurses-dev                 # the terminal presenter
  libtelnet-dev                  # telnet negotiation in the modem emulator
  python3                        # the bundled test service
  lrzsz socat tmux               # test peers: transfers, pty pairs, a real terminal
  vttest libvterm-dev            # test peers: a terminal test host, a reference screen
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# apt-get's own output shows only when it fails.
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  out=$(mktemp)
  trap 'rm -f "$out"' EXIT
  if apt-get update -q >"$out" 2>&1 && apt-get install -y -q "${missing[@]}" >>"$out" 2>&1; then
    echo "installed: ${missing[*]}"
    exit 0
  fi
  echo "apt-get could not install: ${missing[*]}"
  tail -n 20 "$out"
  exit 1
fi

echo "orvik needs these Debian packages, which are not installed:"
echo "  ${missing[*]}"
echo "install them with:"
echo "  sudo apt-get install ${missing[*]}"
exit 1
