#!/bin/bash
# The window's figures, side by side with mediainfo-gui where it is
# installed (apt-get install mediainfo-gui):
#  1. time from the start of the program to its window on screen (the X
#     server's MapNotify for its frame), the two programs in turn, median of
#     RUNS each;
#  2. the longest gap between two event-loop turns while the window scans a
#     MEGABYTES Ogg file (bench/WindowLatency.cpp drops the file on a real
#     MyFrame and times a 1 ms timer on the event thread until the result
#     is back);
#  3. storage throttled to 4 MB/s (a cgroup's read limit on the file's block
#     device when this machine allows one, else bench/ThrottleRead.cpp
#     preloaded, which makes every read of the bench's files wait for its
#     share of 4 MB/s): "vimetra --window" and mediainfo-gui side by side,
#     each asked for a _NET_WM_PING answer every 20 ms from outside until it
#     has read nothing for 3 s; the longest wait is how long the window was
#     frozen. Once for an Ogg file of SLOW_MEGABYTES (read whole), once for a
#     folder of FOLDER_FILES mixed files (the test fixtures, copied).
# Runs under its own Xvfb when no display is set.
# Needs: cmake, g++, wx-config, libx11-dev, xvfb-run; mediainfo-gui to compare.
#   bench/window.sh [work-dir]   RUNS=10 MEGABYTES=500 SLOW_MEGABYTES=40 FOLDER_FILES=200
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/vimetra-bench}
runs=${RUNS:-10}
megabytes=${MEGABYTES:-500}
slowMegabytes=${SLOW_MEGABYTES:-40}
folderFiles=${FOLDER_FILES:-200}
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
        $(pkg-config --libs vorbis ogg libmatroska libebml flac opusfile theoradec speex wavpack) -lX11 -lpthread
fi

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
mediainfo=$(command -v mediainfo-gui || true)
echo "== start-up: program start to window viewable, $runs runs each, in turn"
ours=(); theirs=()
for i in $(seq 1 "$runs"); do
    ours+=($("$probe" startup "$build/vimetra"))
    if [ -n "$mediainfo" ]; then theirs+=($("$probe" startup "$mediainfo")); fi
done
echo "vimetra runs (ms): ${ours[*]}; median $(median "${ours[@]}") ms"
if [ -n "$mediainfo" ]; then
    echo "mediainfo-gui runs (ms): ${theirs[*]}; median $(median "${theirs[@]}") ms"
    echo "ratio vimetra / mediainfo-gui: $(echo "scale=2; $(median "${ours[@]}") / $(median "${theirs[@]}")" | bc)"
else
    echo "mediainfo-gui is not installed (apt-get install mediainfo-gui): no comparison"
fi

echo "== event-loop gaps while scanning a $megabytes MB Ogg file"
big=$work/window-$megabytes.ogm
if [ ! -f "$big" ]; then
    "$probe" make "$root/tests/data/ogg/ogm-video-vorbis.ogm" "$big" "$megabytes"
fi
ls -l "$big"
# Once with the file in the page cache, as a user who just copied it has.
cat "$big" >/dev/null
"$probe" scan "$big"

echo "== through storage throttled to 4 MB/s"
slowDir=$work/window-slow
mkdir -p "$slowDir/folder"
slow=$slowDir/window-slow-$slowMegabytes.ogm
if [ ! -f "$slow" ]; then
    "$probe" make "$root/tests/data/ogg/ogm-video-vorbis.ogm" "$slow" "$slowMegabytes"
fi
# A folder of mixed files: every fixture in turn, copied under numbered names.
if [ "$(ls "$slowDir/folder" | wc -l)" -ne "$folderFiles" ]; then
    rm -f "$slowDir/folder"/*
    mapfile -t fixtures < <(find "$root/tests/data" -type f ! -name '*.sh' | sort)
    for i in $(seq 1 "$folderFiles"); do
        f=${fixtures[$(( (i - 1) % ${#fixtures[@]} ))]}
        cp "$f" "$slowDir/folder/$(printf %03d "$i")-$(basename "$f")"
    done
fi
echo "folder: $folderFiles files, $(du -sh "$slowDir/folder" | cut -f1)"
device=$(findmnt -no MAJ:MIN -T "$slow" | tr -d ' ')
cgroup=""
if [ -w /sys/fs/cgroup/cgroup.subtree_control ] && grep -qw io /sys/fs/cgroup/cgroup.controllers; then
    cgroup=/sys/fs/cgroup/vimetra-window-bench
    mkdir -p "$cgroup"
    echo "$device rbps=4194304" >"$cgroup/io.max" || cgroup=""
elif [ -d /sys/fs/cgroup/blkio ] && [ -w /sys/fs/cgroup/blkio ]; then
    cgroup=/sys/fs/cgroup/blkio/vimetra-window-bench
    mkdir -p "$cgroup" && echo "$device 4194304" >"$cgroup/blkio.throttle.read_bps_device" || cgroup=""
fi
[ "${device%%:*}" = 0 ] && cgroup=""
shim=$build/throttle-read.so
if [ -z "$cgroup" ]; then
    echo "no block device read limit can be set here (device $device): reads throttled by $shim"
    if [ ! -f "$shim" ] || [ "$root/bench/ThrottleRead.cpp" -nt "$shim" ]; then
        g++ -std=c++17 -O2 -Wall -Wextra -shared -fPIC "$root/bench/ThrottleRead.cpp" -o "$shim" -ldl
    fi
fi
# Runs a command with its reads of the bench's files limited to 4 MB/s,
# those files out of the page cache.
throttled() {
    for f in "$slow" "$slowDir/folder"/*; do dd if="$f" iflag=nocache count=0 status=none; done
    if [ -n "$cgroup" ]; then
        bash -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' _ "$cgroup" "$@"
    else
        LD_PRELOAD=$shim VIMETRA_THROTTLE_DIR=$slowDir VIMETRA_THROTTLE_BPS=4194304 "$@"
    fi
}
for what in "$slow" "$slowDir/folder"; do
    echo "-- $(basename "$what"):"
    echo -n "vimetra --window: "
    throttled "$probe" ping "$build/vimetra" --window "$what"
    if [ -n "$mediainfo" ]; then
        echo -n "mediainfo-gui: "
        throttled "$probe" ping "$mediainfo" "$what"
    fi
done
if [ -n "$cgroup" ]; then rmdir "$cgroup" 2>/dev/null || true; fi
