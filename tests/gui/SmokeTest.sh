#!/usr/bin/env bash
# End-to-end: starts the real program on a virtual X server with a photo, checks the information box's
# caption and answers it, checks that the photo's pixels sit 1:1 at the top left of the view; zooms to
# 200 % with Ctrl+wheel and checks the crisp enlarged pixels; runs erosion (Ctrl+E), fits both to the
# window (Ctrl+0) and checks that the image and the CLI's erosion picture both show whole. Then starts
# a genetic run far too long to end by itself, opens the File menu while it runs, cancels it with
# Escape and checks that it stopped as cancelled; and quits through File > Exit, which exits 0.
# Every step waits for what it needs (a window, its title, a process, what the screen shows) up to a
# deadline, never for a fixed time, so a busy machine only makes it slower.
# Usage: SmokeTest.sh CORVALA CORVALA-CLI IMAGE.bmp WORKDIR. Exits 77 (skipped) when the X tools are
# missing or the X server does not start, except under CI=true, where a skip is a failure.
set -euo pipefail

program=$1
cli=$2
image=$3
work=$4
# How long any one awaited thing may take; it usually takes well under a second.
deadline_s=${CORVALA_SMOKE_DEADLINE:-60}

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $1 (in CI an end-to-end test that cannot run is a failure)"
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}

for tool in Xvfb xdotool xprop xwininfo import convert compare identify; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup installs it)"
done

