#!/bin/bash
# The window's two figures:
#  1. time from the start of the program to its window on screen (the X
#     server's MapNotify for its frame), median of RUNS;
#  2. the longest gap between two event-loop turns while the window scans a
#     500 MB Ogg file (bench/WindowLatency.cpp drops the file on a real
#     MyFrame and times the idle events that each Yield sends);
#  3. the same file's smaller sister (SLOW_MEGABYTES) read through storage
#     throttled to 4 MB/s (a cgroup's read limit on the file's block
#     device, the file dropped from the page cache first): "vimetra
#     --window FILE" and mediainfo-gui FILE side by side, each asked for a
#     _NET_WM_PING answer every 20 ms from outside; the longest wait is
#     how long the window was frozen. Needs root for the cgroup; without
#     it, or without mediainfo-gui, that part says so and is skipped.
# Runs under its own Xvfb when no display is set.
# Needs: cmake, g++, wx-config, libx11-dev, xvfb-run; mediainfo-gui to compare.
#   bench/window.sh [work-dir]        RUNS=10 MEGABYTES=500 SLOW_MEGABYTES=100
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/vimetra-bench}
runs=${RUNS:-10}
megabytes=${MEGABYTES:-500}
slowMegabytes=${SLOW_MEGABYTES:-100}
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
        $(wx-config --libs core,base) \
        $(pkg-config --libs vorbis ogg libmatroska libebml flac opusfile theoradec speex) -lX11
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

echo "== through storage throttled to 4 MB/s: a $slowMegabytes MB Ogg file"
slow=$work/window-slow-$slowMegabytes.ogm
if [ ! -f "$slow" ]; then
    "$probe" make "$root/tests/data/ogg/ogm-video-vorbis.ogm" "$slow" "$slowMegabytes"
fi
device=$(findmnt -no MAJ:MIN -T "$slow" | tr -d ' ')
cgroup=""
if [ -w /sys/fs/cgroup/cgroup.subtree_control ] && grep -qw io /sys/fs/cgroup/cgroup.controllers; then
    cgroup=/sys/fs/cgroup/vimetra-window-bench
    mkdir -p "$cgroup"
    echo "$device rbps=4194304" >"$cgroup/io.max" || cgroup=""
elif [ -d /sys/fs/cgroup/blkio ] && [ -w /sys/fs/cgroup/blkio ]; then
    cgroup=/sys/fs/cgroup/blkio/vimetra-window-bench
    mkdir -p "$cgroup"
    echo "$device 4194304" >"$cgroup/blkio.throttle.read_bps_device" || cgroup=""
fi
if [ -z "$cgroup" ] || [ "${device%%:*}" = 0 ]; then
    echo "no block device read limit can be set here (device $device): skipped"
    exit 0
fi
# Runs a command inside the limited group, the file out of the page cache.
throttled() {
    dd if="$slow" iflag=nocache count=0 status=none
    bash -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' _ "$cgroup" "$@"
}
echo "vimetra --window:"
throttled "$probe" ping "$build/vimetra" --window "$slow"
if command -v mediainfo-gui >/dev/null; then
    echo "mediainfo-gui:"
    throttled "$probe" ping mediainfo-gui "$slow"
    echo "== start-up of mediainfo-gui, $runs runs"
    times=()
    for i in $(seq 1 "$runs"); do
        times+=($("$probe" startup "$(command -v mediainfo-gui)"))
    done
    sorted=($(printf '%s\n' "${times[@]}" | sort -n))
    echo "runs (ms): ${times[*]}"
    echo "median: ${sorted[$(( runs / 2 ))]} ms"
else
    echo "mediainfo-gui is not installed (apt-get install mediainfo-gui): no comparison"
fi
rmdir "$cgroup" 2>/dev/null || true
