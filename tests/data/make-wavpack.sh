#!/bin/sh
# Makes the small WavPack fixtures under tests/data/wavpack: wavpack 5
# (lossless, hybrid lossy, 32-bit float, six channels at a rate that needs
# the rate sub-block, DSD from a DSF file) and, as a second writer, ffmpeg.
# Run from anywhere: sh tests/data/make-wavpack.sh
set -eu
data="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$data/wavpack"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
exact="-fflags +bitexact -flags:a +bitexact -map_metadata -1"
# A tone of $2 seconds at rate $1 with $3 channels, in the codec $4, to $5.
tone() {
    ff -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=$2" $exact -ac "$3" -c:a "$4" "$5"
}

tone 44100 0.6 2 pcm_s16le "$scratch/s16-stereo-44100.wav"
tone 48000 0.4 1 pcm_f32le "$scratch/float-mono-48000.wav"
tone 7000 0.7 6 pcm_s16le "$scratch/s16-6ch-7000.wav"
tone 22050 0.7 2 pcm_s16le "$scratch/s16-stereo-22050.wav"

wv() {
    wavpack -q -y "$@"
}
wv "$scratch/s16-stereo-44100.wav" -o "$data/wavpack/lossless-s16-stereo-44100.wv"
wv -b128 "$scratch/s16-stereo-44100.wav" -o "$data/wavpack/hybrid-s16-stereo-44100.wv"
wv "$scratch/float-mono-48000.wav" -o "$data/wavpack/float-mono-48000.wv"
wv "$scratch/s16-6ch-7000.wav" -o "$data/wavpack/s16-6ch-7000.wv"

# DSD: nothing in Debian writes DSF, so a DSF file of 0.5 s of DSD64
# stereo silence pattern (0x69) is written here: the "DSD " chunk, the
# "fmt " chunk (version 1, DSD raw, stereo, 2822400 Hz, 1 bit, LSB first,
# 1411200 samples, blocks of 4096 bytes) and 44 blocks per channel.
le32() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))"; \
         printf "\\$(printf %03o $(($1 >> 16 & 255)))\\$(printf %03o $(($1 >> 24 & 255)))"; }
le64() { le32 "$1"; le32 0; }
data_bytes=$((44 * 4096 * 2))
{
    printf 'DSD '; le64 28; le64 $((28 + 52 + 12 + data_bytes)); le64 0
    printf 'fmt '; le64 52; le32 1; le32 0; le32 2; le32 2; le32 2822400; le32 1
    le64 1411200; le32 4096; le32 0
    printf 'data'; le64 $((12 + data_bytes))
    head -c "$data_bytes" /dev/zero | tr '\000' 'i'
} >"$scratch/dsd64-stereo.dsf"
wv "$scratch/dsd64-stereo.dsf" -o "$data/wavpack/dsd64-stereo.wv"

ff -i "$scratch/s16-stereo-22050.wav" $exact -c:a wavpack "$data/wavpack/ffmpeg-s16-stereo-22050.wv"

# Tagged: wavpack writes an APEv2 tag at the end (-w), keys as given, a
# binary item (a cover picture, --write-binary-tag) among them.
ff -f lavfi -i "color=c=red:s=2x2" -frames:v 1 "$scratch/cover.png"
tone 8000 0.3 1 pcm_s16le "$scratch/s16-mono-8000.wav"
wv -w "Title=Été" -w "Artist=Anna" -w "Album Artist=Divers" -w "Year=2006" -w "Track=5/9" -w "Genre=Jazz" \
    -w "Humeur=calme" --write-binary-tag "Cover Art (Front)=@$scratch/cover.png" \
    "$scratch/s16-mono-8000.wav" -o "$data/wavpack/tags-s16-mono-8000.wv"
