#!/bin/bash
# Vimetra on a slow file system: the walk of a share where every request
# costs a round trip, with its default number of jobs, with -J 1, and its
# peers on the same mount; then the same folder of MP3 files on the local
# disk, warm and cold.
#
#  1. Installs what it needs (fuse3, libfuse3-dev, mediainfo, ffmpeg, GNU
#     time; only the missing ones) and builds the program and bench/SlowFs.c
#     in Release.
#  2. Makes its corpus under the work dir, once: mixed/, 1,000 copies (10
#     folders of 100) of the fixtures of tests/data/{mp3,flac,ogg,iso,
#     matroska,avi}; mp3/, 1,000 copies of the MP3 fixtures.
#  3. Mounts mixed/ through slowfs (DELAY_US per request, 2000), under a
#     folder of its own in /tmp, and times in one run: `vimetra -r` (the
#     default jobs: 16 on FUSE), `vimetra -r -J 1`, `mediainfo` given the
#     folder, `ffprobe` on each file in a loop. Median of RUNS rounds (3);
#     mediainfo and ffprobe PEER_RUNS rounds (1). The reports of both
#     vimetra runs must be the bytes of the local walk (paths aside). Then
#     the requests per file of each tool, one mount each (slowfs stats).
#     The mount is undone on exit, whatever happens.
#  4. Local disk, mp3/: default jobs against -J 1 on a warm cache (median
#     of RUNS_LOCAL, 11); on a cold cache (where /proc/sys/vm/drop_caches
#     can be written) -J 1, 2, 4, 8, 16, 64, each after dropping the caches.
#  5. Peak resident memory of -J 1, the default, -J 64 and -J 256 over
#     MANY (100,000) small files (made once under many/).
#
#   bench/slowfs.sh [work-dir]      default /tmp/vimetra-slowfs
#   DELAY_US=2000 RUNS=3 PEER_RUNS=1 RUNS_LOCAL=11 MANY=100000 (0: skip 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:-/tmp/vimetra-slowfs}" && cd "${1:-/tmp/vimetra-slowfs}" && pwd)
delay=${DELAY_US:-2000}
runs=${RUNS:-3}
peer_runs=${PEER_RUNS:-1}
runs_local=${RUNS_LOCAL:-11}
many=${MANY:-100000}
build=$root/build-bench
export LC_ALL=C.UTF-8

say() { printf '== %s\n' "$*" >&2; }

# --- 1. tools and build ----------------------------------------------------

missing=()
for pair in fusermount3:fuse3 pkg-config:pkg-config ffprobe:ffmpeg mediainfo:mediainfo /usr/bin/time:time \
            cmake:cmake; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
