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

# Tagged files. ffmpeg: the Info's Title, global tags (no Targets), each
# track's Language and Name, and its ENCODER tag through TagTrackUID.
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 $tone48 $tone44 -map 0:v -map 1:a -map 2:a $exact \
   -c:v libx264 -preset ultrafast -crf 40 -pix_fmt yuv420p -c:a libvorbis -q:a 0 -ac 1 -t 1 \
   -metadata title=Été -metadata artist=Anna -metadata album="Album X" -metadata date=2021 \
   -metadata track=3 -metadata genre=Jazz -metadata comment=Com -metadata composer=Erik \
   -metadata CUSTOM=val -metadata:s:a:0 language=fre -metadata:s:a:0 title=Commentaire \
   -metadata:s:a:1 language=ger -metadata:s:v:0 title=Image "$out/tagged.mkv"
# mkvmerge: a track of an album (TITLE and ARTIST at levels 50 and 30,
# TOTAL_PARTS and PART_NUMBER, a nested SimpleTag), a tag of the track
# through its TagTrackUID, the track's Name and a BCP 47 language.
cat > "$work/global.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Tags>
  <Tag>
    <Targets><TargetTypeValue>50</TargetTypeValue></Targets>
    <Simple><Name>TITLE</Name><String>Le disque</String></Simple>
    <Simple><Name>ARTIST</Name><String>Groupe</String></Simple>
    <Simple><Name>DATE_RELEASED</Name><String>2020</String></Simple>
    <Simple><Name>TOTAL_PARTS</Name><String>12</String></Simple>
  </Tag>
  <Tag>
    <Targets><TargetTypeValue>30</TargetTypeValue></Targets>
    <Simple><Name>TITLE</Name><String>La chanson</String></Simple>
    <Simple><Name>ARTIST</Name><String>Chanteuse</String>
      <Simple><Name>SORT_WITH</Name><String>Chanteuse, La</String></Simple>
    </Simple>
    <Simple><Name>PART_NUMBER</Name><String>3</String></Simple>
    <Simple><Name>GENRE</Name><String>Chanson</String></Simple>
  </Tag>
</Tags>
XML
cat > "$work/track.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Tags>
  <Tag>
    <Targets><TargetTypeValue>30</TargetTypeValue></Targets>
    <Simple><Name>COMMENT</Name><String>Prise 2</String></Simple>
  </Tag>
</Tags>
XML
ff -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.5 $exact -c:a flac -ac 1 "$work/short.flac"
merge -o "$out/tagged.mka" --global-tags "$work/global.xml" --tags "0:$work/track.xml" \
      --track-name 0:Voix --language 0:fr-CA "$work/short.flac"
# WebM: the Segment's title, an audio track in Portuguese (pt-BR) named
# "Voix", and a video track whose Language element is taken out (English,
# the format's default).
merge --webm -o "$out/tagged.webm" --title "Été" --language 1:pt-BR --track-name 1:Voix \
      "$out/vp8-vorbis.webm"
mkvpropedit --quiet "$out/tagged.webm" --edit track:v1 --delete language --delete language-ietf
