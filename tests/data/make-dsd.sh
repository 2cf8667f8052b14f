#!/bin/sh
# Makes the DSD fixtures under tests/data/dsd: DSF and DSDIFF files as
# wvunpack writes them (Debian package wavpack) from WavPack DSD encodes of
# a DSF written here (nothing in Debian encodes DSD from PCM: the DSD
# silence pattern 0x69 stands for the sound). Run from anywhere:
# sh tests/data/make-dsd.sh
set -eu
data="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$data/dsd"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

le32() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))"; \
         printf "\\$(printf %03o $(($1 >> 16 & 255)))\\$(printf %03o $(($1 >> 24 & 255)))"; }
le64() { le32 "$1"; le32 0; }
# A DSF file of $2 blocks of 4096 bytes per channel at rate $1 with $3
# channels, to $4: the "DSD " chunk, the "fmt " chunk (version 1, DSD raw,
# channel type 1 mono or 2 stereo, 1 bit, LSB first, the sample count of
# the blocks) and the "data" chunk.
dsf() {
    data_bytes=$(($2 * 4096 * $3))
    {
        printf 'DSD '; le64 28; le64 $((28 + 52 + 12 + data_bytes)); le64 0
        printf 'fmt '; le64 52; le32 1; le32 0; le32 "$3"; le32 "$3"; le32 "$1"; le32 1
        le64 $(($2 * 4096 * 8)); le32 4096; le32 0
        printf 'data'; le64 $((12 + data_bytes))
        head -c "$data_bytes" /dev/zero | tr '\000' 'i'
    } >"$4"
}
# DSD64 mono, 9 blocks (0.104 s); DSD128 stereo, 5 blocks (0.029 s).
dsf 2822400 9 1 "$scratch/dsd64-mono.dsf"
dsf 5644800 5 2 "$scratch/dsd128-stereo.dsf"
for name in dsd64-mono dsd128-stereo; do
    wavpack -q -y "$scratch/$name.dsf" -o "$scratch/$name.wv"
done
wvunpack -q -y --dsf "$scratch/dsd64-mono.wv" -o "$data/dsd/wvunpack-dsd64-mono.dsf"
wvunpack -q -y --dff "$scratch/dsd64-mono.wv" -o "$data/dsd/wvunpack-dsd64-mono.dff"
wvunpack -q -y --dff "$scratch/dsd128-stereo.wv" -o "$data/dsd/wvunpack-dsd128-stereo.dff"
