#!/bin/sh
# Makes the small Matroska and WebM fixtures under tests/data/matroska with
# ffmpeg and mkvmerge (mkvtoolnix). Run from anywhere:
#   sh tests/data/make-matroska.sh
# Deterministic as far as the tools allow (bitexact flags, no metadata,
# mkvmerge without its date and with fixed UIDs).
set -eu
out="$(cd "$(dirname "$0")" && pwd)/matroska"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
video="-f lavfi -i testsrc=size=64x48:rate=25:duration=2"
tone48="-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2"
tone44="-f lavfi -i sine=frequency=660:sample_rate=44100:duration=2"
exact="-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1"

# WebM: VP8 with Vorbis (mono 44.1 kHz), VP9 with Opus (stereo 48 kHz).
ff $video $tone44 -map 0:v -map 1:a $exact -c:v libvpx -b:v 40k -c:a libvorbis -q:a 0 -ac 1 \
   "$out/vp8-vorbis.webm"
ff $video $tone48 -map 0:v -map 1:a $exact -c:v libvpx-vp9 -b:v 40k -deadline realtime -cpu-used 8 \
   -c:a libopus -b:a 24k -ac 2 "$out/vp9-opus.webm"
# Matroska from ffmpeg: MPEG-4 part 2 with MP3, 12.5 fps.
ff -f lavfi -i testsrc=size=64x48:rate=12.5:duration=2 $tone44 -map 0:v -map 1:a $exact \
   -c:v mpeg4 -q:v 20 -c:a libmp3lame -b:a 32k -ac 1 "$out/mpeg4-mp3.mkv"

# mkvmerge: H.264 with two audio tracks (AAC stereo, AC-3 mono) and SRT
# subtitles, with and without the statistics tags.
ff $video $exact -c:v libx264 -preset ultrafast -crf 40 -pix_fmt yuv420p "$work/video.h264"
ff $tone48 $exact -c:a aac -b:a 32k -ac 2 "$work/audio.m4a"
ff $tone48 $exact -c:a ac3 -b:a 64k -ac 1 "$work/audio.ac3"
cat > "$work/subs.srt" <<'SRT'
1
00:00:00,000 --> 00:00:01,000
Bonjour

2
00:00:01,000 --> 00:00:02,000
Au revoir
SRT
merge() {
    mkvmerge --quiet --no-date --engage no_variable_data "$@"
}
merge -o "$out/h264-2audio-srt.mkv" --default-duration 0:25fps "$work/video.h264" \
      "$work/audio.m4a" "$work/audio.ac3" "$work/subs.srt"
merge --disable-track-statistics-tags -o "$out/h264-2audio-srt-nostats.mkv" --default-duration 0:25fps \
      "$work/video.h264" "$work/audio.m4a" "$work/audio.ac3" "$work/subs.srt"
# Audio only: FLAC in a .mka.
ff $tone44 $exact -c:a flac -ac 1 "$work/audio.flac"
merge -o "$out/flac.mka" "$work/audio.flac"

# A live recording: ffmpeg writing to a pipe leaves the Segment and the
# Clusters of unknown size and no Duration.
ff $video $tone48 -map 0:v -map 1:a $exact -c:v libvpx -b:v 40k -c:a libopus -b:a 24k -ac 2 \
   -f webm - | cat > "$out/live.webm"
