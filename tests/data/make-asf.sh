#!/bin/sh
# Makes the small ASF fixtures under tests/data/asf with ffmpeg.
# Run from anywhere: sh tests/data/make-asf.sh
# Deterministic as far as ffmpeg allows (bitexact flags, no metadata).
# ffmpeg writes no Extended Stream Properties and no Stream Bitrate
# Properties object: the files give no frame rate and no video bitrate of
# their own (the tests build those objects byte by byte).
set -eu
out="$(cd "$(dirname "$0")" && pwd)/asf"
mkdir -p "$out"

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
exact="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1"

# Windows Media Video 8 at 25 fps, 1 s, with WMA v2 mono at 22050 Hz.
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 \
   -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 \
   -map 0:v -map 1:a $exact -c:v wmv2 -q:v 10 -c:a wmav2 -b:a 32k -ac 1 "$out/wmv2-wmav2.wmv"
# WMA v2 alone, stereo at 44100 Hz, 2 s.
ff -f lavfi -i sine=frequency=660:sample_rate=44100:duration=2 \
   $exact -c:a wmav2 -b:a 48k -ac 2 "$out/wmav2.wma"
# Windows Media Video 7 at 15 fps, 1.6 s, with MP3 mono at 22050 Hz.
ff -f lavfi -i testsrc=size=64x48:rate=15:duration=1.6 \
   -f lavfi -i sine=frequency=330:sample_rate=22050:duration=1.6 \
   -map 0:v -map 1:a $exact -c:v wmv1 -q:v 10 -c:a libmp3lame -b:a 32k -ac 1 -t 1.6 "$out/wmv1-mp3.wmv"

# Tagged files: the Content Description (title, author, copyright,
# description), the Extended Content Description (WM/AlbumTitle,
# WM/TrackNumber, ...), and a stream's language: with one, ffmpeg writes a
# Language List and the stream's Extended Stream Properties.
ff -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 $exact -c:a wmav2 -b:a 32k -ac 1 \
   -metadata title=Été -metadata artist=Anna -metadata album="Album X" -metadata album_artist=Chloé \
   -metadata date=2021 -metadata track=3 -metadata disc=1/2 -metadata genre=Jazz \
   -metadata comment=Com -metadata copyright=Moi -metadata composer=Erik -metadata CUSTOM=val \
   -metadata:s:a:0 language=fre "$out/tagged.wma"
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 \
   -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 \
   -map 0:v -map 1:a $exact -c:v wmv2 -q:v 10 -c:a wmav2 -b:a 32k -ac 1 -metadata title=Film \
   -metadata comment=Note -metadata:s:a:0 language=ger "$out/tagged.wmv"
