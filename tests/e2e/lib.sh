# Helpers for driving the real program in a real X server (no window manager).
# Sourced by the end-to-end scripts; expects ZANDOR, XCLOSE and ZANDOR_FORM
# (build/tests/e2e/zandor-form) to be set.

E2E_OUT=${E2E_OUT:-$(mktemp -d)}
# The window's numbers from its form: CLIENT_W, CLIENT_H, BTN_START, ...
eval "$("$ZANDOR_FORM")"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs a command until it succeeds, for at most SECONDS seconds; returns 1 if
# it never does. Waits are for a condition, so a fault fails with a message
# instead of running into the test's timeout.
wait_until() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Starts the program; sets APP_PID, WID, WX, WY and MENU_H (the menu bar's
# height: the window is the menu bar over a client area of 640 x 360).
start_app() {
  ZANDOR_TEST_REPORT=1 "$ZANDOR" 2>"$E2E_OUT/stderr.txt" &
  APP_PID=$!
  WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zandor \(ZD\) Neuron' | head -n 1) \
    || fail "the main window did not appear"
  read_geometry
}

# Sets WX, WY and MENU_H from the main window WID.
read_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  WX=$X; WY=$Y; MENU_H=$((HEIGHT - CLIENT_H))
  [ "$WIDTH" -eq "$CLIENT_W" ] || fail "window width $WIDTH, expected $CLIENT_W"
}

# Moves the pointer to a screen point and waits until it is there. xdotool's
# --sync waits for the pointer to leave where it was: forever when it already
# stands at the point.
move_to() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ] || xdotool mousemove --sync "$1" "$2"
}

# Clicks at a point of the main window's client area.
click_client() {
  move_to $((WX + $1)) $((WY + MENU_H + $2))
  xdotool click 1
}

# Clicks the middle of a control given by its client rectangle (left top width height).
click_control() { click_client $(($1 + $3 / 2)) $(($2 + $4 / 2)); }

screenshot() { import -window root "$E2E_OUT/$1.png"; }

# Counts the pixels that differ between two screenshots in a screen rectangle (WxH+X+Y).
pixels_changed() {
  convert "$E2E_OUT/$1.png" -crop "$3" +repage "$E2E_OUT/$1-crop.png"
  convert "$E2E_OUT/$2.png" -crop "$3" +repage "$E2E_OUT/$2-crop.png"
  local n
  n=$(compare -metric AE "$E2E_OUT/$1-crop.png" "$E2E_OUT/$2-crop.png" null: 2>&1 || true)
  echo "${n%%.*}"
}

# Counts the pixels of an exact colour (like 0000FF) in a client rectangle of a screenshot.
count_colour() {
  local shot=$1 hex=$2 x=$3 y=$4 w=$5 h=$6
  convert "$E2E_OUT/$shot.png" -crop "${w}x${h}+$((WX + x))+$((WY + MENU_H + y))" +repage \
    -fill black +opaque "#$hex" -fill white -opaque "#$hex" -format '%[fx:round(mean*w*h)]' info:
}

# Prints the client x of every column of a rectangle that holds the colour.
columns_with_colour() {
  local shot=$1 hex=$2 x=$3 y=$4 w=$5 h=$6
  convert "$E2E_OUT/$shot.png" -crop "${w}x${h}+$((WX + x))+$((WY + MENU_H + y))" +repage \
    -fill black +opaque "#$hex" -fill white -opaque "#$hex" -scale "${w}x1!" txt:- \
    | awk -v x0="$x" -F'[,: ]+' 'NR > 1 && $0 !~ /#000000/ { print x0 + $1 }'
}

# Starts the program and runs the simulation at the current slider's top, 70 pA.
start_running_at_70pA() {
  start_app
  run_at_70pA
}

# Sets the current slider to its top and clicks Start.
run_at_70pA() {
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  xdotool key End                  # the current slider has the focus
  click_control $BTN_START
}

# Opens Help, about; sets AID, the About box's window.
open_about() {
  # The menu bar reads File, Options, Help: find the third word by its dark columns.
  screenshot menu
  local help_x attempt
  help_x=$(convert "$E2E_OUT/menu.png" -crop "200x$((MENU_H))+$WX+$WY" +repage -threshold 50% -negate \
    -scale "200x1!" txt:- | awk -F'[,: ]+' 'NR > 1 && $0 !~ /#000000/ { print $1 }' \
    | awk 'NR == 1 || $1 > last + 6 { words++ } { last = $1; if (words == 3) { s += $1; n++ } } END { print int(s / n) }')
  # The menu bar shows that it took the press: the Help title changes its look.
  help_pressed() {
    screenshot menu-pressed
    [ "$(pixels_changed menu menu-pressed "40x$MENU_H+$((WX + help_x - 20))+$WY")" -gt 0 ]
  }
  # A slow machine may open the menu after the keys arrive: try a few times.
  AID=
  for attempt in 1 2 3; do
    move_to $((WX + help_x)) $((WY + MENU_H / 2))
    xdotool click 1
    wait_until 5 help_pressed || echo "attempt $attempt: the Help title did not change"
    xdotool key Down Return
    AID=$(timeout 5 xdotool search --sync --onlyvisible --name '^About box:' | head -n 1) && break
    xdotool key Escape Escape
  done
  [ -n "$AID" ] || fail "the About box did not appear"
}

close_window() { "$XCLOSE" "$1"; }

# Waits for the program to end and checks its exit code.
expect_exit_0() {
  local code=0
  timeout 10 tail --pid="$APP_PID" -f /dev/null || fail "the program did not end"
  wait "$APP_PID" || code=$?
  [ "$code" -eq 0 ] || fail "the program exited with $code"
}
