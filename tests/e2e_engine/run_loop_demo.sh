#!/usr/bin/env bash
# run_loop_demo.sh CASE DEMO SEND_CLOSE OUTDIR
# Starts Xvfb on a free display, runs the demo program in it, waits for its
# window and for the sprite on a screenshot, then ends the run:
#   esc    holds ESC down;
#   close  presses the close button twice: the demo's quit confirmation
#          refuses the first press, so the program must still be running
#          after it, and accepts the second;
#   message  the demo asks to end with the message "abc" and status 3: the
#          message is shown centred (from (308, 232), 8 x 8 glyphs).
# Checks the screenshot and the exit status 0. Ends what it started, within
# its own time bound (tests/e2e_media/xvfb.sh).
set -uo pipefail
case_name=$1 demo=$2 send_close=$3 out=$4
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.xwd "$out"/demo.log
. "$(dirname "$0")/../e2e_media/xvfb.sh"
fail() { echo "FAIL: $*"; echo "--- demo output:"; cat "$out/demo.log" 2>/dev/null; exit 1; }
echo "display $DISPLAY"

# No sound card here: keep Allegro's sound quiet and quick.
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"

start "$demo" "$case_name" >"$out/demo.log" 2>&1
demo_pid=$pid

wid=$(xrun xdotool search --sync --name "loop demo" | head -n1)
[ -n "$wid" ] || fail "no window"
echo "window $wid"

# pixel X Y: the colour of one pixel of the last screenshot as "r,g,b".
pixel() {
  convert "$out/shot.png" -format "%[fx:int(255*u.p{$1,$2}.r)],%[fx:int(255*u.p{$1,$2}.g)],%[fx:int(255*u.p{$1,$2}.b)]" info:
}
shoot() {
  rm -f "$out/shot.png"
  xrun xwd -silent -id "$wid" >"$out/shot.xwd" 2>/dev/null && convert "$out/shot.xwd" "$out/shot.png" 2>/dev/null
}

# Poll until the sprite is on the screen.
sprite_shown() { shoot && [ "$(pixel 300 240)" = "255,255,0" ]; }
wait_for 60 sprite_shown ||
  fail "sprite never appeared (pixel 300,240 is $(pixel 300 240 2>/dev/null || echo 'not taken'))"
cp "$out/shot.png" "$out/sprite.png"

# Where the sprite is, and nothing around it: 64 x 48 centred on (320, 240)
# covers 288..351 x 216..263.
check() {  # check X Y EXPECTED
  local got; got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "pixel $1,$2 is $got, expected $3"
}
check 288 216 255,255,0
check 319 263 255,255,0
check 320 216 0,255,255
check 351 263 0,255,255
check 287 240 0,0,0
check 352 240 0,0,0
check 320 215 0,0,0
check 320 264 0,0,0
check 10 10 0,0,0
check 639 479 0,0,0
geometry=$(identify -format "%wx%h" "$out/shot.png")
[ "$geometry" = "640x480" ] || fail "window is $geometry, expected 640x480"

# wait_exit SECONDS: waits for the demo to end; sets rc.
wait_exit() {
  wait_for "$1" gone "$demo_pid" || return 1
  wait "$demo_pid"
  rc=$?
}

case $case_name in
  esc)
    xrun xdotool mousemove --window "$wid" 10 10
    xrun xdotool windowfocus --sync "$wid" 2>/dev/null
    # Held, not tapped: the loop looks at the key state at the top of a frame.
    xrun xdotool keydown Escape
    wait_exit 30 || { xrun xdotool keyup Escape; fail "ESC did not end the run"; }
    xrun xdotool keyup Escape
    ;;
  close)
    xrun "$send_close" "$wid" || fail "could not send the close request"
    wait_for 30 grep -q "confirm 1" "$out/demo.log" || fail "the close button never reached the loop"
    # Refused: the run goes on and keeps drawing.
    shoot || fail "no screenshot after the refused close"
    alive "$demo_pid" || fail "the program ended although the quit was refused"
    check 300 240 255,255,0
    xrun "$send_close" "$wid" || fail "could not send the second close request"
    wait_exit 30 || fail "the accepted close did not end the run"
    grep -q "confirm 2" "$out/demo.log" || fail "second close not confirmed"
    ;;
  message)
    # Sprite gone and something left on a black screen (an all-black
    # picture trims to a single pixel).
    message_shown() {
      seen="no screenshot"
      shoot || return 1
      seen="pixel 300,240 $(pixel 300 240)"
      [ "$(pixel 300 240)" = "0,0,0" ] || return 1
      w=$(convert "$out/shot.png" -trim -format '%w' info: 2>/dev/null)
      seen="$seen, lit part ${w:-?} wide"
      [ -n "$w" ] && [ "$w" -gt 1 ] && [ "$w" -lt 640 ]
    }
    wait_for 30 message_shown || fail "the exit message never appeared (last seen: $seen)"
    cp "$out/shot.png" "$out/message.png"
    # The text lies inside the 24 x 8 box of three glyphs from (308, 232).
    box=$(convert "$out/shot.png" -trim -format '%w %h %X %Y' info:)
    read -r bw bh bx by <<<"$box"
    bx=${bx#+} by=${by#+}
    { [ "$bx" -ge 308 ] && [ "$by" -ge 232 ] && [ $((bx + bw)) -le 332 ] &&
      [ $((by + bh)) -le 240 ]; } || fail "message drawn at $box, not inside 308..331 x 232..239"
    wait_exit 30 || fail "the run did not end after its message"
    [ "$rc" -eq 3 ] || fail "exit status $rc, expected 3"
    rc=0
    ;;
esac

[ "$rc" -eq 0 ] || fail "exit status $rc"
grep -q "mode 8 depth 16 kind 2" "$out/demo.log" || fail "not mode 8 in a 16-bit window"
echo "PASS: $case_name"
