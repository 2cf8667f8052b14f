#!/bin/sh
# Makes the small Musepack fixtures under tests/data/musepack with mpcenc
# (stream version 8; nothing in Debian writes version 7 any more: those
# files are built in tests/MusepackTest.cpp).
# Run from anywhere: sh tests/data/make-musepack.sh
set -eu
data="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$data/musepack"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
exact="-fflags +bitexact -flags:a +bitexact -map_metadata -1"
ff -f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.8 $exact -ac 2 -c:a pcm_s16le "$scratch/stereo.wav"
ff -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.6 $exact -ac 1 -c:a pcm_s16le "$scratch/mono.wav"
mpcenc --silent --overwrite --quality 3 "$scratch/stereo.wav" "$data/musepack/mpcenc-q3-stereo-44100.mpc"
mpcenc --silent --overwrite "$scratch/mono.wav" "$data/musepack/mpcenc-mono-48000.mpc"
