#!/bin/sh
# Makes the small MPEG program stream fixtures under tests/data/mpegps with
# ffmpeg, and the DVD subpicture stream with spumux (Debian's dvdauthor).
# Run from anywhere: sh tests/data/make-mpegps.sh
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/mpegps"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
exact="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1"
video2="-f lavfi -i testsrc=size=64x48:rate=25:duration=2"
tone48="-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2"
tone44="-f lavfi -i sine=frequency=330:sample_rate=44100:duration=2"

# MPEG-1 system stream (MPEG-1 packs): MPEG-1 video and MPEG-1 Layer II.
ff $video2 $tone48 -map 0:v -map 1:a $exact -c:v mpeg1video -q:v 20 -c:a mp2 -b:a 64k -ac 1 \
   -f mpeg "$out/mpeg1-mp2.mpg"
# MPEG-2 packs with MPEG-2 video at 29.97 fps and Layer II at 44100 Hz.
ff -f lavfi -i testsrc=size=64x48:rate=30000/1001:duration=2 $tone44 -map 0:v -map 1:a $exact \
   -c:v mpeg2video -q:v 20 -c:a mp2 -b:a 96k -ac 2 -f vob "$out/mpeg2-mp2.m2p"
# Audio alone: Layer II in MPEG-1 packs; its first packet holds whole frames.
ff $tone48 $exact -c:a mp2 -b:a 128k -ac 2 -f mpeg "$out/mp2-only.mpg"
# VOB: MPEG-2 video, AC-3 in private stream 1, and a DVD subpicture stream
# (substream 0x20) that spumux adds to what ffmpeg wrote.
ff $video2 $tone48 -map 0:v -map 1:a $exact -c:v mpeg2video -q:v 20 -c:a ac3 -b:a 96k -ac 2 \
   -f vob "$work/ac3.vob"
ff -f lavfi -i "color=c=black:s=32x16,drawbox=x=4:y=4:w=24:h=8:color=white:t=fill" \
   -frames:v 1 -pix_fmt pal8 "$work/sub.png"
cat > "$work/sub.xml" <<XML
<subpictures>
 <stream>
  <spu start="00:00:00.20" end="00:00:01.50" image="$work/sub.png" xoffset="8" yoffset="8" force="yes"/>
 </stream>
</subpictures>
XML
spumux -s 0 "$work/sub.xml" < "$work/ac3.vob" > "$out/mpeg2-ac3-sub.vob" 2>/dev/null
# DVD packs (2048 bytes): MPEG-2 video with DTS in private stream 1, 1 s.
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -map 0:v -map 1:a $exact \
   -c:v mpeg2video -q:v 20 -c:a dca -strict -2 -b:a 384k -ac 2 -f dvd "$out/mpeg2-dts.vob"
# DVD packs with linear PCM (substream 0xA0), mono, 0.6 s to stay small.
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=0.6 \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.6 -map 0:v -map 1:a $exact \
   -c:v mpeg2video -q:v 20 -c:a pcm_dvd -ac 1 -f dvd "$out/mpeg2-lpcm.vob"
