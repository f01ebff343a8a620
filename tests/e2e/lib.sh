# Helpers for driving the real program in a real X server (no window manager).
# Sourced by the end-to-end scripts; expects ZANDOR and XCLOSE to be set.

E2E_OUT=${E2E_OUT:-$(mktemp -d)}
CLIENT_W=640
CLIENT_H=360

fail() { echo "FAIL: $*" >&2; exit 1; }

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

# Clicks at a point of the main window's client area.
click_client() {
  xdotool mousemove --sync $((WX + $1)) $((WY + MENU_H + $2)) click 1
}

# Clicks the middle of a control given by its client rectangle (left top width height).
click_control() { click_client $(($1 + $3 / 2)) $(($2 + $4 / 2)); }

screenshot() { import -window root "$E2E_OUT/$1.png"; }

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
  click_control 514 299 56 25      # Start
}

close_window() { "$XCLOSE" "$1"; }

# Waits for the program to end and checks its exit code.
expect_exit_0() {
  local code=0
  timeout 10 tail --pid="$APP_PID" -f /dev/null || fail "the program did not end"
  wait "$APP_PID" || code=$?
  [ "$code" -eq 0 ] || fail "the program exited with $code"
}
