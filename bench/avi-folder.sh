#!/bin/bash
# Time per AVI file of `vimetra -r` over a folder of 1,000 small AVI files,
# side by side with mediainfo on the same folder; then both tools on one
# AVI file whose movi list is about 2 GB, to show that only the headers
# count. Peak memory of every run from GNU time.
# Needs: ffmpeg (only if the fixtures are missing), mediainfo, hyperfine,
# python3, a built program.
#   bench/avi-folder.sh [work-dir]        VIMETRA=path/to/vimetra RUNS=10
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/vimetra-bench}
program=${VIMETRA:-$root/build/vimetra}
runs=${RUNS:-10}

for tool in mediainfo hyperfine python3; do
    command -v $tool >/dev/null || { echo "missing $tool (apt-get install $tool)"; exit 1; }
done
[ -x "$program" ] || make -C "$root" build
fixtures=("$root"/tests/data/avi/*.avi)
[ -f "${fixtures[0]}" ] || sh "$root/tests/data/make-avi.sh"
fixtures=("$root"/tests/data/avi/*.avi)

# 1,000 files in 10 subfolders: the committed ffmpeg fixtures under new names.
folder=$work/avi-folder
if [ ! -f "$folder/.complete" ]; then
    rm -rf "$folder"; mkdir -p "$folder"
    for i in $(seq 0 999); do
        sub=$folder/d$((i % 10)); mkdir -p "$sub"
        cp "${fixtures[$((i % ${#fixtures[@]}))]}" "$sub/f$i.avi"
    done
    touch "$folder/.complete"
fi
count=$(find "$folder" -type f -name '*.avi' | wc -l)

# One AVI whose movi list is 2,000,000,000 bytes: the headers, frames and
# index of an ffmpeg file, with a JUNK chunk inside movi that fills the
# rest. The JUNK data is a hole (sparse file), so making it is instant and
# costs no disk; a reader still sees 2 GB of zeros there.
big=$work/big-2GB.avi
if [ ! -f "$big" ]; then
    python3 - "$root/tests/data/avi/xvid-mp3.avi" "$big" <<'EOF'
import struct, sys
src, dst = sys.argv[1], sys.argv[2]
data = open(src, 'rb').read()
movi = idx1 = None
off = 12
while off + 8 <= len(data):
    cid = data[off:off + 4]
    size = struct.unpack('<I', data[off + 4:off + 8])[0]
    if cid == b'LIST' and data[off + 8:off + 12] == b'movi':
        movi = (off, size)
    elif cid == b'idx1':
        idx1 = data[off:off + 8 + size]
    off += 8 + size + (size & 1)
at, size = movi
content = data[at + 8:at + 8 + size] + (b'\0' if size & 1 else b'')
target = 2000000000
junk = target - len(content) - 8
with open(dst, 'wb') as f:
    f.write(data[:at])
    f.write(b'LIST' + struct.pack('<I', target) + content)
    f.write(b'JUNK' + struct.pack('<I', junk))
    f.seek(junk, 1)
    f.write(idx1)
    end = f.tell()
    f.seek(4)
    f.write(struct.pack('<I', end - 8))
EOF
fi
big_size=$(stat -c %s "$big")

# Peak resident memory (KiB) of one run, from GNU time.
peak() {
    local stats
    stats=$(mktemp)
    /usr/bin/time -v -o "$stats" "$@" >/dev/null 2>&1 || true
    awk -F': ' '/Maximum resident set size/ {print $2}' "$stats"
    rm -f "$stats"
}

# Mean wall-clock seconds of each command, one hyperfine run for both.
compare() {
    local json
    json=$(mktemp)
    hyperfine -N --warmup 2 --runs "$runs" --export-json "$json" "$@" >&2
    python3 -c 'import json,sys; print(" ".join("%.6f" % r["mean"] for r in json.load(open(sys.argv[1]))["results"]))' "$json"
    rm -f "$json"
}

read -r v_folder m_folder < <(compare "$program -r $folder" "mediainfo $folder")
read -r v_big m_big < <(compare "$program $big" "mediainfo $big")
small=${fixtures[0]}
read -r v_small v_big2 < <(compare "$program $small" "$program $big")
v_folder_mem=$(peak "$program" -r "$folder")
m_folder_mem=$(peak mediainfo "$folder")
v_big_mem=$(peak "$program" "$big")
m_big_mem=$(peak mediainfo "$big")

awk -v n="$count" -v size="$big_size" \
    -v vf="$v_folder" -v mf="$m_folder" -v vb="$v_big" -v mb="$m_big" -v vs="$v_small" -v vb2="$v_big2" \
    -v vfm="$v_folder_mem" -v mfm="$m_folder_mem" -v vbm="$v_big_mem" -v mbm="$m_big_mem" 'BEGIN {
    printf "%d AVI files, mean of runs\n", n
    printf "  vimetra -r   %8.3f s  %8.1f us/file  peak %7d KiB\n", vf, vf / n * 1e6, vfm
    printf "  mediainfo    %8.3f s  %8.1f us/file  peak %7d KiB\n", mf, mf / n * 1e6, mfm
    printf "  ratio mediainfo/vimetra (time per file): %.1f\n", mf / vf
    printf "one AVI file of %d bytes (movi list 2,000,000,000 bytes)\n", size
    printf "  vimetra      %8.4f s  peak %7d KiB\n", vb, vbm
    printf "  mediainfo    %8.4f s  peak %7d KiB\n", mb, mbm
    printf "  ratio mediainfo/vimetra: %.1f\n", mb / vb
    printf "one run of vimetra: small file %.4f s, 2 GB file %.4f s (ratio %.2f)\n", vs, vb2, vb2 / vs
}'
