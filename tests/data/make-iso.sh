#!/bin/sh
# Makes the small ISO base media fixtures (MP4, M4A, MOV, 3GP) under
# tests/data/iso with ffmpeg. Run from anywhere: sh tests/data/make-iso.sh
# Deterministic as far as ffmpeg allows (bitexact flags, no metadata).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/iso"
mkdir -p "$out"

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
# 64x48 test picture; sine tones for the audio.
video="-f lavfi -i testsrc=size=64x48:rate=25:duration=2"
tone44="-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2"
tone48="-f lavfi -i sine=frequency=660:sample_rate=48000:duration=2"
tone22="-f lavfi -i sine=frequency=330:sample_rate=22050:duration=2"
tone8="-f lavfi -i sine=frequency=330:sample_rate=8000:duration=2"
exact="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1"
x264="-c:v libx264 -preset ultrafast -crf 40 -pix_fmt yuv420p"

# H.264 + AAC, ffmpeg's default layout: moov after mdat.
ff $video $tone44 -map 0:v -map 1:a $exact $x264 -c:a aac -b:a 32k -ac 1 "$out/h264-aac.mp4"
# The same with moov moved to the front.
ff $video $tone44 -map 0:v -map 1:a $exact $x264 -c:a aac -b:a 32k -ac 1 \
   -movflags +faststart "$out/h264-aac-faststart.mp4"
# H.265 (hev1 entry) at 12.5 fps, AAC stereo 48 kHz.
ff -f lavfi -i testsrc=size=64x48:rate=12.5:duration=2 $tone48 -map 0:v -map 1:a $exact \
   -c:v libx265 -preset ultrafast -crf 40 -x265-params log-level=none -c:a aac -b:a 48k -ac 2 \
   "$out/hevc-aac.mp4"
# MPEG-4 Part 2 with MP3 (object type 0x6B).
ff $video $tone22 -map 0:v -map 1:a $exact -c:v mpeg4 -q:v 10 -c:a libmp3lame -b:a 32k -ac 1 \
   "$out/mpeg4-mp3.mp4"
# AV1 (libaom) with Opus, 1 s.
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -map 0:v -map 1:a $exact \
   -c:v libaom-av1 -cpu-used 8 -crf 50 -c:a libopus -b:a 24k -ac 1 "$out/av1-opus.mp4"
# Audio only: AAC and ALAC in M4A.
ff $tone44 $exact -c:a aac -b:a 32k -ac 2 "$out/aac.m4a"
ff $tone8 $exact -c:a alac -ac 1 "$out/alac.m4a"
# Audio only: AC-3, E-AC-3 and FLAC tracks in one MP4.
ff $tone48 $tone48 $tone48 -map 0:a -map 1:a -map 2:a $exact -c:a:0 ac3 -b:a:0 64k -ac:a:0 2 \
   -c:a:1 eac3 -b:a:1 64k -ac:a:1 1 -c:a:2 flac -ac:a:2 1 -strict -2 "$out/ac3-eac3-flac.mp4"
# QuickTime: Photo JPEG with 16-bit little-endian PCM (sowt).
ff -f lavfi -i testsrc=size=64x48:rate=10:duration=1 $tone8 -map 0:v -map 1:a $exact \
   -c:v mjpeg -q:v 20 -c:a pcm_s16le -t 1 "$out/mjpeg-pcm.mov"
# 3GP: H.263 (s263, which needs CIF-family sizes) with AAC.
ff -f lavfi -i testsrc=size=128x96:rate=10:duration=1 $tone8 -map 0:v -map 1:a $exact \
   -c:v h263 -q:v 20 -c:a aac -b:a 12k -ac 1 -t 1 "$out/h263-aac.3gp"
# Fragmented MP4 (moov without samples, then moof/mdat pairs).
ff $video $tone44 -map 0:v -map 1:a $exact $x264 -g 10 -c:a aac -b:a 32k -ac 1 \
   -movflags frag_keyframe+empty_moov "$out/fragmented.mp4"
# A mov_text subtitle track beside H.264 and AAC.
ff $video $tone44 -i "$here/iso-subtitle.srt" -map 0:v -map 1:a -map 2:s $exact $x264 \
   -c:a aac -b:a 32k -ac 1 -c:s mov_text "$out/h264-aac-text.mp4"

# Tagged files: the item list (moov/udta/meta/ilst), each track's mdhd
# language and udta/name title. ffmpeg writes the ilst items in its own
# order, trkn and disk as binary pairs.
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 $tone44 $tone48 -map 0:v -map 1:a -map 2:a $exact \
   $x264 -c:a aac -b:a 16k -ac 1 -t 1 -metadata title="Été à Paris" -metadata artist=Anna \
   -metadata album_artist=Chloé -metadata album="Album X" -metadata date=2021 -metadata track=3/12 \
   -metadata disc=1/2 -metadata genre=Jazz -metadata comment="Un commentaire" -metadata composer=Erik \
   -metadata:s:v:0 language=eng -metadata:s:v:0 title=Image \
   -metadata:s:a:0 language=fre -metadata:s:a:0 title=Commentaire -metadata:s:a:1 language=ger \
   "$out/tagged.mp4"
ff $tone22 $exact -c:a aac -b:a 16k -ac 1 -t 1 -metadata title=Chanson -metadata artist=Anna \
   -metadata genre=Pop -metadata track=7 -metadata:s:a:0 language=jpn "$out/tagged.m4a"
# QuickTime: texts in moov/udta ("©nam" and the like, each with its
# language code), the track's udta/name; ffmpeg writes no language code
# for "fre" in a .mov (0x7FFF, none).
ff $tone8 $tone8 -map 0:a -map 1:a $exact -c:a pcm_s16le -t 0.5 -metadata title="Titre QT" \
   -metadata artist=Anna -metadata comment=Note -metadata:s:a:0 language=fre \
   -metadata:s:a:0 title=Voix "$out/tagged.mov"
