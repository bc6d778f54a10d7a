# Sourced by the e2e scripts: a temporary folder, a free X display, a time
# bound for the whole script and a clean-up that ends what the script started,
# its programs before the X server.
#   E2E_BOUND    seconds the script may take in all, clean-up included (90);
#                keep it below the test's CTest TIMEOUT
#   E2E_SCREEN   the X screen (1024x768x24)
#   keep_dir     when set, the clean-up copies the screenshots there
bound=${E2E_BOUND:-90}
# Polls give up this much before the bound: room for one bounded X command
# and for ending the game and the server.
deadline=$((SECONDS + bound - 30))
work=$(mktemp -d)
programs=()
xvfb_pid=
keep_dir=${keep_dir:-}

# alive PID: the process runs (a child that ended but was not waited for yet
# still has an entry; it does not count).
alive() {
  local s
  { read -r s <"/proc/$1/stat"; } 2>/dev/null || return 1
  s=${s##*) }
  [ "${s%% *}" != Z ]
}

gone() { ! alive "$1"; }

# stop PID: SIGTERM, up to 5 seconds for it to go, then SIGKILL.
stop() {
  local p=$1 end=$((SECONDS + 5))
  if alive "$p"; then
    kill -TERM "$p" 2>/dev/null
    while alive "$p" && [ $SECONDS -lt $end ]; do sleep 0.05; done
    alive "$p" && kill -KILL "$p" 2>/dev/null
  fi
  wait "$p" 2>/dev/null
  return 0
}

cleanup() {
  local p
  # The programs first: they must not see their X server go under them.
  for p in "${programs[@]}"; do stop "$p"; done
  [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
  if [ -n "$keep_dir" ]; then mkdir -p "$keep_dir" && cp "$work"/*.png "$keep_dir"/ 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP  # the clean-up runs on these too

# fail MESSAGE: report and stop.
fail() { echo "FAIL: $*"; exit 1; }

# wait_for SECONDS COMMAND...: polls until COMMAND succeeds, for at most
# SECONDS and never past the script's bound.
wait_for() {
  local end=$((SECONDS + $1)); shift
  [ $end -le $deadline ] || end=$deadline
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

# xrun COMMAND...: an X client, which may not block beyond its own bound.
xrun() { timeout 15 "$@"; }

# start COMMAND...: runs COMMAND in the background as a program the clean-up
# ends; its PID in pid.
start() {
  "$@" &
  pid=$!
  programs+=("$pid")
}

# Larger than 640 x 480, or the engine turns a window request into full screen.
Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 30 test -s "$work/display" || { cat "$work/xvfb.log"; fail "Xvfb gave no display"; }
export DISPLAY=":$(cat "$work/display")"

# Allegro and ALSA read their configuration from HOME: give them ours.
export HOME="$work"

# Allegro unloads its driver modules at exit, so what they keep cannot be told
# from our own leaks; the unit tests check leaks, these check memory errors.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
