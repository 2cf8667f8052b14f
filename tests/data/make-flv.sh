#!/bin/sh
# Makes the FLV fixtures under flv/ with ffmpeg's FLV muxer and encoders:
# Sorenson H.263 (flv1), H.264 (libx264), Flash screen video; MP3
# (libmp3lame), AAC, Nellymoser, Speex (libspeex), PCM (Debian package
# ffmpeg). Run from anywhere; the tests only read the files.
set -e
cd "$(dirname "$0")/flv"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
video() { echo "testsrc=size=$1:rate=$2:duration=$3"; }
tone() { echo "sine=frequency=440:sample_rate=$1:duration=$2"; }

# Sorenson H.263 at 15 fps and MP3 mono 22.05 kHz, 2 s.
ff -f lavfi -i "$(video 64x48 15 2)" -f lavfi -i "$(tone 22050 2)" -c:v flv1 -b:v 40k \
   -c:a libmp3lame -b:a 32k -ac 1 -fflags +bitexact -f flv flv1-mp3.flv
# H.264 (High, 4:2:0) at 25 fps and AAC stereo 44.1 kHz, 1.5 s.
ff -f lavfi -i "$(video 64x48 25 1.5)" -f lavfi -i "$(tone 44100 1.5)" -c:v libx264 -preset ultrafast \
   -pix_fmt yuv420p -b:v 50k -c:a aac -b:a 32k -ac 2 -fflags +bitexact -f flv h264-aac.flv
# The same without onMetaData, 70x38 (a cropped H.264 picture): the tags
# and the last tag's time tell all, 1 s.
ff -f lavfi -i "$(video 70x38 25 1)" -f lavfi -i "$(tone 44100 1)" -c:v libx264 -preset ultrafast \
   -pix_fmt yuv420p -b:v 50k -c:a aac -b:a 32k -ac 2 -flvflags no_metadata -fflags +bitexact -f flv \
   h264-aac-no-metadata.flv
# Sorenson H.263 at 10 fps and Nellymoser mono 16 kHz, 1 s.
ff -f lavfi -i "$(video 64x48 10 1)" -f lavfi -i "$(tone 16000 1)" -c:v flv1 -b:v 30k -c:a nellymoser \
   -ac 1 -fflags +bitexact -f flv flv1-nellymoser.flv
# Flash screen video alone, 10 fps, 1 s.
ff -f lavfi -i "$(video 64x48 10 1)" -c:v flashsv -fflags +bitexact -f flv screen.flv
# Audio alone: AAC mono 44.1 kHz 2.5 s, Speex 16 kHz 2 s, PCM 11.025 kHz 0.5 s.
ff -f lavfi -i "$(tone 44100 2.5)" -c:a aac -b:a 32k -ac 1 -fflags +bitexact -f flv aac-mono.flv
ff -f lavfi -i "$(tone 16000 2)" -c:a libspeex -ac 1 -fflags +bitexact -f flv speex.flv
ff -f lavfi -i "$(tone 11025 0.5)" -c:a pcm_s16le -ac 1 -fflags +bitexact -f flv pcm.flv
