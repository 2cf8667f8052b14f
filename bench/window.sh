#!/bin/bash
# The window's two figures:
#  1. time from the start of the program to its window on screen (the X
#     server's MapNotify for its frame), median of RUNS;
#  2. the longest gap between two event-loop turns while the window scans a
#     500 MB Ogg file (bench/WindowLatency.cpp drops the file on a real
#     MyFrame and times the idle events that each Yield sends).
# Runs under its own Xvfb when no display is set.
# Needs: cmake, g++, wx-config, libx11-dev, xvfb-run.
#   bench/window.sh [work-dir]        RUNS=10 MEGABYTES=500
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/vimetra-bench}
runs=${RUNS:-10}
megabytes=${MEGABYTES:-500}
build=$root/build-bench-window

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
mkdir -p "$work"

# A release build of the program and of the latency probe. The -u makes the
# linker keep the application object, which nothing else refers to.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIMETRA_TESTS=OFF \
    -DCMAKE_EXE_LINKER_FLAGS=-Wl,-u,_Z8wxGetAppv >/dev/null
cmake --build "$build" -j 2 --target vimetra >/dev/null
probe=$build/window-latency
if [ ! -x "$probe" ] || [ "$root/bench/WindowLatency.cpp" -nt "$probe" ] || \
   [ "$build/libvimetra_gui.a" -nt "$probe" ]; then
    g++ -std=c++17 -O2 -Wall -Wextra -I"$root" $(wx-config --cxxflags) \
        "$root/bench/WindowLatency.cpp" -o "$probe" \
        -Wl,-u,_Z8wxGetAppv "$build/libvimetra_gui.a" "$build/libvimetra_core.a" \
        $(wx-config --libs core,base) $(pkg-config --libs vorbis ogg) -lX11
fi

echo "== start-up: program start to window viewable, $runs runs"
times=()
for i in $(seq 1 "$runs"); do
    times+=($("$probe" startup "$build/vimetra"))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "runs (ms): ${times[*]}"
echo "median: ${sorted[$(( runs / 2 ))]} ms, fastest ${sorted[0]} ms, slowest ${sorted[$(( runs - 1 ))]} ms"

echo "== event-loop gaps while scanning a $megabytes MB Ogg file"
big=$work/window-$megabytes.ogm
if [ ! -f "$big" ]; then
    "$probe" make "$root/tests/data/ogg/ogm-video-vorbis.ogm" "$big" "$megabytes"
fi
ls -l "$big"
# Once with the file in the page cache, as a user who just copied it has.
cat "$big" >/dev/null
"$probe" scan "$big"
