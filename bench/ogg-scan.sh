#!/bin/bash
# Full scan of a large Ogg Vorbis file by the program, side by side in one
# run with (a) the bare libogg sync loop over 32 KB reads (bench/
# OggSyncLoop.cpp), the practical limit, and (b) ogginfo from vorbis-tools.
# Median wall time of RUNS warm rounds (file in the page cache) and peak
# memory of one run each. Then peak memory of the program on hostile files:
# STREAMS first pages (text streams, then audio streams), and a video
# packet that runs through the whole file and never ends.
# Needs: cmake, g++, ffmpeg, oggenc, ogginfo, /usr/bin/time.
#   bench/ogg-scan.sh [work-dir]        MEGABYTES=500 RUNS=5 STREAMS=1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/vimetra-bench}
megabytes=${MEGABYTES:-500}
runs=${RUNS:-5}
streams=${STREAMS:-1000000}
build=$root/build-bench-ogg
mkdir -p "$work"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIMETRA_TESTS=OFF -DVIMETRA_BENCH=ON >/dev/null
cmake --build "$build" -j 2 --target vimetra ogg-sync-loop >/dev/null
program=$build/vimetra
loop=$build/bench/ogg-sync-loop

# One logical Vorbis stream: 10 s of noise at the top quality, remuxed
# end to end by ffmpeg (packets copied, granule positions continued), in
# pages of about 4 KB as oggenc writes them.
big=$work/vorbis-$megabytes.ogg
if [ ! -f "$big" ]; then
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "anoisesrc=d=10:c=white:r=44100:a=0.5" -ac 2 "$work/noise.wav"
    oggenc -Q -q 10 -o "$work/noise.ogg" "$work/noise.wav"
    loops=$(( megabytes * 1048576 / $(stat -c %s "$work/noise.ogg") ))
    ffmpeg -nostdin -loglevel error -y -stream_loop "$loops" -i "$work/noise.ogg" -c copy -map_metadata -1 -page_duration 65000 "$big"
fi
size=$(stat -c %s "$big")
echo "== $big: $size bytes, $("$loop" sync "$big")"
cat "$big" >/dev/null

# Wall time in nanoseconds of a command, output discarded.
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(( end - start ))
}
median() {
    sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.3f", $1 / 1e9 }'
}
# Peak resident memory in KB of one run.
peak() {
    /usr/bin/time -f %M -o "$work/time.out" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/time.out"
}

# The three side by side in every round, so that a busy moment of the
# machine weighs on all of them alike.
: >"$work/program.ns"; : >"$work/loop.ns"; : >"$work/ogginfo.ns"
for _ in $(seq 1 "$runs"); do
    wall "$program" "$big" >>"$work/program.ns"
    wall "$loop" sync "$big" >>"$work/loop.ns"
    wall ogginfo "$big" >>"$work/ogginfo.ns"
done
t_program=$(median <"$work/program.ns")
t_loop=$(median <"$work/loop.ns")
t_ogginfo=$(median <"$work/ogginfo.ns")
printf '%-22s %9s %9s %12s\n' "" "seconds" "MB/s" "peak KB"
for row in "vimetra:$t_program:$(peak "$program" "$big")" \
           "bare libogg loop:$t_loop:$(peak "$loop" sync "$big")" \
           "ogginfo:$t_ogginfo:$(peak ogginfo "$big")"; do
    IFS=: read -r name t kb <<<"$row"
    printf '%-22s %9s %9.0f %12s\n' "$name" "$t" "$(echo "$size / 1048576 / $t" | bc -l)" "$kb"
done
printf 'vimetra / bare loop: %.3f   vimetra / ogginfo: %.3f\n' \
    "$(echo "$t_program / $t_loop" | bc -l)" "$(echo "$t_program / $t_ogginfo" | bc -l)"
"$program" "$big" | grep -E "Durée|Fréquence|Bitrate" | tr -d '\r'

# Many streams: text streams cost nothing, each audio stream one record entry.
for kind in text audio; do
    many=$work/streams-$streams-$kind.ogm
    [ -f "$many" ] || "$loop" streams "$streams" "$kind" "$many"
    printf '%s first pages of %s streams (%s bytes): peak %s KB\n' \
        "$streams" "$kind" "$(stat -c %s "$many")" "$(peak "$program" -x "$many")"
done
endless=$work/endless-video.ogm
[ -f "$endless" ] || "$loop" endless 3000 "$endless"
printf 'a video packet that never ends (%s bytes): peak %s KB\n' \
    "$(stat -c %s "$endless")" "$(peak "$program" "$endless")"
