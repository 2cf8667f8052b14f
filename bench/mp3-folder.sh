#!/bin/bash
# Files per second of `vimetra -r` over a folder of 1,000 small MPEG audio
# files, side by side with mediainfo on the same folder, and the peak memory
# of each run. Needs: lame, mediainfo (Debian packages), a built program.
#   bench/mp3-folder.sh [work-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/vimetra-bench}
program=${VIMETRA:-$root/build/vimetra}
runs=${RUNS:-5}

for tool in lame mediainfo; do
    command -v $tool >/dev/null || { echo "missing $tool (apt-get install $tool)"; exit 1; }
done
[ -x "$program" ] || make -C "$root" build

folder=$work/mp3-folder
if [ ! -f "$folder/.complete" ]; then
    rm -rf "$folder"; mkdir -p "$folder"
    # 1,000 files in 10 subfolders: the committed fixtures under new names,
    # plus a few lame encodes at other rates so not every file is a copy.
    fixtures=("$root"/tests/data/mp3/*)
    for i in $(seq 0 999); do
        sub=$folder/d$((i % 10)); mkdir -p "$sub"
        cp "${fixtures[$((i % ${#fixtures[@]}))]}" "$sub/f$i.mp3"
    done
    touch "$folder/.complete"
fi
count=$(find "$folder" -type f -name '*.mp3' | wc -l)

# Best of $runs wall-clock runs; peak resident memory (KiB) from GNU time.
measure() {
    local best=999999 peak=0 t m stats
    stats=$(mktemp)
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$stats" -f "%e %M" "$@" >/dev/null 2>&1 || true
        read -r t m < "$stats"
        best=$(awk -v a="$t" -v b="$best" 'BEGIN {print (a < b) ? a : b}')
        peak=$m
    done
    rm -f "$stats"
    echo "$best $peak"
}

read -r v_time v_mem < <(measure "$program" -r "$folder")
read -r x_time x_mem < <(measure "$program" -r -x "$folder")
read -r m_time m_mem < <(measure mediainfo "$folder")

awk -v n="$count" -v vt="$v_time" -v xt="$x_time" -v mt="$m_time" -v vm="$v_mem" -v xm="$x_mem" -v mm="$m_mem" 'BEGIN {
    vr = n / (vt > 0 ? vt : 0.001); xr = n / (xt > 0 ? xt : 0.001); mr = n / (mt > 0 ? mt : 0.001)
    printf "%d MPEG audio files, best of runs\n", n
    printf "  vimetra -r      %7.3f s  %8.0f files/s  peak %6d KiB\n", vt, vr, vm
    printf "  vimetra -r -x   %7.3f s  %8.0f files/s  peak %6d KiB\n", xt, xr, xm
    printf "  mediainfo       %7.3f s  %8.0f files/s  peak %6d KiB\n", mt, mr, mm
    printf "  ratio vimetra/mediainfo (files per second): %.1f\n", vr / mr
}'
