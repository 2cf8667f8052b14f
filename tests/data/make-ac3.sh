#!/bin/sh
# Makes the AC-3 and E-AC-3 fixtures under ac3/ with ffmpeg's encoders
# (Debian package ffmpeg). Run from anywhere; the tests only read the files.
set -e
cd "$(dirname "$0")/ac3"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1.5" -ac 2 "$tmp/st48.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1.5" -ac 1 "$tmp/mo44.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=0.6" -ac 6 "$tmp/six48.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=32000:duration=2.6" -ac 2 "$tmp/st32.wav"

# AC-3, stereo, 48 kHz, 96 kbit/s, 1.5 s.
ff -i "$tmp/st48.wav" -c:a ac3 -b:a 96k -fflags +bitexact -f ac3 stereo-48000.ac3
# AC-3, 5.1, 48 kHz, 0.6 s.
ff -i "$tmp/six48.wav" -c:a ac3 -b:a 160k -fflags +bitexact -f ac3 surround-48000.ac3
# AC-3, stereo, 32 kHz, 2.6 s at 32 kbit/s.
ff -i "$tmp/st32.wav" -c:a ac3 -b:a 32k -fflags +bitexact -f ac3 stereo-32000.ac3
# E-AC-3, mono, 44.1 kHz, 64 kbit/s, 1.5 s.
ff -i "$tmp/mo44.wav" -c:a eac3 -b:a 64k -fflags +bitexact -f eac3 mono-44100.eac3
# E-AC-3, 5.1, 48 kHz, 256 kbit/s, 0.6 s.
ff -i "$tmp/six48.wav" -c:a eac3 -b:a 256k -fflags +bitexact -f eac3 surround-48000.eac3
