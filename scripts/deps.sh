#!/usr/bin/env bash
# Installs (as root) or lists (otherwise) the Debian packages orvik needs
# to build, run and test.  Exits non-zero when something is still missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config      # the build
  libgtest-dev                   # unit tests
  libncurses-dev                 # the terminal presenter
  libtelnet-dev                  # telnet negotiation in the modem emulator
  python3                        # the bundled test service
  lrzsz socat tmux               # test peers: transfers, pty pairs, a real terminal
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
  exit 0
fi

echo "orvik needs these Debian packages, which are not installed:"
echo "  ${missing[*]}"
echo "install them with:"
echo "  sudo apt-get install ${missing[*]}"
exit 1
