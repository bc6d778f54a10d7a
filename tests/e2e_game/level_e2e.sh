#!/usr/bin/env bash
# The real game under Xvfb: past the title card the level and the display are
# on screen, holding RIGHT slides the view on by one screen, the music plays
# into an ALSA file device, and ESC ends the run with status 0. Every step
# polls for the picture or the state it checks, within the script's bound.
#   level_e2e.sh BUILD_DIR [SHOTS_DIR]   (BUILD_DIR holds game/fellwanders and DAT/)
set -uo pipefail
build=$(cd "$1" && pwd)
keep_dir=${2:-}
E2E_BOUND=${E2E_BOUND:-200}
. "$(dirname "$0")/../e2e_media/xvfb.sh"
cat >"$HOME/.asoundrc" <<EOT
pcm.!default { type file; slave.pcm "null"; file "$work/out.raw"; format "raw" }
EOT

cd "$build" || fail "no build folder"
start ./game/fellwanders >"$work/out.txt" 2>"$work/err.txt"
win=$(xrun xdotool search --sync --name "FELLWANDERS REMAKE" | head -1)
[ -n "$win" ] || fail "no game window"

# shot NAME: the window's picture as NAME.png.
shot() {
  rm -f "$work/$1.png"
  xrun xwd -silent -id "$win" | convert xwd:- "$work/$1.png" 2>/dev/null
}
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
playing() { alive "$pid" || fail "the game ended early (last seen: $seen): $(cat "$work/err.txt")"; }
seen="nothing yet"

# The start-up question: one line of text across the middle of a black
# window. Then answer V (a window).
question_seen() {
  playing
  seen="no screenshot"
  shot question || return 1
  seen="middle band mean $(mean question 640 16 0 232), the rest $(mean question 640 220 0 0)"
  gt "$(mean question 640 16 0 232)" 0.01 && gt 0.001 "$(mean question 640 220 0 0)"
}
wait_for 60 question_seen || fail "the start-up question never came on screen (last seen: $seen)"
xrun xdotool windowfocus --sync "$win" 2>/dev/null || true
xrun xdotool key --window "$win" v
xrun xdotool key v

# The level is on screen once the display below the play area shows its
# frame, the play area the level picture, the line between the two is black
# (the title pictures fill the whole window), and it stays: the display of
# two screenshots in a row matches (no fade).
have_previous=0
level_seen() {
  playing
  seen="no screenshot"
  shot level2 || { have_previous=0; return 1; }
  local display_sd play_mean line_mean
  display_sd=$(sd level2 640 150 0 325)
  play_mean=$(mean level2 640 300 0 10)
  line_mean=$(mean level2 640 1 0 320)
  seen="display sd $display_sd, play area mean $play_mean, line mean $line_mean"
  if ! gt "$display_sd" 0.05 || ! gt "$play_mean" 0.1 || ! gt 0.01 "$line_mean"; then
    have_previous=0
    return 1
  fi
  if [ $have_previous -eq 1 ]; then
    local share
    share=$(diff_share level level2 640 150 0 325)
    seen="$seen, display changed by $share since the shot before"
    gt 0.01 "$share" && return 0
  fi
  mv "$work/level2.png" "$work/level.png"
  have_previous=1
  return 1
}
wait_for 120 level_seen || fail "the level never came on screen (last seen: $seen)"
echo "level on screen: play area mean $(mean level 640 300 0 10), display sd $(sd level 640 150 0 325)"

# While the level stands still the sound goes on without a break, as music
# does (a chirp or a step is a short burst): nearly every stretch of 1024
# samples of the last 400 (about two seconds here) holds sound. Polled, as
# the song comes in softly a moment after the level.
size() { stat -c %s "$work/out.raw" 2>/dev/null || echo 0; }
music_from=$(size)
stretches=400
music_playing() {
  playing
  local now windows sounding
  now=$(size)
  seen="$(( (now - music_from) / 2048 )) stretches captured since the level came"
  [ $((now - music_from)) -ge $((stretches * 2048)) ] || return 1
  read -r windows sounding < <(tail -c +$((now - stretches * 2048 + 1)) "$work/out.raw" |
    head -c $((stretches * 2048)) | od -An -tu2 -v -w2 | awk '
    { v[NR] = $1; n[$1]++ }
    END {
      for (k in n) if (n[k] > best) { best = n[k]; quiet = k }
      for (i = 1; i + 1023 <= NR; i += 1024) {
        w++; loud = 0
        for (j = i; j < i + 1024; j++) {
          d = (v[j] - quiet + 65536) % 65536; if (d > 32768) d = 65536 - d
          if (d > 500) loud++
        }
        if (loud > 20) s++
      }
      print w + 0, s + 0
    }')
  seen="$sounding of the last $windows stretches sounding"
  [ "$windows" -eq $stretches ] && [ $((sounding * 10)) -ge $((windows * 9)) ]
}
wait_for 60 music_playing || fail "no music while the level stood (last seen: $seen)"
echo "music: $seen"

# Hold RIGHT: the player walks to the right edge and the view slides on.
xrun xdotool keydown Right
slid() {
  playing
  seen="no screenshot"
  shot walk || return 1
  local share
  share=$(diff_share level walk 640 300 0 10)
  seen="$share of the play area changed"
  gt "$share" 0.5
}
wait_for 60 slid || fail "the view did not slide on (last seen: $seen)"
xrun xdotool keyup Right
# The final picture: the play area stands still again (two screenshots in a
# row match), and the screen number in the display has changed with the
# view (the display shows it a few frames after the slide).
have_previous=0
slide_done() {
  playing
  seen="no screenshot"
  shot after2 || { have_previous=0; return 1; }
  local number
  number=$(diff_share level after2 80 60 555 361)
  seen="screen number changed by $number"
  if [ $have_previous -eq 1 ]; then
    local still
    still=$(diff_share after after2 640 300 0 10)
    seen="$seen, play area changed by $still since the shot before"
    gt 0.02 "$still" && gt "$number" 0.02 && return 0
  fi
  mv "$work/after2.png" "$work/after.png"
  have_previous=1
  return 1
}
wait_for 60 slide_done ||
  fail "the view did not come to rest on the next screen with its number (last seen: $seen)"
mv "$work/after2.png" "$work/after.png"
echo "view moved: $(diff_share level after 640 300 0 10) of the play area changed," \
  "screen number by $(diff_share level after 80 60 555 361)"
# The display's frame did not change.
frame=$(diff_share level after 300 50 250 430)
gt 0.05 "$frame" || fail "the display frame changed ($frame of it)"

# ESC: the run ends with status 0 (the frame loop looks at the held key).
xrun xdotool keydown Escape
wait_for 30 gone "$pid"
ended=$?
xrun xdotool keyup Escape
[ $ended -eq 0 ] || fail "ESC did not end the run"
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
echo "level e2e passed"
