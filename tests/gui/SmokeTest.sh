#!/usr/bin/env bash
# End-to-end: starts the real program on a virtual X server with a photo, answers the information box,
# takes a screenshot and checks that the photo's pixels sit at the top left of the view; then zooms to
# 200 % with Ctrl+wheel and checks the crisp enlarged pixels; then runs erosion (Ctrl+E), fits both to the window
# (Ctrl+0) and checks that the image and the CLI's erosion picture both show whole. Then, on a
# 4000 x 3000 picture, starts watershed, opens a menu while it runs, waits for its end and quits
# through File > Exit.
# Usage: SmokeTest.sh CORVALA CORVALA-CLI IMAGE.bmp WORKDIR. Exits 77 (skipped) when the X tools are missing.
set -euo pipefail

program=$1
cli=$2
image=$3
work=$4
for tool in Xvfb xdotool xprop import convert compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

mkdir -p "$work"
rm -f "$work"/*.png

xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number: no race with other servers starting now.
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=$(tr -dc '0-9' <"$work/display" || true)
[ -n "$display" ] || { echo "SKIP: Xvfb did not start"; exit 77; }
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || { echo "SKIP: Xvfb did not start"; exit 77; }

export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config"
"$program" --splash-ms 0 "$image" >"$work/corvala.log" 2>&1 &
app_pid=$!

# Waits for a shown window whose name matches and prints its id (focusing one not yet mapped fails).
wait_window() {
  for _ in $(seq 100); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$app_pid" 2>/dev/null || { echo "corvala exited early:" >&2; cat "$work/corvala.log" >&2; return 1; }
    sleep 0.1
  done
  echo "no window named '$1'" >&2
  return 1
}

info=$(wait_window '^Corvala-Information$')
# The caption a window manager shows is the one the program gives, with nothing appended.
caption=$(xprop -id "$info" _NET_WM_NAME)
if [ "$caption" != '_NET_WM_NAME(UTF8_STRING) = "Corvala-Information"' ]; then
  echo "FAIL: the information box is captioned $caption"
  exit 1
fi
xdotool windowfocus --sync "$info" key Return
for _ in $(seq 50); do xdotool search --name '^Corvala-Information$' >/dev/null 2>&1 || break; sleep 0.1; done
frame=$(wait_window ' - Corvala$')
sleep 0.5
xdotool mousemove 1270 1010
sleep 0.3
import -window root "$work/screen.png"

eval "$(xdotool getwindowgeometry --shell "$frame")"   # X, Y, WIDTH, HEIGHT of the frame
read -r img_w img_h < <(identify -format '%w %h\n' "$image")

# Where does the photo's top-left corner appear in the upper left part of the frame?
convert "$image" -crop 32x32+0+0 +repage "$work/corner.png"
convert "$work/screen.png" -crop 80x200+"$X"+"$Y" +repage "$work/area.png"
found=$(compare -metric AE -fuzz 3% -subimage-search "$work/area.png" "$work/corner.png" null: 2>&1 || true)
echo "corner search: $found"
at=${found##*@ }
case "$at" in *,*) ;; *) echo "FAIL: the photo's corner is not in the view (only white?)"; exit 1 ;; esac
off_x=${at%,*}
off_y=${at#*,}
metric=${found%% *}
if [ "${metric%.*}" -gt 20 ] || [ "$off_x" -gt 4 ]; then
  echo "FAIL: corner found at $off_x,$off_y with $metric differing pixels"
  exit 1
fi

# The whole photo, 1:1, from there.
shown_h=$(( img_h < HEIGHT - off_y - 40 ? img_h : HEIGHT - off_y - 40 ))
convert "$image" -crop "${img_w}x${shown_h}+0+0" +repage "$work/expected.png"
convert "$work/screen.png" -crop "${img_w}x${shown_h}+$((X + off_x))+$((Y + off_y))" +repage "$work/shown.png"
diff_px=$(compare -metric AE -fuzz 3% "$work/expected.png" "$work/shown.png" null: 2>&1 || true)
total=$(( img_w * shown_h ))
echo "photo at $off_x,$off_y in the frame; $diff_px of $total pixels differ"
if [ "${diff_px%.*}" -gt $(( total / 100 )) ]; then
  echo "FAIL: the view does not show the photo 1:1 at its top left"
  exit 1
fi

# Ctrl+wheel twice over the photo's corner (150 %, then 200 %): the corner stays where it is and every
# image pixel is a crisp 2 x 2 square.
xdotool windowfocus --sync "$frame"
xdotool mousemove $((X + off_x + 1)) $((Y + off_y + 1))
for _ in 1 2; do xdotool keydown ctrl click 4 keyup ctrl; sleep 0.3; done
xdotool mousemove 1270 1010
sleep 0.5
import -window root "$work/zoomed.png"
zw=$(( 2 * img_w < WIDTH - off_x - 40 ? 2 * img_w : WIDTH - off_x - 40 ))
zh=$(( 2 * img_h < HEIGHT - off_y - 80 ? 2 * img_h : HEIGHT - off_y - 80 ))
convert "$image" -sample 200% -crop "${zw}x${zh}+0+0" +repage "$work/zoomed_expected.png"
convert "$work/zoomed.png" -crop "${zw}x${zh}+$((X + off_x))+$((Y + off_y))" +repage "$work/zoomed_shown.png"
diff_px=$(compare -metric AE -fuzz 3% "$work/zoomed_expected.png" "$work/zoomed_shown.png" null: 2>&1 || true)
echo "200 %: $diff_px of $(( zw * zh )) pixels differ"
if [ "${diff_px%.*}" -gt $(( zw * zh / 100 )) ]; then
  echo "FAIL: the view at 200 % does not show the photo enlarged pixel by pixel"
  exit 1
fi

# Erosion, then Fit to Window: image and result whole, side by side or one above the other.
"$cli" run erosion "$image" "$work/eroded.bmp" >/dev/null
xdotool key --window "$frame" ctrl+e
sleep 1.5
xdotool key --window "$frame" ctrl+0
sleep 0.8
xdotool mousemove 1270 1010
sleep 0.3
import -window root "$work/fitted.png"
# The view without the scroll area's frame lines and the status bar: the panes are the only thing in it
# that is not white.
convert "$work/fitted.png" -crop "$((WIDTH - off_x - 4))x$((HEIGHT - off_y - 60))+$((X + off_x))+$((Y + off_y))" +repage \
  "$work/fitted_view.png"
read -r bw bh bx by < <(convert "$work/fitted_view.png" -fuzz 2% -trim -format '%w %h %X %Y\n' info: | tr -d '+')
echo "fitted panes: ${bw}x${bh} at $bx,$by"
if [ "$bx" -gt 4 ] || [ "$by" -gt 4 ]; then
  echo "FAIL: the fitted picture does not start at the top left"
  exit 1
fi
# A pane's size follows from the side that is not split (the crop may cut the other by a few pixels).
if [ $(( bw * img_h )) -ge $(( bh * img_w * 3 / 2 )) ]; then
  ph=$bh; pw=$(( (bh * img_w + img_h / 2) / img_h )); rx=$(( bx + pw )); ry=$by
else
  pw=$bw; ph=$(( (bw * img_h + img_w / 2) / img_w )); rx=$bx; ry=$(( by + ph ))
fi
if [ "$pw" -lt $(( img_w / 2 )) ]; then
  echo "FAIL: the fitted panes are only $pw pixels wide"
  exit 1
fi
check_pane() { # name x y expected
  # Scaled back to the image's size, a pane and its picture agree closely (over 12 dB; the photo
  # against the erosion picture gives about 5 dB), whatever the rounding of the zoom.
  convert "$work/fitted_view.png" -crop "${pw}x${ph}+$2+$3" +repage -resize "${img_w}x${img_h}!" "$work/fitted_$1.png"
  local psnr
  psnr=$(compare -metric PSNR "$4" "$work/fitted_$1.png" null: 2>&1 || true)
  echo "fitted $1: ${pw}x${ph} at $2,$3, PSNR $psnr dB"
  case "$psnr" in inf*) return 0 ;; esac
  if [ "${psnr%.*}" -lt 12 ]; then
    echo "FAIL: the fitted $1 pane does not show the $1"
    exit 1
  fi
}
check_pane image "$bx" "$by" "$image"
check_pane result "$rx" "$ry" "$work/eroded.bmp"

echo "photo shown: ok"

# --- A long command: the window answers while it runs. ---
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=
convert "$image" -resize '4000x3000!' -type TrueColor "BMP3:$work/large.bmp"
"$program" --splash-ms 0 "$work/large.bmp" >"$work/corvala-large.log" 2>&1 &
app_pid=$!
info=$(wait_window '^Corvala-Information$')
xdotool windowfocus --sync "$info" key Return
for _ in $(seq 50); do xdotool search --name '^Corvala-Information$' >/dev/null 2>&1 || break; sleep 0.1; done
frame=$(wait_window '^large.bmp - Corvala$')
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$frame")"
# Pixels changed between two crops of two screenshots.
changed() {
  convert "$work/$1.png" -crop "$3" +repage "$work/$1-crop.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/$2-crop.png"
  local n
  n=$(compare -metric AE -fuzz 3% "$work/$1-crop.png" "$work/$2-crop.png" null: 2>&1 || true)
  echo "${n%% *}"
}
menu_area="150x80+$X+$((Y + 30))"
# The right half of the status bar: the Cancel button shows there while a command runs.
cancel_area="$((WIDTH / 2))x20+$((X + WIDTH / 2))+$((Y + HEIGHT - 24))"
import -window root "$work/idle.png"

xdotool windowfocus --sync "$frame"
xdotool key alt+s
sleep 0.3
xdotool key w          # Segmentation > Watershed
sleep 0.1
xdotool key alt+f      # a menu while the command runs
sleep 0.3
import -window root "$work/menu.png"
menu_px=$(changed idle menu "$menu_area")
cancel_px=$(changed idle menu "$cancel_area")
echo "while watershed runs: $menu_px pixels of the menu area and $cancel_px of the Cancel area changed"
[ "${cancel_px:-0}" -ge 50 ] 2>/dev/null || { echo "FAIL: no Cancel button while watershed runs (ended already?)"; exit 1; }
[ "${menu_px:-0}" -ge 500 ] 2>/dev/null || { echo "FAIL: the File menu did not open while watershed ran"; exit 1; }
xdotool key Escape
sleep 0.1
xdotool key Escape     # leaves the menu bar
# The command ends on its own: the Cancel button goes (the result's label takes the place) and the
# program is still there.
ended=
for _ in $(seq 300); do
  import -window root "$work/after.png"
  px=$(changed menu after "$cancel_area")
  if [ "${px:-0}" -ge 50 ] 2>/dev/null; then ended=1; break; fi
  sleep 0.1
done
[ -n "$ended" ] || { echo "FAIL: the command did not end"; exit 1; }
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: corvala exited during the run"; cat "$work/corvala-large.log"; exit 1; }

xdotool windowfocus --sync "$frame"
xdotool key alt+f
sleep 0.3
xdotool key x          # File > Exit
status=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "FAIL: File > Exit did not end the program"; exit 1; fi
wait "$app_pid" || status=$?
app_pid=
if [ "$status" -ne 0 ]; then echo "FAIL: corvala exited with $status"; cat "$work/corvala-large.log"; exit 1; fi
echo "PASS"
