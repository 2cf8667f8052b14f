#!/bin/sh
# Makes the ADTS AAC fixtures under aac/ with ffmpeg's AAC encoder (Debian
# package ffmpeg). Run from anywhere; the tests only read the files.
set -e
cd "$(dirname "$0")/aac"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1.5" -ac 2 "$tmp/st48.wav"
ff -f lavfi -i "sine=frequency=330:sample_rate=22050:duration=2.6" -ac 1 "$tmp/mo22.wav"

# AAC LC, stereo, 48 kHz, 1.5 s: the first frame at 0.
ff -i "$tmp/st48.wav" -c:a aac -b:a 64k -fflags +bitexact -f adts lc-stereo-48000.aac
# AAC LC, mono, 22.05 kHz, 2.6 s, behind an ID3v2 tag.
ff -i "$tmp/mo22.wav" -c:a aac -b:a 24k -write_id3v2 1 -metadata title=Essai -fflags +bitexact -f adts \
   lc-mono-22050-id3.aac
# MPEG-2 AAC LC (the header's ID bit set), stereo, 96 kHz, 1.3 s: 123
# frames of 1024 samples (ffprobe estimates 1.35 s from the bitrate).
ff -f lavfi -i "sine=frequency=440:sample_rate=96000:duration=1.3" -ac 2 -c:a aac -profile:a mpeg2_aac_low -b:a 128k \
   -fflags +bitexact -f adts mpeg2-lc-stereo-96000.aac
# AAC Main, mono, 8 kHz, 3.2 s.
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=3.2" -ac 1 -c:a aac -profile:a aac_main -b:a 16k \
   -fflags +bitexact -f adts main-mono-8000.aac