mkdir -p "$work"
rm -f "$work"/*.png "$work"/*.bmp

xvfb_pid=
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap cleanup EXIT

# The program's shown windows, one "id name" a line.
windows() {
  local id
  for id in $(xdotool search --onlyvisible --class '^Corvala$' 2>/dev/null); do
    echo "$id $(xdotool getwindowname "$id" 2>/dev/null || true)"
  done
}

# What was there when a step failed: whether the program runs, its windows, its output.
diagnose() {
  if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    echo "corvala is no longer running (exit status $status)"
  elif [ -n "$app_pid" ]; then
    echo "corvala is running; its shown windows:"
    windows | sed 's/^/  /'
  fi
  echo "its output:"
  sed 's/^/  /' "$work/corvala.log" 2>/dev/null || true
  import -window root "$work/failed.png" 2>/dev/null || true
  echo "screenshots: $work (the screen at the failure: failed.png)"
}

fail() {
  echo "FAIL: $1"
  diagnose
  exit 1
}

# Runs the command until it succeeds; fails with the message once the deadline has passed or the
# program has gone. A command may set $why to say what it saw last.
wait_until() {
  local what=$1
  shift
  local end=$((SECONDS + deadline_s))
  why=
  while ! "$@"; do
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      fail "$what: corvala exited${why:+ ($why)}"
    fi
    [ "$SECONDS" -lt "$end" ] || fail "$what after ${deadline_s} s${why:+: $why}"
    sleep 0.1
  done
}

# Xvfb picks a free display itself and writes its number: no race with other servers starting now.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local end=$((SECONDS + deadline_s))
  until xvfb_ready; do
    kill -0 "$xvfb_pid" 2>/dev/null || skip "Xvfb did not start: $(tr '\n' ' ' <"$work/xvfb.log")"
    [ "$SECONDS" -lt "$end" ] || skip "Xvfb did not answer within ${deadline_s} s"
    sleep 0.1
  done
  DISPLAY=":$(tr -dc '0-9' <"$work/display")"
  export DISPLAY
}
xvfb_ready() {
  kill -0 "$xvfb_pid" 2>/dev/null || return 2
  [ -s "$work/display" ] && DISPLAY=":$(tr -dc '0-9' <"$work/display")" xdotool getmouselocation >/dev/null 2>&1
}

export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config"
start_program() {
  "$program" --splash-ms 0 "$image" >"$work/corvala.log" 2>&1 &
  app_pid=$!
}

# On a machine where other X servers come and go, a display that answered may be gone when the
# program connects: then the server and the program start again, a few times, and only then fail.
start_xvfb
start_program
for attempt in 1 2 3; do
  started=$SECONDS
  until [ -n "$(xdotool search --onlyvisible --name '^Corvala-Information$' 2>/dev/null)" ] || ! kill -0 "$app_pid" 2>/dev/null ||
        [ $((SECONDS - started)) -ge "$deadline_s" ]; do
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && break
  grep -q 'could not connect to display' "$work/corvala.log" 2>/dev/null || break
  echo "the program could not connect to $DISPLAY (attempt $attempt); starting the X server again"
  wait "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  start_xvfb
  start_program
done

# The id of the shown window of the program whose name matches.
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1; }
found_window() { window=$(window_of "$1") && [ -n "$window" ]; }
no_window() { [ -z "$(window_of "$1")" ]; }
# An open menu is a shown window of the program that bypasses the window manager (Qt marks a menu's
# window type only the first time it opens). The mouse stays off the window, so it is no tooltip.
menu_open() {
  local id
  for id in $(xdotool search --onlyvisible --class '^Corvala$' 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}
no_menu_open() { ! menu_open; }

wait_until "no information box came up" found_window '^Corvala-Information$'
info=$window
# The caption a window manager shows is the one the program gives, with nothing appended.
caption=$(xprop -id "$info" _NET_WM_NAME)
if [ "$caption" != '_NET_WM_NAME(UTF8_STRING) = "Corvala-Information"' ]; then
  fail "the information box is captioned $caption"
fi
xdotool windowfocus --sync "$info" key Return
wait_until "the information box did not go on Return" no_window '^Corvala-Information$'
wait_until "no main window titled with the photo's name" found_window "^$(basename "$image") - Corvala\$"
frame=$window
# Away from the view, so that no pixel readout or tooltip is in the pictures.
xdotool mousemove 1270 1010

eval "$(xdotool getwindowgeometry --shell "$frame")"   # X, Y, WIDTH, HEIGHT of the frame
read -r img_w img_h < <(identify -format '%w %h\n' "$image")

shot() { import -window root "$work/$1.png"; }
# Pixels that differ between the same crop of two screenshots.
changed() {
  convert "$work/$1.png" -crop "$3" +repage "$work/$1-crop.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/$2-crop.png"
  local n
  n=$(compare -metric AE -fuzz 3% "$work/$1-crop.png" "$work/$2-crop.png" null: 2>&1 || true)
  n=${n%% *}
  echo "${n%.*}"
}

# Where the photo's top-left corner appears in the upper left part of the frame, and the whole photo
# 1:1 from there.
photo_shown() {
  shot screen
  convert "$image" -crop 32x32+0+0 +repage "$work/corner.png"
  convert "$work/screen.png" -crop 80x200+"$X"+"$Y" +repage "$work/area.png"
  local found at metric
  found=$(compare -metric AE -fuzz 3% -subimage-search "$work/area.png" "$work/corner.png" null: 2>&1 || true)
  at=${found##*@ }
  case "$at" in *,*) ;; *) why="the photo's corner is not in the view (only white?)"; return 1 ;; esac
  off_x=${at%,*}
  off_y=${at#*,}
  metric=${found%% *}
  if [ "${metric%.*}" -gt 20 ] || [ "$off_x" -gt 4 ]; then
    why="its corner is at $off_x,$off_y with $metric differing pixels"
    return 1
  fi
  shown_h=$(( img_h < HEIGHT - off_y - 40 ? img_h : HEIGHT - off_y - 40 ))
  convert "$image" -crop "${img_w}x${shown_h}+0+0" +repage "$work/expected.png"
  convert "$work/screen.png" -crop "${img_w}x${shown_h}+$((X + off_x))+$((Y + off_y))" +repage "$work/shown.png"
  local diff_px total
  diff_px=$(compare -metric AE -fuzz 3% "$work/expected.png" "$work/shown.png" null: 2>&1 || true)
  total=$(( img_w * shown_h ))
  why="at $off_x,$off_y in the frame, $diff_px of $total pixels differ"
  [ "${diff_px%.*}" -le $(( total / 100 )) ]
}
wait_until "the view does not show the photo 1:1 at its top left" photo_shown
echo "photo at $off_x,$off_y in the frame: $why"

# Ctrl+wheel twice over the photo's corner (150 %, then 200 %): the corner stays where it is and every
# image pixel is a crisp 2 x 2 square.
view_area="$((WIDTH - off_x - 4))x$((HEIGHT - off_y - 60))+$((X + off_x))+$((Y + off_y))"
view_changed_from() {
  shot zooming
  local px
  px=$(changed "$1" zooming "$view_area")
  why="$px pixels of the view changed"
  [ "${px:-0}" -gt 0 ] 2>/dev/null
}
zoomed_200() {
  shot zoomed
  zw=$(( 2 * img_w < WIDTH - off_x - 40 ? 2 * img_w : WIDTH - off_x - 40 ))
  zh=$(( 2 * img_h < HEIGHT - off_y - 80 ? 2 * img_h : HEIGHT - off_y - 80 ))
  convert "$image" -sample 200% -crop "${zw}x${zh}+0+0" +repage "$work/zoomed_expected.png"
  convert "$work/zoomed.png" -crop "${zw}x${zh}+$((X + off_x))+$((Y + off_y))" +repage "$work/zoomed_shown.png"
  local diff_px
  diff_px=$(compare -metric AE -fuzz 3% "$work/zoomed_expected.png" "$work/zoomed_shown.png" null: 2>&1 || true)
  why="$diff_px of $(( zw * zh )) pixels differ"
  [ "${diff_px%.*}" -le $(( zw * zh / 100 )) ]
}
xdotool windowfocus --sync "$frame"
xdotool mousemove $((X + off_x + 1)) $((Y + off_y + 1))
xdotool keydown ctrl click 4 keyup ctrl
wait_until "the first Ctrl+wheel did not zoom the view" view_changed_from screen
xdotool keydown ctrl click 4 keyup ctrl
xdotool mousemove 1270 1010
wait_until "the view at 200 % does not show the photo enlarged pixel by pixel" zoomed_200
echo "200 %: $why"

# Erosion, then Fit to Window: image and result whole, side by side or one above the other. Fitting is
# a mode that follows the result, so Ctrl+0 may come before the erosion has ended.
"$cli" run erosion "$image" "$work/eroded.bmp" >/dev/null
# Scaled back to the image's size, a pane and its picture agree closely (over 12 dB; the photo against
# the erosion picture gives about 5 dB), whatever the rounding of the zoom.
pane_shows() { # name x y expected
  convert "$work/fitted_view.png" -crop "${pw}x${ph}+$2+$3" +repage -resize "${img_w}x${img_h}!" "$work/fitted_$1.png"
  local psnr
  psnr=$(compare -metric PSNR "$4" "$work/fitted_$1.png" null: 2>&1 || true)
  panes="$panes; $1 ${pw}x${ph} at $2,$3, PSNR $psnr dB"
  case "$psnr" in inf*) return 0 ;; esac
  [ "${psnr%.*}" -ge 12 ] 2>/dev/null || { why="the fitted $1 pane does not show the $1$panes"; return 1; }
}
fitted_with_result() {
  shot fitted
  # The view without the scroll area's frame lines and the status bar: the panes are the only thing in
  # it that is not white.
  convert "$work/fitted.png" -crop "$view_area" +repage "$work/fitted_view.png"
  read -r bw bh bx by < <(convert "$work/fitted_view.png" -fuzz 2% -trim -format '%w %h %X %Y\n' info: | tr -d '+')
  panes="panes ${bw}x${bh} at $bx,$by"
  if [ "$bx" -gt 4 ] || [ "$by" -gt 4 ]; then why="$panes: the fitted picture does not start at the top left"; return 1; fi
  # A pane's size follows from the side that is not split (the crop may cut the other by a few pixels).
  if [ $(( bw * img_h )) -ge $(( bh * img_w * 3 / 2 )) ]; then
    ph=$bh; pw=$(( (bh * img_w + img_h / 2) / img_h )); rx=$(( bx + pw )); ry=$by
  else
    pw=$bw; ph=$(( (bw * img_h + img_w / 2) / img_w )); rx=$bx; ry=$(( by + ph ))
  fi
  if [ "$pw" -lt $(( img_w / 2 )) ]; then why="$panes: the fitted panes are only $pw pixels wide"; return 1; fi
  pane_shows image "$bx" "$by" "$image" && pane_shows result "$rx" "$ry" "$work/eroded.bmp"
}
xdotool windowfocus --sync "$frame"
xdotool key ctrl+e ctrl+0
wait_until "erosion and Fit to Window do not show image and result whole" fitted_with_result
echo "fitted $panes"
echo "photo shown: ok"

# --- A long command: the window answers while it runs, and Escape cancels it. ---
# The right half of the status bar: the progress bar and the Cancel button show there while a command
# runs, a finished command's label when it ends. The toolbar's command buttons are disabled meanwhile.
cancel_area="$((WIDTH / 2))x20+$((X + WIDTH / 2))+$((Y + HEIGHT - 24))"
toolbar_area="$((WIDTH / 3))x22+$X+$((Y + 26))"
menu_area="150x80+$X+$((Y + 30))"
same_twice() { # name: two screenshots in a row that agree, so nothing is still being drawn
  shot "$1-a"
  shot "$1"
  local px
  px=$(changed "$1-a" "$1" "${WIDTH}x${HEIGHT}+$X+$Y")
  why="$px pixels changed between two screenshots"
  [ "${px:-1}" -eq 0 ] 2>/dev/null
}
wait_until "the window does not settle after the erosion" same_twice before

xdotool windowfocus --sync "$frame"
xdotool key alt+g
wait_until "the Genetic Optimisation menu did not open" menu_open
xdotool key g
wait_until "no genetic settings dialog" found_window '^Genetic algorithm settings$'
dialog=$window
# 100000 generations of 200 edge maps: about half an hour on 15 cores, so it cannot end before the
# test has cancelled it.
xdotool windowfocus --sync "$dialog" key ctrl+a type 100000
xdotool key Tab ctrl+a
xdotool type 200
xdotool key Return
wait_until "the genetic settings dialog did not close on Return (a refusal?)" no_window '^Genetic algorithm settings$'
xdotool mousemove 1270 1010

started() {
  shot started
  local cancel_px toolbar_px
  cancel_px=$(changed before started "$cancel_area")
  toolbar_px=$(changed before started "$toolbar_area")
  why="$cancel_px pixels of the progress and Cancel area and $toolbar_px of the toolbar changed"
  [ "${cancel_px:-0}" -ge 50 ] 2>/dev/null && [ "${toolbar_px:-0}" -ge 20 ] 2>/dev/null
}
wait_until "no progress, Cancel button and disabled toolbar for the genetic run" started
echo "genetic run started: $why"
# Still running: the progress and Cancel area as it was at the start, but for the few pixels the bar
# has grown (a finished run's label in place of the bar and the button differs in thousands).
running() { # screenshot name
  shot "$1"
  local px
  px=$(changed started "$1" "$cancel_area")
  why="$px pixels of the progress and Cancel area differ from the start of the run"
  [ "${px:-1000}" -le 300 ] 2>/dev/null
}

xdotool windowfocus --sync "$frame"
xdotool key alt+f      # a menu while the command runs
wait_until "the File menu did not open while the genetic run went on" menu_open
menu_drawn() {
  shot menu
  local px
  px=$(changed before menu "$menu_area")
  why="$px pixels of the menu area changed"
  [ "${px:-0}" -ge 500 ] 2>/dev/null
}
wait_until "the File menu opened but was not drawn while the genetic run went on" menu_drawn
running menu-running || fail "the genetic run is not going on while the menu is open: $why"
echo "File menu open while the genetic run goes on: $why"

xdotool key Escape     # closes the menu
wait_until "the File menu did not close on Escape" no_menu_open
running still-running || fail "the genetic run ended by itself before it was cancelled: $why"
xdotool key Escape     # the menu bar, still holding the keys, hands it on: cancels the run
# Cancelled: the progress bar and the Cancel button go, the toolbar is enabled again, and the view and
# the result's label are as before the run (a finished run would show its own result).
cancelled() {
  shot after
  local cancel_px toolbar_px view_px
  cancel_px=$(changed before after "$cancel_area")
  toolbar_px=$(changed before after "$toolbar_area")
  view_px=$(changed before after "$view_area")
  why="$cancel_px pixels of the progress and Cancel area, $toolbar_px of the toolbar and $view_px of the view differ from before the run"
  [ "${cancel_px:-1}" -le 10 ] 2>/dev/null && [ "${toolbar_px:-1}" -le 10 ] 2>/dev/null &&
    [ "${view_px:-1}" -le 10 ] 2>/dev/null
}
wait_until "Escape did not cancel the genetic run" cancelled
echo "genetic run cancelled"

xdotool windowfocus --sync "$frame"
xdotool key alt+f
wait_until "the File menu did not open" menu_open
xdotool key x          # File > Exit
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
end=$((SECONDS + deadline_s))
until exited; do
  [ "$SECONDS" -lt "$end" ] || fail "File > Exit did not end the program within ${deadline_s} s"
  sleep 0.1
done
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "corvala exited with $status after File > Exit"
echo "PASS"
