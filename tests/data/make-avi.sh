#!/bin/sh
# Makes the small AVI fixtures under tests/data/avi with ffmpeg.
# Run from anywhere: sh tests/data/make-avi.sh
# Deterministic as far as ffmpeg allows (bitexact flags, no metadata).
set -eu
out="$(cd "$(dirname "$0")" && pwd)/avi"
mkdir -p "$out"

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
# 64x48 test picture at 25 fps; sine tones for the audio.
video="-f lavfi -i testsrc=size=64x48:rate=25:duration=1"
tone44="-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1"
tone48="-f lavfi -i sine=frequency=660:sample_rate=48000:duration=1"
tone8="-f lavfi -i sine=frequency=330:sample_rate=8000:duration=1"
exact="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1"

# MPEG-4 part 2 tagged XVID, one MP3 track.
ff $video $tone44 -map 0:v -map 1:a $exact -c:v mpeg4 -vtag XVID -q:v 10 \
   -c:a libmp3lame -b:a 64k -ac 1 "$out/xvid-mp3.avi"
# MPEG-4 part 2 tagged DX50, one AC-3 track (stereo, 48 kHz).
ff $video $tone48 -map 0:v -map 1:a $exact -c:v mpeg4 -vtag DX50 -q:v 10 \
   -c:a ac3 -b:a 96k -ac 2 "$out/dx50-ac3.avi"
# MS MPEG-4 v3 with 16-bit PCM mono at 8 kHz.
ff $video $tone8 -map 0:v -map 1:a $exact -c:v msmpeg4 -q:v 10 \
   -c:a pcm_s16le "$out/msmpeg4v3-pcm.avi"
# Motion JPEG at 12.5 fps with MP2, 0.8 s.
ff -f lavfi -i testsrc=size=64x48:rate=12.5:duration=0.8 $tone48 -map 0:v -map 1:a $exact \
   -c:v mjpeg -q:v 20 -c:a mp2 -b:a 64k -ac 1 -t 0.8 "$out/mjpeg-mp2.avi"
# Uncompressed BGR24, 32x24, three frames at 5 fps (0.6 s), no audio.
ff -f lavfi -i testsrc=size=32x24:rate=5:duration=0.6 $exact -c:v rawvideo -pix_fmt bgr24 \
   "$out/rawvideo.avi"
# HuffYUV at 5 fps with two audio tracks: MP3 stereo, then PCM mono.
ff -f lavfi -i testsrc=size=32x24:rate=5:duration=1 \
   -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 $tone8 \
   -map 0:v -map 1:a -map 2:a $exact -c:v huffyuv -c:a:0 libmp3lame -b:a:0 32k -ac:a:0 2 \
   -c:a:1 pcm_s16le -t 1 "$out/huffyuv-2audio.avi"

# A camera-like file: Motion JPEG and 8-bit PCM mono, with the "IDIT" chunk
# (date of the shot, 26 bytes) that cameras write in the header list after
# the stream lists. ffmpeg writes none: it is put in, and the header list
# and RIFF sizes grown to hold it.
ff -f lavfi -i testsrc=size=64x48:rate=10:duration=1 $tone8 -map 0:v -map 1:a $exact \
   -c:v mjpeg -q:v 20 -c:a pcm_u8 "$out/camera-mjpeg.tmp.avi"
python3 - "$out/camera-mjpeg.tmp.avi" "$out/camera-mjpeg-idit.avi" <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], 'rb').read())
hdrl_size = struct.unpack('<I', d[16:20])[0]
idit = b'IDIT' + struct.pack('<I', 26) + b'SAT DEC 14 10:00:00 2024\n\0'
# The header list ends with ffmpeg's JUNK padding: IDIT goes in before it.
end = 20 + hdrl_size
junk = d.rfind(b'JUNK', 0, end)
d[junk:junk] = idit
d[16:20] = struct.pack('<I', hdrl_size + len(idit))
d[4:8] = struct.pack('<I', len(d) - 8)
open(sys.argv[2], 'wb').write(d)
PY
rm -f "$out/camera-mjpeg.tmp.avi"
# A partial download: the XviD and MP3 file cut at 4 KB, inside the first
# stream list's padding, before the audio stream's headers.
head -c 4096 "$out/xvid-mp3.avi" > "$out/xvid-mp3-cut-4096.avi"
# Variable-bitrate MP3 (lame -q:a 4), which ffmpeg declares with an
# nAvgBytesPerSec of 0.
ff $video $tone44 -map 0:v -map 1:a $exact -c:v mpeg4 -vtag XVID -q:v 10 \
   -c:a libmp3lame -q:a 4 -ac 1 "$out/xvid-mp3vbr.avi"

# Tagged: ffmpeg writes the metadata as a "LIST" "INFO" chunk between the
# header list and "movi".
ff -f lavfi -i testsrc=size=32x24:rate=10:duration=0.5 -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.5 \
   -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -c:v mpeg4 -b:v 20k -c:a pcm_u8 \
   -metadata title=Essai -metadata artist=Anna -metadata comment=Commentaire -metadata genre=Documentaire \
   -metadata date=2007 "$out/mpeg4-tags-info.avi"
