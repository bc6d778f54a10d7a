#!/usr/bin/env bash
# Sound for real: ALSA's default device is a file, Allegro's ALSA driver plays
# a WAV that alsa-utils installs into it, and the file must not be silence.
set -uo pipefail
prog=$1
. "$(dirname "$0")/xvfb.sh"
wav=/usr/share/sounds/alsa/Front_Center.wav
[ -f "$wav" ] || fail "$wav missing (alsa-utils)"
cat >"$HOME/.asoundrc" <<EOT
pcm.!default { type file; slave.pcm "null"; file "$work/out.raw"; format "raw" }
EOT

start "$prog" sound "$wav" >"$work/out.txt" 2>"$work/err.txt"
wait_for 60 gone "$pid" || fail "the program did not end"
wait "$pid"
rc=$?
cat "$work/out.txt"
[ $rc -eq 0 ] || { cat "$work/err.txt"; fail "exit status $rc"; }
[ -s "$work/out.raw" ] || fail "nothing was written to the ALSA file device"
# The capture as 16-bit samples. Allegro picks signed or unsigned samples, so
# silence is whatever value the capture holds most; count how far the samples
# stray from it (modulo 65536, which serves either way).
read -r peak loud < <(od -An -tu2 -v -w2 "$work/out.raw" | awk '
  { n[$1]++; v[NR] = $1 }
  END {
    for (k in n) if (n[k] > best) { best = n[k]; quiet = k }
    for (i = 1; i <= NR; i++) {
      d = (v[i] - quiet + 65536) % 65536; if (d > 32768) d = 65536 - d
      if (d > peak) peak = d
      if (d > 1000) loud++
    }
    print peak + 0, loud + 0
  }')
bytes=$(stat -c %s "$work/out.raw")
echo "captured $bytes bytes, peak $peak from silence, $loud samples beyond 1000"
[ "$peak" -gt 3000 ] && [ "$loud" -gt 10000 ] || fail "the capture is silence"
echo "sound e2e passed"
