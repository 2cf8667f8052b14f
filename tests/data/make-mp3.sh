#!/bin/sh
# Makes the MPEG audio fixtures under mp3/ with lame and ffmpeg (Debian
# packages lame, ffmpeg). Run from anywhere; the tests only read the files.
set -e
cd "$(dirname "$0")/mp3"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# Sources: 1.5 s of a tone, stereo and mono, at a few rates.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1.5" -ac 2 "$tmp/st44.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1.5" -ac 1 "$tmp/mo44.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1.5" -ac 2 "$tmp/st22.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1.5" -ac 1 "$tmp/mo8.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=11025:duration=1.5" -ac 2 "$tmp/st11.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=10" -ac 1 "$tmp/mo8-long.wav"

# MPEG-1 Layer III, CBR 128 kbit/s, stereo, ID3v2 and ID3v1 tags.
lame --quiet -b 128 --tt "Essai" --ta "Vimetra" --add-id3v2 "$tmp/st44.wav" l3-cbr128-stereo-id3.mp3
# Same without any tag and without lame's "Info" header.
lame --quiet -b 128 -t "$tmp/st44.wav" l3-cbr128-stereo-bare.mp3
# MPEG-1 Layer III, VBR with a Xing header, mono.
lame --quiet -V 6 "$tmp/mo44.wav" l3-vbr-mono-xing.mp3
# MPEG-1 Layer III VBR, stereo, ID3v2 only.
lame --quiet -V 4 --id3v2-only --tt "VBR" "$tmp/st44.wav" l3-vbr-stereo-id3v2.mp3
# MPEG-2 Layer III, 22050 Hz, CBR 32 kbit/s.
lame --quiet -b 32 --resample 22.05 "$tmp/st22.wav" l3-mpeg2-22050-cbr32.mp3
# MPEG-2.5 Layer III, 8000 Hz mono and 11025 Hz stereo.
lame --quiet -b 16 --resample 8 "$tmp/mo8.wav" l3-mpeg25-8000-mono.mp3
# 10 s at 8 kbit/s: a duration that is more than a rounding away from 1 s.
lame --quiet -b 8 --resample 8 "$tmp/mo8-long.wav" l3-mpeg25-8000-10s.mp3
lame --quiet -b 24 --resample 11.025 "$tmp/st11.wav" l3-mpeg25-11025-stereo.mp3
# Layer II from ffmpeg: MPEG-1 at 44100 Hz and MPEG-2 at 22050 Hz.
ff -i "$tmp/st44.wav" -c:a mp2 -b:a 192k -f mp2 l2-mpeg1-192-stereo.mp2
ff -i "$tmp/st22.wav" -c:a mp2 -b:a 64k -f mp2 l2-mpeg2-64-stereo.mp2
# ffmpeg's own MP3 muxer: ID3v2 and a Xing header for VBR.
ff -i "$tmp/mo44.wav" -c:a libmp3lame -q:a 7 -id3v2_version 3 -metadata title=ffmpeg ffmpeg-vbr-mono.mp3

# --- Files that the first frame header alone reads wrong ---
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 "$tmp/st44-3.wav"
# ffmpeg's MP3 muxer, constant bitrate, remuxing lame's bare 128 kbit/s
# stream with the bitrate left unknown: its "Info" frame is then written at
# the lowest bitrate that holds it (64 kbit/s), below the stream's.
ff -i l3-cbr128-stereo-bare.mp3 -c copy -b:a 0 -id3v2_version 0 -map_metadata -1 -fflags +bitexact \
   ffmpeg-cbr128-info.mp3
# lame constant bitrate with its "Info" frame (the default).
lame --quiet -b 96 "$tmp/st44.wav" l3-cbr96-info.mp3
# lame --vbr-new, 3 s stereo: a "Xing" frame with frames and bytes.
lame --quiet --vbr-new -V 5 "$tmp/st44-3.wav" l3-vbr-new-xing.mp3
# Two ID3v2 tags one after the other, by concatenation: a tag alone
# (lame's, cut from its file), then a file with a tag of its own.
lame --quiet -b 32 --id3v2-only --tt First --pad-id3v2-size 64 "$tmp/mo8.wav" "$tmp/first.mp3"
python3 - "$tmp/first.mp3" "$tmp/first-tag" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
size = 10 + (d[6] << 21 | d[7] << 14 | d[8] << 7 | d[9])
open(sys.argv[2], 'wb').write(d[:size])
PY
cat "$tmp/first-tag" l3-vbr-stereo-id3v2.mp3 > two-id3v2-tags.mp3

# --- Tagged files (eyeD3 and lame write the tags) ---
# ID3v2.3 in UTF-16 with byte order marks: text frames, TXXX, COMM, track
# and disc numbers with totals, a numbered genre, and a cover picture (a
# 2x2 PNG) among the frames; no ID3v1.
ff -f lavfi -i "color=c=red:s=2x2" -frames:v 1 "$tmp/cover.png"
lame --quiet -b 16 --id3v2-only "$tmp/mo8.wav" tags-id3v23-utf16.mp3
eyeD3 --quiet --to-v2.3 --encoding utf16 -t "Été à Noël" -a "Anna" -A "Chansons" -b "Divers" \
    -n 3 -N 12 -d 1 -D 2 -G 17 --composer "Chloé" -c "Un commentaire" --recording-date 2001 \
    --user-text-frame "HUMEUR:calme" --add-image "$tmp/cover.png:FRONT_COVER" tags-id3v23-utf16.mp3 >/dev/null
# ID3v2.4 in UTF-8 with a genre by name, and lame's ID3v1.1 tag at the end
# (track number, genre byte) under it.
lame --quiet -b 16 --tt "Titre v1" --ta "Artiste v1" --tl "Album v1" --ty 1999 --tn 7 --tg Jazz \
    --tc "Commentaire v1" "$tmp/mo8.wav" tags-id3v24-utf8-id3v1.mp3
eyeD3 --quiet --to-v2.4 --encoding utf8 -t "Ünïcödé" -G "Musique de chambre" tags-id3v24-utf8-id3v1.mp3 >/dev/null
# ID3v1 only (ID3v1.1; lame writes the UTF-8 title in ISO 8859-1).
LC_ALL=C.UTF-8 lame --quiet -b 16 --id3v1-only --tt "Café" --ta "Artiste" --tn 5 --tg Rock "$tmp/mo8.wav" tags-id3v1-only.mp3

# --- Files with bytes that pass the frame header test and are no audio ---
# Text in ISO 8859-1 where "ÿû" (FF FB) and "ÿó" (FF F3) open lone headers.
printf 'Le cr\377\373\220d de la for\377\363\220d, et puis rien.\n%.0s' $(seq 1 40) > text-with-ff-fb.txt
# gzip data: a compressed man page-like text, bytes that look random.
python3 - gzip-data.gz <<'PY'
import gzip, random, sys
random.seed(12)
words = ['vimetra', 'fichier', 'option', 'analyse', 'format', 'piste', 'audio', 'video', 'codec']
text = '\n'.join(' '.join(random.choice(words) + str(random.randint(0, 99999)) for _ in range(12)) for _ in range(100))
with open(sys.argv[1], 'wb') as f:
    f.write(gzip.compress(text.encode(), mtime=0))
PY
