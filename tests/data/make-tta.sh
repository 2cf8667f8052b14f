#!/bin/sh
# Makes the small TTA fixtures under tests/data/tta with ffmpeg's TTA
# encoder: 16-bit stereo, 24-bit mono, 8-bit mono.
# Run from anywhere: sh tests/data/make-tta.sh
set -eu
data="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$data/tta"

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
exact="-fflags +bitexact -flags:a +bitexact -map_metadata -1"
# A tone of $2 seconds at rate $1 with $3 channels, as the sample format
# $4 gives it, to $5.
tone() {
    ff -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=$2" $exact -ac "$3" -sample_fmt "$4" -c:a tta \
       -f tta "$5"
}
tone 22050 0.7 2 s16 "$data/tta/ffmpeg-s16-stereo-22050.tta"
tone 48000 0.3 1 s32 "$data/tta/ffmpeg-s24-mono-48000.tta"
tone 8000 0.6 1 u8 "$data/tta/ffmpeg-u8-mono-8000.tta"

# Tagged: ffmpeg writes the metadata as an APEv2 tag behind the frames.
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.3" -fflags +bitexact -flags:a +bitexact -ac 1 \
   -sample_fmt u8 -c:a tta -metadata title=Essai -metadata artist=Anna -metadata album=Chansons \
   -metadata track=6 -f tta "$data/tta/ffmpeg-tags-u8-mono-8000.tta"
