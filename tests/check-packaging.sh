#!/bin/sh
# Installs into a scratch root and checks what lands there: the program,
# a man page without groff warnings, a valid desktop entry and its icon.
# Usage: check-packaging.sh <build-dir>
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

for f in usr/bin/vimetra usr/share/man/man1/vimetra.1 usr/share/applications/vimetra.desktop \
         usr/share/pixmaps/vimetra.xpm; do
    [ -f "$root/$f" ] || { echo "not installed: /$f"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/vimetra.desktop"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/vimetra.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page warnings:"; echo "$warnings"; exit 1; }
# The installed program runs without a display.
env -u DISPLAY "$root/usr/bin/vimetra" -x | grep -q '^<vimetra>$'
