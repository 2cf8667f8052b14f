#!/bin/sh
# Makes the AMR-NB fixtures under tests/data/amr with sox and its
# opencore-amrnb encoder (Debian packages sox and libsox-fmt-all; Debian's
# ffmpeg has no AMR encoder, and nothing in Debian encodes AMR-WB: those
# files are built in tests/AmrTest.cpp). Run from anywhere:
# sh tests/data/make-amr.sh
set -eu
data="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$data/amr"
# A tone of $2 seconds in mode $1 (0: 4.75 kbit/s ... 7: 12.2 kbit/s).
tone() {
    sox -n -r 8000 -c 1 -t amr-nb -C "$1" "$3" synth "$2" sine 440
}
tone 7 2.3 "$data/amr/sox-mr122-2300ms.amr"
tone 0 1.7 "$data/amr/sox-mr475-1700ms.amr"
tone 4 3.6 "$data/amr/sox-mr795-3600ms.amr"
