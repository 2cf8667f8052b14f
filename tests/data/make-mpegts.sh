#!/bin/sh
# Makes the small MPEG transport stream fixtures under tests/data/mpegts
# with ffmpeg; the DVB subtitles are converted from the DVD subpicture of
# tests/data/mpegps/mpeg2-ac3-sub.vob. Run from anywhere:
# sh tests/data/make-mpegts.sh
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/mpegts"
mkdir -p "$out"

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
exact="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1"
video="-f lavfi -i testsrc=size=64x48:rate=25:duration=2"
tone48="-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2"
tone44="-f lavfi -i sine=frequency=330:sample_rate=44100:duration=2"
tone22="-f lavfi -i sine=frequency=330:sample_rate=22050:duration=2"
x264="-c:v libx264 -preset ultrafast -crf 40 -pix_fmt yuv420p"

# H.264 (stream type 0x1B) with AAC in ADTS (0x0F), 188-byte packets.
ff $video $tone44 -map 0:v -map 1:a $exact $x264 -c:a aac -b:a 32k -ac 1 "$out/h264-aac.ts"
# A picture whose height is cropped (68 lines coded as 80) at 30 fps.
ff -f lavfi -i testsrc=size=96x68:rate=30:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1 \
   -map 0:v -map 1:a $exact $x264 -c:a mp2 -b:a 64k -ac 1 "$out/h264-cropped-mp2.ts"
# H.265 (0x24) with AC-3, 192-byte packets (a 4-byte time code before each).
ff -f lavfi -i testsrc=size=64x48:rate=12.5:duration=2 $tone48 -map 0:v -map 1:a $exact \
   -c:v libx265 -preset ultrafast -crf 40 -x265-params log-level=none -c:a ac3 -b:a 96k -ac 2 \
   -mpegts_m2ts_mode 1 "$out/hevc-ac3.m2ts"
# MPEG-2 video (0x02), Layer II (0x03) and DVB subtitles (0x06 with a
# subtitling descriptor) converted from the DVD subpicture of a program
# stream fixture (make-mpegps.sh makes it).
ff -i "$here/mpegps/mpeg2-ac3-sub.vob" $tone48 -map 0:v -map 1:a -map 0:s $exact -c:v copy \
   -c:a mp2 -b:a 64k -ac 1 -c:s dvbsub "$out/mpeg2-mp2-dvbsub.ts"
# MPEG-1 video (0x01) with MP3 at 22050 Hz (MPEG-2 audio, 0x04).
ff $video $tone22 -map 0:v -map 1:a $exact -c:v mpeg1video -q:v 20 -c:a libmp3lame -b:a 32k -ac 1 \
   "$out/mpeg1-mp3.ts"
# AC-3 and E-AC-3 as private data (0x06) told by their descriptors (0x6A,
# 0x7A), beside H.264.
ff $video $tone48 $tone48 -map 0:v -map 1:a -map 2:a $exact $x264 -c:a:0 ac3 -b:a:0 64k -ac:a:0 1 \
   -c:a:1 eac3 -b:a:1 96k -ac:a:1 2 -mpegts_flags system_b "$out/h264-ac3-eac3-private.ts"
# E-AC-3 with its own stream type (0x87), audio alone.
ff $tone48 $exact -c:a eac3 -b:a 64k -ac 2 "$out/eac3.ts"
# AAC in LATM (0x11), audio alone.
ff $tone48 $exact -c:a aac -b:a 48k -ac 2 -mpegts_flags latm "$out/aac-latm.ts"
# MPEG-2 video at 23.976 fps with DTS (0x82 in ffmpeg's PMT), 1 s.
ff -f lavfi -i testsrc=size=64x48:rate=24000/1001:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1 \
   -map 0:v -map 1:a $exact -c:v mpeg2video -q:v 20 -c:a dca -strict -2 -b:a 384k -ac 2 "$out/mpeg2-dts.ts"
