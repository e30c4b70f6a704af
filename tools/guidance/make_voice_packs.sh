#!/bin/sh
# Makes the voice packs the program ships, data/symbols/sounds/store/en1.tar and es1.tar, with every
# word of the spoken instructions said by espeak-ng, and the beeps data/defaults/blip1.wav and beep.wav
# by sox. The packs are committed, so the build needs none of these tools; run this again after the
# word list changes. Needs espeak-ng, sox and oggenc (vorbis-tools).
#
# Half of each pack's words are stored as Ogg Vorbis, so that installing a pack converts them.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
store=$root/data/symbols/sounds/store
defaults=$root/data/defaults
mkdir -p "$store" "$defaults"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# word|English|Spanish
words='straight|Go straight on|Siga recto
bearright|Bear right|Manténgase a la derecha
turnright|Turn right|Gire a la derecha
lnright|Keep in lane|Manténgase en el carril
bearleft|Bear left|Manténgase a la izquierda
turnleft|Turn left|Gire a la izquierda
arrive|You have arrived|Ha llegado a su destino
then|then|y luego
mwenter|Enter the motorway|Entre en la autopista
mwexitright|Take the exit on the right|Tome la salida de la derecha
mwexitleft|Take the exit on the left|Tome la salida de la izquierda
onroad|Now on the road|Ya está en la carretera
offroad|Now off the road|Ha dejado la carretera
arrivalwpt|Waypoint reached|Ha llegado al punto intermedio
rbcross|At the roundabout|En la rotonda
takethe|take the|tome la
rbexit1|first exit|primera salida
rbexit2|second exit|segunda salida
rbexit3|third exit|tercera salida
rbexit4|fourth exit|cuarta salida
rbexit5|fifth exit|quinta salida
rbexit6|sixth exit|sexta salida
rbexit7|seventh exit|séptima salida
rbexit8|eighth exit|octava salida
after|In|En
100|one hundred|cien
200|two hundred|doscientos
300|three hundred|trescientos
400|four hundred|cuatrocientos
500|five hundred|quinientos
600|six hundred|seiscientos
700|seven hundred|setecientos
800|eight hundred|ochocientos
80|eighty|ochenta
50|fifty|cincuenta
meters|meters|metros
1Km|one kilometre|un kilómetro
3Km|three kilometres|tres kilómetros
splimit|Speed limit|Límite de velocidad
gpsdsc|GPS signal lost|Señal GPS perdida'

pack() { # language voice column
    dir=$work/$1$2
    mkdir -p "$dir"
    n=0
    echo "$words" | while IFS='|' read -r word en es; do
        if [ "$3" = 2 ]; then text=$en; else text=$es; fi
        espeak-ng -v "$1" -s 150 -w "$dir/raw.wav" "$text"
        # 16-bit mono at 11025 Hz keeps the packs small.
        sox "$dir/raw.wav" -r 11025 -c 1 -b 16 "$dir/$word.wav"
        rm "$dir/raw.wav"
        n=$((n + 1))
        if [ $((n % 2)) = 0 ]; then
            oggenc -Q --serial "$n" -q 1 -o "$dir/$word.ogg" "$dir/$word.wav"
            rm "$dir/$word.wav"
        fi
    done
    (cd "$dir" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 --format=ustar \
        -cf "$store/$1$2.tar" -- *)
}
pack en 1 2
pack es 1 3

sox -n -r 22050 -c 1 -b 16 "$defaults/blip1.wav" synth 0.08 sine 1760 fade 0 0.08 0.02 vol 0.6
sox -n -r 22050 -c 1 -b 16 "$defaults/beep.wav" synth 0.2 sine 880 fade 0 0.2 0.03 vol 0.6
