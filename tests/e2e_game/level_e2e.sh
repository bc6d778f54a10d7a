#!/usr/bin/env bash
# The real game under Xvfb: past the title card the level and the display are
# on screen, holding RIGHT slides the view on by one screen, the music plays
# into an ALSA file device, and ESC ends the run with status 0.
#   level_e2e.sh BUILD_DIR [SHOTS_DIR]   (BUILD_DIR holds game/fellwanders and DAT/)
set -uo pipefail
build=$(cd "$1" && pwd)
keep=${2:-}

work=$(mktemp -d)
started=()
cleanup() {
  for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${started[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp "$work"/*.png "$keep"/ 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Larger than 640 x 480, or the engine turns a window request into full screen.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(cat "$work/display")"
export HOME="$work"  # Allegro's and ALSA's configuration: ours
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
cat >"$HOME/.asoundrc" <<EOT
pcm.!default { type file; slave.pcm "null"; file "$work/out.raw"; format "raw" }
EOT

cd "$build" || fail "no build folder"
./game/fellwanders >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
started+=($pid)
win=$(timeout 30 xdotool search --sync --name "FELLWANDERS REMAKE" | head -1)
[ -n "$win" ] || fail "no game window"

# shot NAME: the window's picture as NAME.png.
shot() { xwd -silent -id "$win" | convert xwd:- "$work/$1.png" 2>/dev/null; }
# mean NAME W H X Y: mean brightness (0..1) of a rectangle of a shot.
mean() { convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace gray -format '%[fx:mean]' info:; }
# sd NAME W H X Y: how much a rectangle varies (0 for one flat colour).
sd() { convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace gray -format '%[fx:standard_deviation]' info:; }
# diff A B W H X Y: share of pixels of a rectangle that differ between two shots.
diff_share() {
  convert "$work/$1.png" "$work/$2.png" -crop "$3x$4+$5+$6" +repage -compose difference \
    -composite -colorspace gray -threshold 2% -format '%[fx:mean]' info:
}
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
alive() { kill -0 "$pid" 2>/dev/null; }

# The start-up question: answer V (a window).
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 0.5
xdotool key --window "$win" v
xdotool key v

# The level is on screen once the display below the play area shows its
# frame, the play area the level picture, the line between the two is black
# (the title pictures fill the whole window), and all stays for a moment.
level_seen() {
  alive || fail "the game ended early: $(cat "$work/err.txt")"
  shot level || return 1
  gt "$(sd level 640 150 0 325)" 0.05 && gt "$(mean level 640 300 0 10)" 0.1 || return 1
  gt 0.01 "$(mean level 640 1 0 320)" || return 1
  sleep 0.3
  shot level2 || return 1
  # No fade: the two pictures match.
  gt 0.01 "$(diff_share level level2 640 150 0 325)"
}
for _ in $(seq 600); do
  level_seen && break
  sleep 0.2
done
level_seen || fail "the level never came on screen"
echo "level on screen: play area mean $(mean level 640 300 0 10), display sd $(sd level 640 150 0 325)"
# Two seconds of the level standing still: what plays now is the music.
size() { stat -c %s "$work/out.raw" 2>/dev/null || echo 0; }
music_from=$(size)
sleep 2
music_to=$(size)

# Hold RIGHT: the player walks to the right edge and the view slides on.
xdotool keydown Right
moved=0
for _ in $(seq 200); do
  alive || fail "the game ended while walking"
  shot walk
  share=$(diff_share level walk 640 300 0 10)
  if gt "$share" 0.5; then moved=1; break; fi
  sleep 0.1
done
[ $moved -eq 1 ] || fail "the view did not slide on"
xdotool keyup Right
# Let the slide finish: the play area stands still again.
for _ in $(seq 100); do
  shot after
  sleep 0.2
  shot after2
  gt 0.02 "$(diff_share after after2 640 300 0 10)" && break
done
echo "view moved: $(diff_share level after 640 300 0 10) of the play area changed"
# The screen number in the display changed with it; the display's frame did not.
gt "$(diff_share level after 80 60 555 361)" 0.02 || fail "the screen number did not change"
gt 0.05 "$(diff_share level after 300 50 250 430)" || fail "the display frame changed"

# ESC: the run ends with status 0 (the frame loop looks at the held key).
xdotool keydown Escape
for _ in $(seq 200); do alive || break; sleep 0.05; done
xdotool keyup Escape
alive && fail "ESC did not end the run"
wait "$pid"
rc=$?
[ $rc -eq 0 ] || { cat "$work/err.txt"; fail "exit status $rc"; }

# The music: the capture is not silence. Allegro picks signed or unsigned
# samples, so silence is the value the capture holds most.
[ -s "$work/out.raw" ] || fail "nothing was written to the ALSA file device"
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
echo "captured $(stat -c %s "$work/out.raw") bytes, peak $peak, $loud loud samples"
[ "$peak" -gt 3000 ] && [ "$loud" -gt 10000 ] || fail "the capture is silence"
# While the level stood still the sound went on without a break, as music
# does (a chirp or a step is a short burst): nearly every stretch of 1024
# samples holds sound.
count=$(( (music_to - music_from) / 2 ))
[ "$count" -gt 20000 ] || fail "only $count samples captured in two seconds of the level"
read -r windows sounding < <(tail -c +$((music_from + 1)) "$work/out.raw" | head -c $((count * 2)) |
  od -An -tu2 -v -w2 | awk '
  { v[NR] = $1; n[$1]++ }
  END {
    for (k in n) if (n[k] > best) { best = n[k]; quiet = k }
    for (i = 1; i + 1024 <= NR; i += 1024) {
      w++; loud = 0
      for (j = i; j < i + 1024; j++) {
        d = (v[j] - quiet + 65536) % 65536; if (d > 32768) d = 65536 - d
        if (d > 500) loud++
      }
      if (loud > 20) s++
    }
    print w + 0, s + 0
  }')
echo "music: $sounding of $windows stretches sounding"
[ "$windows" -gt 0 ] && [ $((sounding * 10)) -ge $((windows * 9)) ] || fail "no music while the level stood"
echo "level e2e passed"
