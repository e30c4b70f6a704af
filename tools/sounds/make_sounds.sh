#!/usr/bin/env bash
# Makes the shipped sounds of data/symbols/sounds: the spoken GPS state prompts in English ("_en") and
# Spanish ("_es") by espeak-ng, and the short button click by sox; all mono 16-bit PCM WAV at 22050 Hz.
# Run by hand when a text changes (needs espeak-ng and sox); its output is committed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$root/data/symbols/sounds
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name | English text | Spanish text
prompts=(
    "conngps|GPS connected|GPS conectado"
    "posokgps|Position found|Posición encontrada"
    "discgps|GPS disconnected|GPS desconectado"
    "noposgps|Position lost|Posición perdida"
    "errorgps|GPS error|Error del GPS"
)
for p in "${prompts[@]}"; do
    IFS='|' read -r name en es <<<"$p"
    espeak-ng -v en -s 150 -w "$tmp/$name-en.wav" "$en"
    espeak-ng -v es -s 150 -w "$tmp/$name-es.wav" "$es"
    sox "$tmp/$name-en.wav" -r 22050 -c 1 -b 16 "$out/${name}_en.wav"
    sox "$tmp/$name-es.wav" -r 22050 -c 1 -b 16 "$out/${name}_es.wav"
done
# A 25 ms click: a 1800 Hz tone with a fast fade out.
sox -n -r 22050 -c 1 -b 16 "$out/soundButton.wav" synth 0.025 sine 1800 fade 0 0.025 0.02 vol 0.6
# The track-leg and field alarm tone: three rising 880/1175/1568 Hz beeps of 120 ms.
sox -n -r 22050 -c 1 -b 16 "$out/Alarm4.wav" synth 0.12 sine 880 : synth 0.12 sine 1175 : synth 0.12 sine 1568 \
    fade 0 0.12 0.01 vol 0.6
# The message box chime: two 660/990 Hz tones of 90 ms.
sox -n -r 22050 -c 1 -b 16 "$out/soundMessageBox.wav" synth 0.09 sine 660 : synth 0.09 sine 990 fade 0 0.09 0.01 \
    vol 0.5
