#!/bin/sh
# Installs the Debian packages the build needs; only what is missing, and only as root.
# "setup.sh windows" installs what the Windows cross-build and its Wine checks need instead (Wine
# draws with Mesa's GLX under Xvfb), and
# "setup.sh arm64" what the aarch64 cross-build and its qemu run need.
set -e
PKGS="cmake make g++ clang clang-format clang-tidy libclang-rt-14-dev pkg-config googletest libgtest-dev \
libgmock-dev libbenchmark-dev nlohmann-json3-dev libpcre2-dev libstb-dev fonts-roboto-unhinted \
libx11-dev libosmesa6-dev libglfw3-dev xvfb xclip xauth zip binutils debootstrap lua5.4 \
libboost-dev python3 python3-requests python3-websocket chromium firefox-esr nodejs"
if [ "${1:-}" = windows ]; then
  PKGS="cmake make pkg-config googletest g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine \
libboost-dev nlohmann-json3-dev xvfb xauth libgl1-mesa-dri libglx-mesa0 python3 python3-requests \
python3-websocket"
elif [ "${1:-}" = arm64 ]; then
  PKGS="cmake make googletest g++-aarch64-linux-gnu qemu-user-static"
fi
# Elsewhere than on Debian the same libraries come by other names: say what is needed and let
# CMake find what is installed.
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "No dpkg here: the build needs the equivalents of these Debian packages: $PKGS" >&2
  for tool in cmake make c++ pkg-config; do
    command -v "$tool" >/dev/null 2>&1 || { echo "Missing: $tool" >&2; exit 1; }
  done
  exit 0
fi
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "Missing Debian packages:$missing" >&2
    echo "Run this as root, or install them with: sudo apt-get install$missing" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends $missing
fi
# The browser test's DevTools client, pinned by its lockfile (npm comes with the Node.js build).
if [ -z "${1:-}" ] && command -v npm >/dev/null 2>&1; then
  browser="$(dirname "$0")/../tests/web/browser"
  if [ ! -d "$browser/node_modules/puppeteer-core" ] ||
     [ "$browser/package-lock.json" -nt "$browser/node_modules/.package-lock.json" ]; then
    (cd "$browser" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
