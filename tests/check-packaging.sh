#!/bin/sh
# Installs into a scratch root and checks what lands there: the program,
# a man page without groff warnings, a valid desktop entry and its icon.
# Usage: check-packaging.sh <build-dir>
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

module=$(find "$root/usr/lib" -name vimetra-window.so | head -1)
[ -n "$module" ] || { echo "not installed: the window module"; exit 1; }
for f in usr/bin/vimetra usr/share/man/man1/vimetra.1 usr/share/doc/vimetra/vimetra.schema.json usr/share/applications/vimetra.desktop \
         usr/share/pixmaps/vimetra.xpm; do
    [ -f "$root/$f" ] || { echo "not installed: /$f"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/vimetra.desktop"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/vimetra.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page warnings:"; echo "$warnings"; exit 1; }
# The installed program runs without a display.
env -u DISPLAY "$root/usr/bin/vimetra" -x | grep -q '^<vimetra>$'
# The installed program finds its window module (it fails to start with a
# message when it cannot); without a display the toolkit refuses instead.
if env -u DISPLAY "$root/usr/bin/vimetra" 2>&1 | grep -q 'cannot load the window module'; then
    echo "the installed program does not find its window module"; exit 1
fi
