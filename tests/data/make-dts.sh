#!/bin/sh
# Makes the DTS fixtures under dts/ with ffmpeg's experimental DTS encoder
# (Debian package ffmpeg). Run from anywhere; the tests only read the files.
set -e
cd "$(dirname "$0")/dts"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "sine=frequency=440:sample_rate=32000:duration=1.2" -ac 1 "$tmp/mo32.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=0.2" -ac 6 "$tmp/six48.wav"

# DTS core, mono, 32 kHz, 96 kbit/s, 1.2 s: 192-byte frames of 512 samples.
ff -i "$tmp/mo32.wav" -strict -2 -c:a dca -b:a 96k -fflags +bitexact -f dts mono-32000.dts
# DTS core, 5.1, 48 kHz, 768 kbit/s (the least the encoder takes for six channels), 0.2 s.
ff -i "$tmp/six48.wav" -strict -2 -c:a dca -b:a 768k -fflags +bitexact -f dts surround-48000.dts
# DTS core, stereo, 44.1 kHz, 320 kbit/s, 0.4 s.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=0.4" -ac 2 "$tmp/st44.wav"
ff -i "$tmp/st44.wav" -strict -2 -c:a dca -b:a 320k -fflags +bitexact -f dts stereo-44100.dts
