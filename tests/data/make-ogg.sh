#!/bin/sh
# Builds the Ogg and OGM fixtures under ogg/ from synthetic sources:
# ffmpeg makes the raw material (sine tones, a test picture, an SRT file is
# written here), oggenc and ffmpeg's libvorbis encode Vorbis, ogmmerge muxes
# the OGM files; opusenc, flac, speexenc and ffmpeg make the Opus, FLAC,
# Speex and Theora files. Needs ffmpeg (with libopus, libspeex, libtheora),
# oggenc (vorbis-tools), lame, ogmmerge (ogmtools), opusenc (opus-tools),
# flac and speexenc (speex). Serial numbers are random where no option sets
# them, so a rerun gives different bytes but the same analysis.
set -eu
cd "$(dirname "$0")"
out=ogg
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# Vorbis from oggenc: mono 22050 Hz 3 s, stereo 44100 Hz 2.6 s.
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=3" -ac 1 "$work/mono22050.wav"
oggenc -Q -q 0 --serial 1001 -o "$out/oggenc-mono-22050.ogg" "$work/mono22050.wav"
ff -f lavfi -i "sine=frequency=330:sample_rate=44100:duration=2.6" -ac 2 "$work/stereo44100.wav"
oggenc -Q -b 128 --managed --serial 1002 -o "$out/oggenc-stereo-44100.ogg" "$work/stereo44100.wav"

# Vorbis from ffmpeg's libvorbis: 5.1 at 48000 Hz 2 s, mono at 8000 Hz 4 s.
ff -f lavfi -i "sine=frequency=220:sample_rate=48000:duration=2" \
   -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -c:a libvorbis -q:a 0 \
   -map_metadata -1 -fflags +bitexact "$out/ffmpeg-5.1-48000.ogg"
ff -f lavfi -i "sine=frequency=500:sample_rate=8000:duration=4" -ac 1 -c:a libvorbis -b:a 16k \
   -map_metadata -1 -fflags +bitexact "$out/ffmpeg-mono-8000.ogg"

# OGM sources: 2 s of 64x48 MPEG-4 video at 25 fps tagged XVID in AVI,
# MP3, AC3 and Vorbis audio, one subtitle.
ff -f lavfi -i "testsrc=size=64x48:rate=25:duration=2" -c:v mpeg4 -vtag XVID -b:v 40k \
   -fflags +bitexact "$work/video.avi"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -ac 2 "$work/tone.wav"
lame --quiet -b 128 --resample 44.1 "$work/tone.wav" "$work/tone.mp3"
ff -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -ac 2 -c:a ac3 -b:a 96k "$work/tone.ac3"
oggenc -Q -q 0 --serial 1003 -o "$work/tone.ogg" "$work/tone.wav"
printf '1\r\n00:00:00,200 --> 00:00:01,500\r\nBonjour\r\n\r\n' > "$work/sub.srt"

# One video, two audio (MP3 then AC3) and one text stream.
timeout 60 ogmmerge -q -o "$out/ogm-video-mp3-ac3-text.ogm" "$work/video.avi" "$work/tone.mp3" "$work/tone.ac3" "$work/sub.srt"
# Video and Vorbis audio. ogmmerge gives the page of the Vorbis comment
# header the granule position -1 (unknown).
timeout 60 ogmmerge -q -o "$out/ogm-video-vorbis.ogm" "$work/video.avi" "$work/tone.ogg"

# The streams of today's Ogg files.
# Opus from opusenc: stereo, input at 44100 Hz (played at 48000), 1.5 s.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1.5" -ac 2 "$work/opus44100.wav"
opusenc --quiet --bitrate 24 --serial 1004 "$work/opus44100.wav" "$out/opusenc-stereo-44100.opus"
# Opus from ffmpeg's libopus: mono from 16000 Hz, 2.4 s.
ff -f lavfi -i "sine=frequency=300:sample_rate=16000:duration=2.4" -ac 1 -c:a libopus -b:a 12k \
   -map_metadata -1 -fflags +bitexact "$out/ffmpeg-mono-16000.opus"
