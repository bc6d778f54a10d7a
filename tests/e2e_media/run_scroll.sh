#!/usr/bin/env bash
# The scroll picture as a player sees it: run the program under Xvfb, wait
# until the scroll has stopped, then take screenshots and read pixels from
# them until the window shows the final picture (X shows a frame a little
# after the program has drawn it).
set -uo pipefail
prog=$1
. "$(dirname "$0")/xvfb.sh"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"

start "$prog" scroll "$work" >"$work/out.txt" 2>"$work/err.txt"
wait_for 60 grep -q '^ready' "$work/out.txt" || { cat "$work/out.txt" "$work/err.txt"; fail "no ready line"; }
cat "$work/out.txt"
win=$(xrun xdotool search --sync --name 'media e2e' | head -1)
[ -n "$win" ] || fail "no window"

# pixel X Y: "R G B" of the screenshot.
pixel() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 |
    sed -E 's/.*#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2}).*/\1 \2 \3/' |
    while read -r r g b; do echo $((16#$r)) $((16#$g)) $((16#$b)); done
}
# expect X Y R G B WHAT: the pixel is that colour, give or take the 16-bit steps.
expect() {
  local got
  got=$(pixel "$1" "$2")
  read -r r g b <<<"$got"
  if [ $(( (r-$3)*(r-$3) > 100 || (g-$4)*(g-$4) > 100 || (b-$5)*(b-$5) > 100 )) -eq 1 ]; then
    report+="FAIL: $6: pixel $1,$2 is $got, expected $3 $4 $5"$'\n'
    errors=$((errors + 1))
  else
    report+="ok: $6"$'\n'
  fi
}
# check_picture: every check on a new screenshot; what each found in report,
# the number that failed in errors.
check_picture() {
  errors=0 report=
  if ! xrun xwd -silent -id "$win" -out "$work/shot.xwd" ||
    ! convert "xwd:$work/shot.xwd" "$work/shot.png"; then
    report="no screenshot could be taken"$'\n'
    errors=1
    return 1
  fi
  # The scroll stopped at back_x 320: screen x shows world x + 320, band (x + 320) / 64.
  expect 32 50 60 255 128 "band 5 at the left edge"
  expect 100 50 72 0 128 "band 6"
  expect 639 50 168 0 128 "band 14 at the right edge"
  expect 32 155 0 0 0 "the front plane's bar over the picture"
  expect 600 155 0 0 0 "the front plane tiled across the region"
  expect 400 100 255 255 0 "a process placed in scroll coordinates"
  expect 380 100 120 0 128 "beside it, band 10"
  expect 32 330 0 0 0 "nothing of the scroll below its region"
  # The text item, centred on (320, 400): some white inside its box, none outside.
  local white_in white_out
  white_in=$(convert "$work/shot.png" -crop 112x8+264+396 -depth 8 txt:- | grep -c '#FFFFFF')
  white_out=$(convert "$work/shot.png" -crop 640x30+0+420 -depth 8 txt:- | grep -c '#FFFFFF')
  if [ "$white_in" -gt 50 ]; then
    report+="ok: text item drawn ($white_in white pixels)"$'\n'
  else
    report+="FAIL: text item: $white_in white pixels"$'\n'
    errors=$((errors + 1))
  fi
  if [ "$white_out" -eq 0 ]; then
    report+="ok: no white below the text"$'\n'
  else
    report+="FAIL: white below the text ($white_out pixels)"$'\n'
    errors=$((errors + 1))
  fi
  [ $errors -eq 0 ]
}
wait_for 30 check_picture
printf '%s' "$report"
[ -f "$work/shot.png" ] && cp "$work/shot.png" ./media_e2e_scroll.png

# The mouse record follows the real pointer once per frame, and a pointer
# position written by the program moves the real pointer.
xrun xdotool mousemove --window "$win" 123 45
wait_for 30 grep -q '^mouse 123 45 0$' "$work/out.txt" || { cat "$work/out.txt"; fail "mouse record did not follow the pointer"; }
echo "ok: the mouse record follows the pointer"
xrun xdotool mousedown 1
wait_for 30 grep -q '^mouse 123 45 1$' "$work/out.txt" || { cat "$work/out.txt"; fail "left button not seen"; }
echo "ok: the left button is seen held"
wait_for 30 grep -q '^mouse 300 200 1$' "$work/out.txt" || { cat "$work/out.txt"; fail "the program's pointer move"; }
read -r wx wy < <(xrun xdotool getwindowgeometry --shell "$win" | awk -F= '$1=="X"{x=$2} $1=="Y"{y=$2} END{print x, y}')
pointer_at() {
  xrun xdotool getmouselocation --shell | awk -F= -v x="$1" -v y="$2" '$1=="X"{px=$2} $1=="Y"{py=$2} END{exit !(px==x && py==y)}'
}
# Allegro warps the X pointer on its own thread: poll for it.
wait_for 30 pointer_at $((wx + 300)) $((wy + 200)) || fail "the X pointer was not moved"
echo "ok: the X pointer was moved"
xrun xdotool mouseup 1
wait_for 30 grep -q '^mouse 300 200 0$' "$work/out.txt" || { cat "$work/out.txt"; fail "button release not seen"; }
echo "ok: the program moved the pointer and the record shows it"

# ESC held ends the run with status 0. No window manager here: focus the
# window, then hold the key until the program has gone.
xrun xdotool windowfocus "$win" 2>/dev/null
xrun xdotool keydown Escape
wait_for 30 gone "$pid"
gone=$?
xrun xdotool keyup Escape
[ $gone -eq 0 ] || fail "ESC did not end the program"
wait "$pid"
rc=$?
[ $rc -eq 0 ] || fail "exit status $rc"
[ $errors -eq 0 ] || fail "$errors checks of the picture failed on the last screenshot"
echo "scroll e2e passed"
