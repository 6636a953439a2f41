#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, when missing.
# As root it runs apt-get; otherwise it prints the one line to run and stops.
set -euo pipefail

need=(cmake g++ make pkg-config libncurses-dev libchafa-dev libglib2.0-dev libcups2-dev zlib1g-dev
      console-setup-linux)
# The Debian package: its dependencies found in the program (dpkg-shlibdeps, file).
if [ "${1:-}" = "--package" ] || [ "${1:-}" = "--tests" ]; then
    need+=(dpkg-dev file)
fi
if [ "${1:-}" = "--tests" ]; then
    # The package's own tests: lintian, and a clean Debian root it is installed
    # in and run by an ordinary user in tmux.
    need+=(lintian debootstrap debian-archive-keyring tmux)
    # clang-format and clang-tidy: the code's layout and lint (scripts/style.sh).
    need+=(clang-format-19 clang-tidy-19)
    # clang 19 for the fuzz targets: the same compile-time text literals as the program.
    # locales: localedef and its sources, for the test's own KOI8-R and CP1251 locales.
    need+=(libgtest-dev libgmock-dev libvterm-dev cups cups-client dialog whiptail clang-19 libclang-rt-19-dev llvm-19
           xvfb xterm xfonts-base imagemagick xdotool ncurses-term locales)
fi

missing=()
for p in "${need[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
fi