# FLAC in Ogg from flac: mono 8000 Hz, 1.2 s.
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1.2" -ac 1 "$work/flac8000.wav"
flac --totally-silent --ogg --serial-number=1005 -o "$out/flac-mono-8000.oga" "$work/flac8000.wav"
# Speex from speexenc: wideband 16000 Hz mono 2 s (a stated bitrate), and
# narrowband 8000 Hz VBR 1.6 s.
ff -f lavfi -i "sine=frequency=440:sample_rate=16000:duration=2" -ac 1 "$work/speex16000.wav"
speexenc --quiet -w --quality 4 "$work/speex16000.wav" "$out/speexenc-wb-16000.spx"
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1.6" -ac 1 "$work/speex8000.wav"
speexenc --quiet -n --vbr "$work/speex8000.wav" "$out/speexenc-nb-vbr-8000.spx"
# Speex from ffmpeg's libspeex: the header states its bitrate (12800 bit/s).
ff -f lavfi -i "sine=frequency=440:sample_rate=16000:duration=1" -ac 1 -c:a libspeex -b:a 16k \
   -map_metadata -1 -fflags +bitexact "$out/ffmpeg-speex-16000.spx"
# Theora and Vorbis from ffmpeg: a 56x40 picture (coded as 64x48) at 12 fps,
# 1.5 s.
ff -f lavfi -i "testsrc=size=56x40:rate=12:duration=1.5" \
   -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1.5" \
   -c:v libtheora -q:v 1 -c:a libvorbis -q:a 0 -ac 1 -map_metadata -1 -fflags +bitexact "$out/ffmpeg-theora-vorbis.ogv"
# A chained file: two Ogg Vorbis files one after the other (mono 11025 Hz
# 2 s, then stereo 16000 Hz 3 s), as an internet-radio recording is.
ff -f lavfi -i "sine=frequency=440:sample_rate=11025:duration=2" -ac 1 "$work/link1.wav"
ff -f lavfi -i "sine=frequency=660:sample_rate=16000:duration=3" -ac 2 "$work/link2.wav"
oggenc -Q -q 0 --serial 1006 -o "$work/link1.ogg" "$work/link1.wav"
oggenc -Q -q 0 --serial 1007 -o "$work/link2.ogg" "$work/link2.wav"
cat "$work/link1.ogg" "$work/link2.ogg" > "$out/oggenc-chained-2-links.ogg"

# Theora video of 0.2 s (2 frames at 10 fps): still a video stream.
ff -f lavfi -i "testsrc=size=32x32:rate=10:duration=0.2" -c:v libtheora \
   -map_metadata -1 -fflags +bitexact "$out/ffmpeg-theora-short.ogv"

# Tagged files: the encoders' options write the comment headers, a
# LANGUAGE comment among them (the stream's language).
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.6" -ac 1 "$work/tag8000.wav"
oggenc -Q -q 0 --serial 1008 -t "Été" -a "Anna" -l "Chansons" -N 3 -G Jazz -d 2005 -c "LANGUAGE=fre" \
    -c "COMMENT=Un essai" -o "$out/oggenc-tags-8000.ogg" "$work/tag8000.wav"
opusenc --quiet --bitrate 8 --serial 1009 --title "Essai" --artist "Anna" --album "Chansons" \
    --comment "LANGUAGE=eng" "$work/tag8000.wav" "$out/opusenc-tags-8000.opus"
flac --totally-silent --ogg --serial-number=1010 -T "TITLE=Essai" -T "ARTIST=Anna" -T "LANGUAGE=ger" \
    -o "$out/flac-tags-8000.oga" "$work/tag8000.wav"
ff -i "$work/tag8000.wav" -c:a libspeex -metadata title=Essai -metadata artist=Anna -metadata LANGUAGE=ita \
   -fflags +bitexact "$out/ffmpeg-speex-tags-8000.spx"
# OGM with one comment header per stream: the Vorbis track in French with
# a title, a second one in English.
ff -f lavfi -i "testsrc=size=32x24:rate=10:duration=0.5" -c:v mpeg4 -vtag XVID -b:v 20k \
   -fflags +bitexact "$work/small.avi"
oggenc -Q -q 0 --serial 1011 -o "$work/tag8000.ogg" "$work/tag8000.wav"
oggenc -Q -q 0 --serial 1012 -o "$work/tag8000-2.ogg" "$work/tag8000.wav"
timeout 60 ogmmerge -q -o "$out/ogm-tags-languages.ogm" "$work/small.avi" \
    -c "LANGUAGE=French#TITLE=Commentaire" "$work/tag8000.ogg" -c "LANGUAGE=English" "$work/tag8000-2.ogg"