done
pkg-config --exists fuse3 2>/dev/null || missing+=(libfuse3-dev)
if [ ${#missing[@]} -gt 0 ]; then
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
    say "installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
sh "$root/scripts/install-deps" >&2

say "building in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIMETRA_BENCH=ON -DVIMETRA_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target vimetra slowfs >/dev/null
program=$build/vimetra
slowfs=$build/bench/slowfs

# --- 2. corpus -------------------------------------------------------------

copies() {  # copies DEST COUNT SOURCE... : COUNT copies in 10 folders
    local dest=$1 count=$2 i=0 n
    shift 2
    local sources=("$@")
    mkdir -p "$dest.tmp"
    for ((i = 0; i < count; i++)); do
        local from=${sources[$((i % ${#sources[@]}))]}
        n=$(printf '%04d' "$i")
        mkdir -p "$dest.tmp/d$((i % 10))"
        cp "$from" "$dest.tmp/d$((i % 10))/f$n.${from##*.}"
    done
    mv "$dest.tmp" "$dest"
}
if [ ! -d "$work/mixed" ]; then
    say "making $work/mixed"
    mapfile -t fixtures < <(find "$root"/tests/data/{mp3,flac,ogg,iso,matroska,avi} -type f | sort)
    copies "$work/mixed" 1000 "${fixtures[@]}"
fi
if [ ! -d "$work/mp3" ]; then
    say "making $work/mp3"
    mapfile -t fixtures < <(find "$root/tests/data/mp3" -type f -name '*.mp3' | sort)
    copies "$work/mp3" 1000 "${fixtures[@]}"
fi

# --- 3. the slow mount -----------------------------------------------------

mnt=$(mktemp -d /tmp/vimetra-slowfs-mnt.XXXXXX)
mounted=0
cleanup() {
    if [ "$mounted" = 1 ]; then fusermount3 -u "$mnt" || sleep 1; fusermount3 -u "$mnt" 2>/dev/null || true; fi
    rmdir "$mnt" 2>/dev/null || true
}
trap cleanup EXIT
mount_slow() {  # mount_slow [STATS-FILE]
    local extra=
    [ -n "${1:-}" ] && extra=",stats=$1"
    "$slowfs" -o "source=$work/mixed,delay_us=$delay,max_threads=64,ro$extra" "$mnt"
    mounted=1
}
unmount_slow() {
    fusermount3 -u "$mnt"
    mounted=0
    # The stats are written as the daemon ends.
    sleep 0.5
}

now() { date +%s.%N; }
# median_time RUNS COMMAND...: the median wall time in seconds.
median_time() {
    local n=$1 times=() start
    shift
    for ((r = 0; r < n; r++)); do
        start=$(now)
        "$@" >/dev/null 2>&1
        times+=("$(echo "$(now) - $start" | bc -l)")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {printf "%.3f", a[int((NR + 1) / 2)]}'
}
ffprobe_loop() {
    find "$1" -type f -print0 | while IFS= read -r -d '' f; do
        ffprobe -v quiet -show_format -show_streams "$f" || true
    done
}
ratio() { echo "$1 / $2" | bc -l | awk '{printf "%.1f", $1}'; }

say "checking the reports on the mount"
mount_slow
expected=$("$program" -r "$work/mixed" | sed "s|$work/mixed|MNT|g" | md5sum)
for jobs in "" "-J 1"; do
    # shellcheck disable=SC2086
    got=$("$program" -r $jobs "$mnt" | sed "s|$mnt|MNT|g" | md5sum)
    [ "$got" = "$expected" ] || { echo "slowfs: the reports of 'vimetra -r $jobs' on the mount differ" >&2; exit 1; }
done

say "timing on the mount ($delay µs a request)"
t_default=$(median_time "$runs" "$program" -r "$mnt")
t_serial=$(median_time "$runs" "$program" -r -J 1 "$mnt")
t_mediainfo=$(median_time "$peer_runs" mediainfo "$mnt")
t_ffprobe=$(median_time "$peer_runs" ffprobe_loop "$mnt")
unmount_slow

say "counting requests"
requests() {  # requests NAME COMMAND...: the requests per file of one run
    local stats=$work/stats-$1
    shift
    rm -f "$stats"
    mount_slow "$stats"
    "$@" >/dev/null 2>&1 || true
    unmount_slow
    awk '{n += $NF} END {printf "%.1f", n / 1000}' "$stats"
    awk '{printf " %s %s;", $1, $2}' "$stats" >"$stats.line"
}
r_vimetra=$(requests vimetra "$program" -r "$mnt")
r_mediainfo=$(requests mediainfo mediainfo "$mnt")
r_ffprobe=$(requests ffprobe ffprobe_loop "$mnt")

# Each section's figures as soon as it ends, on standard output.
row() { printf '%-44s %s\n' "$1" "$2"; }
row "what" "figures"
row "vimetra -r, 1,000 mixed files on slowfs" \
    "${t_default}s (-J 1: ${t_serial}s, $(ratio "$t_serial" "$t_default")× slower)"
row "mediainfo on the same mount" "${t_mediainfo}s ($(ratio "$t_mediainfo" "$t_default")× vimetra)"
row "ffprobe in a loop on the same mount" "${t_ffprobe}s ($(ratio "$t_ffprobe" "$t_default")× vimetra)"
row "requests per file" "vimetra $r_vimetra, mediainfo $r_mediainfo, ffprobe $r_ffprobe"
for tool in vimetra mediainfo ffprobe; do
    row "  $tool, all requests:" "$(cat "$work/stats-$tool.line")"
done

# --- 4. local disk ---------------------------------------------------------

say "local disk, warm cache"
"$program" -r "$work/mp3" >/dev/null
t_local_default=$(median_time "$runs_local" "$program" -r "$work/mp3")
t_local_serial=$(median_time "$runs_local" "$program" -r -J 1 "$work/mp3")
cold=""
if { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
    say "local disk, cold cache"
    for jobs in 1 2 4 8 16 64; do
        sync
        echo 3 >/proc/sys/vm/drop_caches
        cold+=$(printf ' -J %s %ss;' "$jobs" "$(median_time 1 "$program" -r -J "$jobs" "$work/mp3")")
    done
else
    cold=" (the caches cannot be dropped here)"
fi
row "1,000 MP3 files, local disk, warm cache" \
    "default ${t_local_default}s, -J 1 ${t_local_serial}s ($(ratio "$t_local_serial" "$t_local_default"))"
row "1,000 MP3 files, local disk, cold cache" "$cold"

# --- 5. memory -------------------------------------------------------------

memory=""
if [ "$many" -gt 0 ]; then
    if [ ! -d "$work/many-$many" ]; then
        say "making $work/many-$many"
        rm -rf "$work/many-$many.tmp"
        mkdir -p "$work/many-$many.tmp"
        one=$root/tests/data/mp3/l3-mpeg25-8000-mono.mp3
        # One folder of 1,000 copies, then copies of that folder.
        mkdir "$work/many-$many.tmp/0"
        for ((i = 0; i < 1000; i++)); do cp "$one" "$work/many-$many.tmp/0/$i.mp3"; done
        for ((d = 1; d < many / 1000; d++)); do cp -r "$work/many-$many.tmp/0" "$work/many-$many.tmp/$d"; done
        mv "$work/many-$many.tmp" "$work/many-$many"
    fi
    say "peak memory over $many files"
    for jobs in "-J 1" "" "-J 64" "-J 256"; do
        # shellcheck disable=SC2086
        kb=$(/usr/bin/time -f %M "$program" -r $jobs "$work/many-$many" 2>&1 >/dev/null | tail -1)
        memory+=$(printf ' %s %s MB;' "${jobs:-default}" "$(echo "$kb / 1024" | bc -l | awk '{printf "%.1f", $1}')")
    done
    row "peak memory, $many files" "$memory"
fi

exit 0
