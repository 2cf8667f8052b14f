#!/bin/sh
# Makes the small FLAC, WAVE and AIFF fixtures under tests/data/flac,
# tests/data/wave and tests/data/aiff with sox, flac and ffmpeg.
# Run from anywhere: sh tests/data/make-pcm.sh
set -eu
data="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$data/flac" "$data/wave" "$data/aiff"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ff() {
    ffmpeg -nostdin -loglevel error -y "$@"
}
exact="-fflags +bitexact -flags:a +bitexact -map_metadata -1"
# A tone of $3 seconds at rate $1 with $2 channels, into the sox output that follows.
tone() {
    rate=$1 channels=$2 seconds=$3
    shift 3
    sox -D -n -r "$rate" -c "$channels" "$@" synth "$seconds" sine 440
}

# ---- FLAC (flac 1.4) from sox WAVE input: with and without a seek table
# and padding.
tone 44100 2 0.3 -b 16 "$scratch/s16-stereo.wav"
tone 48000 1 0.3 -b 24 "$scratch/s24-mono.wav"
tone 8000 1 0.7 -b 16 "$scratch/s16-mono.wav"
flac -s -f --no-seektable -o "$data/flac/s16-stereo-44100.flac" "$scratch/s16-stereo.wav"
flac -s -f -o "$data/flac/s24-mono-48000.flac" "$scratch/s24-mono.wav"
flac -s -f --padding=0 -o "$scratch/s16-mono.flac" "$scratch/s16-mono.wav"
cp "$scratch/s16-mono.flac" "$data/flac/s16-mono-8000.flac"
# flac writes no ID3v2 tag: an ID3v2.3 tag (a TIT2 frame "Tone" and 19
# bytes of padding: 34 bytes of body) goes in front by concatenation.
{
    printf 'ID3\003\000\000\000\000\000\042'
    printf 'TIT2\000\000\000\005\000\000\000Tone'
    head -c 19 /dev/zero
    cat "$scratch/s16-mono.flac"
} >"$data/flac/id3v2-s16-mono-8000.flac"

# ---- WAVE from sox: 8, 16, 24 and 32-bit integers, float, A-law, mu-law,
# IMA ADPCM (with a fact chunk), and 5.1 (WAVE_FORMAT_EXTENSIBLE).
tone 8000 1 0.6 -b 8 "$data/wave/sox-u8-mono-8000.wav"
tone 22050 2 0.3 -b 16 "$data/wave/sox-s16-stereo-22050.wav"
tone 16000 1 0.4 -b 24 "$data/wave/sox-s24-mono-16000.wav"
tone 8000 1 0.6 -b 32 "$data/wave/sox-s32-mono-8000.wav"
tone 8000 1 0.6 -e floating-point -b 32 "$data/wave/sox-float-mono-8000.wav"
tone 8000 1 0.6 -e a-law "$data/wave/sox-alaw-mono-8000.wav"
tone 8000 1 0.6 -e mu-law "$data/wave/sox-ulaw-mono-8000.wav"
tone 8000 1 0.6 -e ima-adpcm "$data/wave/sox-ima-mono-8000.wav"
tone 8000 6 0.2 -b 16 "$data/wave/sox-s16-5.1-8000.wav"
# ffmpeg: RF64 with its ds64 chunk, and MPEG-1 Layer III inside WAVE.
ff -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.7 $exact -c:a pcm_s16le -rf64 always \
   "$data/wave/ffmpeg-rf64-s16-mono-8000.wav"
ff -f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.7 $exact -c:a libmp3lame -b:a 32k -ac 1 \
   -f wav "$data/wave/ffmpeg-mp3-mono-22050.wav"

# ---- AIFF and AIFF-C: sox (AIFF 16-bit, AIFF 8-bit, AIFF-C
# 32-bit float), ffmpeg (AIFF-C mu-law, little-endian "sowt" and QuickTime IMA
# ADPCM "ima4").
tone 22050 2 0.3 -b 16 "$data/aiff/sox-s16-stereo-22050.aiff"
tone 8000 1 0.6 -b 8 "$data/aiff/sox-s8-mono-8000.aiff"
tone 8000 1 0.6 -e floating-point -b 32 -t aifc "$data/aiff/sox-fl32-mono-8000.aifc"
ff -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.6 $exact -c:a pcm_mulaw -f aiff \
   "$data/aiff/ffmpeg-ulaw-mono-8000.aifc"
ff -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.6 $exact -c:a pcm_s16le -f aiff \
   "$data/aiff/ffmpeg-sowt-mono-8000.aifc"
ff -f lavfi -i sine=frequency=440:sample_rate=16000:duration=0.7 $exact -c:a adpcm_ima_qt -f aiff \
   "$data/aiff/ffmpeg-ima4-mono-16000.aifc"

# ---- Tagged files. FLAC: metaflac writes a VORBIS_COMMENT block (keys in
# any case, a key given twice, a LANGUAGE comment). WAVE: ffmpeg writes the
# metadata as a "LIST" "INFO" chunk. AIFF: ffmpeg writes NAME, AUTH (its
# "author"), "(c) " and ANNO chunks, and with -write_id3v2 an "ID3 " chunk
# behind the sound.
cp "$scratch/s16-mono.flac" "$data/flac/tags-s16-mono-8000.flac"
metaflac --remove-all-tags --set-tag="TITLE=Été" --set-tag="artist=Anna" --set-tag="ARTIST=Chloé" \
    --set-tag="Album=Chansons" --set-tag="TRACKNUMBER=4" --set-tag="DATE=2003" --set-tag="LANGUAGE=fre" \
    --set-tag="GENRE=Chanson" "$data/flac/tags-s16-mono-8000.flac"
meta="-metadata title=Essai -metadata artist=Anna -metadata album=Chansons -metadata date=2004
      -metadata genre=Jazz -metadata comment=Commentaire -metadata track=2 -metadata copyright=Libre"
# shellcheck disable=SC2086
ff -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.3 -fflags +bitexact -flags:a +bitexact \
   $meta -c:a pcm_u8 "$data/wave/ffmpeg-tags-info-8000.wav"
# shellcheck disable=SC2086
ff -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.3 -fflags +bitexact -flags:a +bitexact \
   $meta -metadata author=Anna -c:a pcm_s16be "$data/aiff/ffmpeg-tags-text-8000.aiff"
# shellcheck disable=SC2086
ff -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.3 -fflags +bitexact -flags:a +bitexact \
   $meta -write_id3v2 1 -c:a pcm_s16be "$data/aiff/ffmpeg-tags-id3-8000.aiff"
