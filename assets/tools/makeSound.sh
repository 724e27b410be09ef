#!/usr/bin/env bash
# Synthesises one of the game's sound effects with sox and encodes it to MP3 with lame.
#   makeSound.sh NAME OUT.mp3
# Every effect is a short recipe below; the output is 44.1 kHz mono, a few tenths of a second long.
set -euo pipefail
name=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
R=(-r 44100 -c 1 -b 16)
# -R: the noise generators start from a fixed seed, so that every build makes the same bytes.
S() { sox -R -q -V1 "$@"; }

# A plucked tone: NAME FREQ LENGTH GAIN_DB -> $work/NAME.wav
pluck() { S -n "${R[@]}" "$work/$1.wav" synth "$3" pluck "$2" fade q 0.002 "$3" "$(awk "BEGIN{print $3 * 0.8}")" gain "$4"; }
# A bell-like tone with an octave overtone: NAME FREQ LENGTH GAIN_DB
bell() {
    S -n "${R[@]}" "$work/$1.wav" synth "$3" sine "$2" sine "$(awk "BEGIN{print $2 * 2}")" remix 1,2 \
        fade q 0.003 "$3" "$(awk "BEGIN{print $3 * 0.9}")" gain "$4"
}
# Silence of LENGTH seconds: NAME LENGTH
rest() { S -n "${R[@]}" "$work/$1.wav" trim 0 "$2"; }

case "$name" in
tap) # a soft wooden tap
    S -n "${R[@]}" "$work/a.wav" synth 0.09 sine 900 sine 1800 remix 1,2 fade q 0.001 0.09 0.085 gain -10
    S -n "${R[@]}" "$work/b.wav" synth 0.03 whitenoise sinc 2000-6000 fade q 0.001 0.03 0.028 gain -18
    S -m "$work/a.wav" "$work/b.wav" "$work/out.wav" norm -3
    ;;
16_swish_transition_subtle2) # a light, quick swish
    S -n "${R[@]}" "$work/out.wav" synth 0.32 pinknoise sinc 1200-7000 fade h 0.12 0.32 0.18 tremolo 6 30 gain -6 norm -8
    ;;
16_swish_transition_subtle) # a shorter, duller swish (a shot hitting home)
    S -n "${R[@]}" "$work/out.wav" synth 0.22 pinknoise sinc 500-4000 fade h 0.03 0.22 0.17 gain -6 norm -6
    ;;
x_swooosh) # a long swoosh that rises and falls
    S -n "${R[@]}" "$work/out.wav" synth 0.8 pinknoise sinc 300-5000 fade h 0.35 0.8 0.42 flanger 0 3 0 70 0.6 sine 25 lin norm -5
    ;;
5_letter_connect7) # a bright two-note connect chime
    bell n1 1318.5 0.16 -8
    bell n2 1975.5 0.34 -8
    rest r 0.07
    S "$work/r.wav" "$work/n2.wav" "$work/d.wav"
    S -m "$work/n1.wav" "$work/d.wav" "$work/out.wav" norm -3
    ;;
9_level_complete) # a rising major arpeggio with a held top note
    bell a 523.25 0.16 -9; bell b 659.25 0.16 -9; bell c 783.99 0.16 -9; bell d 1046.5 0.55 -9
    S "$work/a.wav" "$work/b.wav" "$work/c.wav" "$work/d.wav" "$work/out.wav" reverb 20 50 60 norm -3
    ;;
3_sec1) # three quick ticks into a bright chime: the level is won
    pluck t1 1760 0.09 -6; rest g 0.07
    bell end 1567.98 0.6 -6; bell end2 2093 0.6 -10
    S -m "$work/end.wav" "$work/end2.wav" "$work/endm.wav"
    S "$work/t1.wav" "$work/g.wav" "$work/t1.wav" "$work/g.wav" "$work/t1.wav" "$work/g.wav" "$work/endm.wav" "$work/out.wav" \
        reverb 15 50 40 norm -3
    ;;
7_wrong_word_3) # a low, detuned double buzz
    S -n "${R[@]}" "$work/z.wav" synth 0.16 square 110 square 116.5 remix 1,2 lowpass 1200 fade q 0.005 0.16 0.04 gain -14
    rest g 0.06
    S "$work/z.wav" "$work/g.wav" "$work/z.wav" "$work/out.wav" pitch -200 norm -3
    ;;
09menuclick04) # a crisp, tiny UI click
    S -n "${R[@]}" "$work/a.wav" synth 0.035 sine 2400 fade q 0.0005 0.035 0.033 gain -8
    S -n "${R[@]}" "$work/b.wav" synth 0.012 whitenoise highpass 3000 fade q 0.0005 0.012 0.011 gain -16
    S -m "$work/a.wav" "$work/b.wav" "$work/out.wav" norm -4
    ;;
shoot) # a short falling "pew"
    S -n "${R[@]}" "$work/out.wav" synth 0.16 square 1400:260 lowpass 3500 fade q 0.002 0.16 0.12 gain -12 norm -5
    ;;
WB_SwitchLevels) # the plane goes down: a falling tone over a noise burst
    S -n "${R[@]}" "$work/a.wav" synth 0.7 sawtooth 520:70 lowpass 1800 fade q 0.005 0.7 0.4 gain -14
    S -n "${R[@]}" "$work/b.wav" synth 0.5 brownnoise lowpass 900 fade q 0.002 0.5 0.45 gain -6
    S -m "$work/a.wav" "$work/b.wav" "$work/out.wav" norm -3
    ;;
sound) # the daily reminder: a friendly two-tone chime
    bell n1 880 0.25 -8; bell n2 1318.5 0.6 -8; rest r 0.14
    S "$work/r.wav" "$work/n2.wav" "$work/d.wav"
    S -m "$work/n1.wav" "$work/d.wav" "$work/out.wav" reverb 20 50 50 norm -3
    ;;
*)
    echo "makeSound.sh: no recipe for '$name'" >&2
    exit 1
    ;;
esac

mkdir -p "$(dirname "$out")"
lame --quiet --noreplaygain -m m -b 96 "$work/out.wav" "$out.tmp"
mv "$out.tmp" "$out"
