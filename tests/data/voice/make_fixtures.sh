#!/bin/sh
# Remakes the Ogg Vorbis fixtures of the voice tests and the WAV that oggdec (vorbis-tools) decodes
# from them, which the converter's output must equal. Needs sox and vorbis-tools.
set -e
cd "$(dirname "$0")"
# A 0.3 s two-tone stereo sound at 22050 Hz, and a mono one at 16000 Hz.
sox -n -r 22050 -c 2 -b 16 tone_stereo.wav synth 0.3 sine 440 sine 660 vol 0.5
sox -n -r 16000 -c 1 -b 16 tone_mono.wav synth 0.2 sine 880 vol 0.5
oggenc -Q --serial 1 -q 2 -o tone_stereo.ogg tone_stereo.wav
oggenc -Q --serial 2 -q 2 -o tone_mono.ogg tone_mono.wav
rm tone_stereo.wav tone_mono.wav
oggdec -Q -b 16 -e 0 -s 1 -o tone_stereo.oggdec.wav tone_stereo.ogg
oggdec -Q -b 16 -e 0 -s 1 -o tone_mono.oggdec.wav tone_mono.ogg
# A damaged stream: the first 200 bytes of a valid one.
head -c 200 tone_stereo.ogg > truncated.ogg
