#!/usr/bin/env bash
# Soaks the real program, built with AddressSanitizer and UndefinedBehavior-
# Sanitizer (build-asan/), in random input under Xvfb for MINUTES: clicks,
# drags, wheel turns and keys on every control, Shift-drags of the range
# slider's thumbs, the About box opened from Help, about and closed, Start,
# Stop and Pause in any order. Every 20 s it checks that the chart still moves
# once running; at the end it closes the window and reads the exit report.
# Fails on a sanitizer report, a crash, a stall or an exit code other than 0.
# The seed decides every input; it is printed, kept in build-asan/soak/ and,
# given again, replays the same input: scripts/soak.sh MINUTES SEED.
# Not part of CI or ctest.
# usage: scripts/soak.sh MINUTES [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/soak.sh MINUTES [SEED]"
minutes=${1:-}
[[ "$minutes" =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
seed=${2:-$(((RANDOM << 15) | RANDOM))}
[[ "$seed" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }

if [ -z "${SOAK_INNER:-}" ]; then
  echo "soak: building build-asan/ (Zandor, zandor-form, xclose)"
  bash scripts/build.sh --sanitize Zandor zandor-form xclose >/dev/null
  out=$PWD/build-asan/soak/seed-$seed
  rm -rf "$out"
  mkdir -p "$out"
  echo "$seed" >build-asan/soak/last-seed
  echo "soak: $minutes min, seed $seed (replay: scripts/soak.sh $minutes $seed)"
  SOAK_INNER=1 E2E_OUT=$out timeout -k 10 $((minutes * 60 + 300)) \
    xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$minutes" "$seed" || true
  if [ "$(head -n 1 "$out/verdict" 2>/dev/null)" = pass ]; then
    tail -n +2 "$out/verdict"
    echo "soak: PASS, $minutes min, seed $seed"
    exit 0
  fi
  echo "soak: FAIL, seed $seed; replay: scripts/soak.sh $minutes $seed" >&2
  echo "soak: the program's stderr, the input and the screenshots are in $out" >&2
  exit 1
fi

# The helpers are built with the sanitizers too; only the program's reports
# count, leaks included.
export ASAN_OPTIONS=detect_leaks=0
XCLOSE=build-asan/tests/e2e/xclose ZANDOR_FORM=build-asan/tests/e2e/zandor-form
ZANDOR=$E2E_OUT/zandor
cat >"$ZANDOR" <<WRAPPER
#!/bin/sh
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \\
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp exec $PWD/build-asan/app/Zandor "\$@"
WRAPPER
chmod +x "$ZANDOR"
source tests/e2e/lib.sh
log=$E2E_OUT/actions.log

# The input's own generator (xorshift64), in this shell only: bash reseeds
# RANDOM in every subshell, which would make a seed replay nothing.
rng=$(((seed * 6364136223846793005 + 1442695040888963407) | 1))
# Sets R to a number in [LO, HI].
roll() {
  rng=$((rng ^ (rng << 13)))
  rng=$((rng ^ ((rng >> 7) & 0x01FFFFFFFFFFFFFF)))
  rng=$((rng ^ (rng << 17)))
  R=$(($1 + ((rng >> 1) & 0x3FFFFFFFFFFFFFFF) % ($2 - $1 + 1)))
}
# Sets C to one of the arguments.
choose() {
  roll 1 $#
  C=${!R}
}
# Sets PX, PY to a random screen point of a client rectangle (left top width height).
point_in() {
  roll 0 $(($3 - 1)); PX=$((WX + $1 + R))
  roll 0 $(($4 - 1)); PY=$((WY + MENU_H + $2 + R))
}
note() { echo "$(date +%T) $*" >>"$log"; }
sanitizer_report() { grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer' "$E2E_OUT/stderr.txt"; }
check_alive() {
  if sanitizer_report; then fail "a sanitizer report after: $(tail -n 1 "$log")"; fi
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after: $(tail -n 1 "$log")"
}
# Drags from a screen point through STEPS random moves (some leave the
# window; none leaves the 1920 x 1080 screen, where the pointer cannot go).
drag_from() {
  local x=$1 y=$2 steps=$3 i
  move_to "$x" "$y"
  xdotool mousedown 1
  for ((i = 0; i < steps; i++)); do
    roll -150 150; x=$((x + R))
    roll -40 40; y=$((y + R))
    x=$((x < 0 ? 0 : x > 1919 ? 1919 : x))
    y=$((y < 0 ? 0 : y > 1079 ? 1079 : y))
    move_to "$x" "$y"
  done
  xdotool mouseup 1
}
focus_main() { xdotool windowfocus --sync "$WID" 2>/dev/null || true; }
# Sets TX to the screen x of a stimulus window end's thumb, read from the
# markers on the chart; a random point of the ruler when they are not both
# to be seen.
thumb_x() {
  local m0 m1 x y w h marks r0 r1
  read -r m0 m1 <<<"$MARKER_X"
  read -r x y w h <<<"$DATA_AREA"
  read -r r0 r1 <<<"$RNG_THUMB_X"
  screenshot thumbs
  marks=($(columns_with_colour thumbs 008080 "$m0" "$y" $((m1 - m0 + 1)) "$h"))
  if [ "${#marks[@]}" -ne 2 ]; then
    roll "$r0" "$r1"
    TX=$((WX + R))
    return
  fi
  roll 0 1
  # marker column -> ms -> the thumb's x on the ruler (values 1 to 1000)
  TX=$((WX + r0 + ((marks[R] - m0) * 1000 / (m1 - m0) - 1) * (r1 - r0) / 999))
}

act_button() {
  choose START STOP RESUME
  note "click $C"
  case $C in
    START) click_control $BTN_START ;;
    STOP) click_control $BTN_STOP ;;
    RESUME) click_control $BTN_RESUME ;;
  esac
}
act_click() {
  choose "$CHART" "$CURRENT_SLIDER" "$RANGE_SLIDER" "$BTN_START" "$BTN_STOP" "$BTN_RESUME"
  point_in $C
  local rect=$C
  choose 1 1 1 3
  note "click $C at $PX $PY ($rect)"
  move_to "$PX" "$PY"
  xdotool click "$C"
}
act_wheel() {
  choose "$CURRENT_SLIDER" "$RANGE_SLIDER" "$CHART"
  point_in $C
  choose 4 5
  roll 1 6
  note "wheel $C x $R at $PX $PY"
  move_to "$PX" "$PY"
  xdotool click --repeat "$R" "$C"
}
act_drag_current() {
  point_in $CURRENT_SLIDER
  roll 1 5
  note "drag the current slider from $PX $PY, $R moves"
  drag_from "$PX" "$PY" "$R"
}
act_drag_thumb() {
  thumb_x
  choose plain shift
  local how=$C
  roll 1 5
  note "drag a thumb from $TX ($how), $R moves"
  [ "$how" = plain ] || xdotool keydown shift
  drag_from "$TX" $((WY + MENU_H + RNG_THUMB_Y)) "$R"
  [ "$how" = plain ] || xdotool keyup shift
}
act_keys() {
  local i keys=()
  roll 1 8
  for ((i = R; i > 0; i--)); do
    choose Left Right Up Down Home End Prior Next space Return Tab shift+Tab shift+Left shift+Right \
      ctrl+Left ctrl+Right shift+Up Escape
    keys+=("$C")
  done
  note "keys ${keys[*]}"
  focus_main
  xdotool key "${keys[@]}"
}
act_menu() {
  roll 0 200
  note "menu bar click at $R, Escape"
  move_to $((WX + R)) $((WY + MENU_H / 2))
  xdotool click 1 key Escape
}
about_hidden() { ! xdotool search --onlyvisible --name '^About box:' >/dev/null; }
act_about() {
  note "open the About box"
  open_about
  local keys=() i
  roll 0 4
  for ((i = R; i > 0; i--)); do
    choose Tab Down Next ctrl+a ctrl+c space
    keys+=("$C")
  done
  xdotool windowfocus --sync "$AID" 2>/dev/null || true
  [ "${#keys[@]}" -eq 0 ] || xdotool key "${keys[@]}"
  choose close-box keys
  if [ "$C" = close-box ]; then
    note "close the About box (close box) after keys ${keys[*]}"
    close_window "$AID"
  else
    note "close the About box (Tab to OK, Return) after keys ${keys[*]}"
    xdotool key Tab Return
    wait_until 2 about_hidden || close_window "$AID"
  fi
  wait_until 5 about_hidden || fail "the About box did not close"
}
# Stop then Start leaves it running whatever came before: Stop disables
# itself and enables Start, and only Start disables Start.
check_ticking() {
  note "check: Stop, Start, the chart moves"
  click_control $BTN_STOP
  click_control $BTN_START
  local x y w h
  read -r x y w h <<<"$DATA_AREA"
  screenshot tick
  tick_moves() { screenshot tick-next; [ "$(pixels_changed tick tick-next "${w}x$h+$((WX + x))+$((WY + MENU_H + y))")" -gt 0 ]; }
  wait_until 10 tick_moves || fail "the chart stood still for 10 s after Stop and Start (a stall)"
  checks=$((checks + 1))
}

start_app
actions=0 checks=0
end=$((SECONDS + minutes * 60))
next_check=$((SECONDS + 20))
while [ "$SECONDS" -lt "$end" ]; do
  roll 1 20
  case $R in
    1 | 2 | 3 | 4) act_button ;;
    5 | 6 | 7) act_click ;;
    8 | 9) act_wheel ;;
    10 | 11) act_drag_current ;;
    12 | 13 | 14) act_drag_thumb ;;
    15 | 16 | 17) act_keys ;;
    18) act_menu ;;
    19) act_about ;;
    20) roll 1 9; note "sleep 0.$R s"; sleep "0.$R" ;;
  esac
  actions=$((actions + 1))
  check_alive
  if [ "$SECONDS" -ge "$next_check" ]; then
    check_ticking
    next_check=$((SECONDS + 20))
  fi
done
check_ticking
note "close the window"
close_window "$WID"
code=0
timeout 60 tail --pid="$APP_PID" -f /dev/null || fail "the program did not end within 60 s of its window's close"
wait "$APP_PID" || code=$?
if sanitizer_report; then fail "a sanitizer report at the end (leaks are checked at exit)"; fi
[ "$code" -eq 0 ] || fail "the program exited with $code"
ticks=$(sed -n 's/^ticks: //p' "$E2E_OUT/stderr.txt")
[ "${ticks:-0}" -gt 0 ] || fail "the exit report counts no ticks"
{
  echo pass
  echo "soak: $actions random actions, $checks checks that the chart moves, $ticks ticks;" \
    "$(sed -n 's/^running seconds: //p' "$E2E_OUT/stderr.txt") s running"
} >"$E2E_OUT/verdict"
