#!/usr/bin/env bash
# Makes the help pages' pictures with the program itself: starts build/src/shell/Brix18 under
# Xvfb on a copy of the example project with a fresh HOME, opens each window with the keyboard
# and mouse (xdotool) and saves each window alone (ImageMagick's import) into docs/help/images/.
#
#   tools/helpshots/helpshots.sh [DISPLAY_NUMBER]     (default 81; needs xvfb, xdotool, imagemagick)
#
# A window the program does not have (yet) is reported and skipped; the pictures already in
# docs/help/images/ stay as they are.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
NUM=${1:-81}
BRIX=$ROOT/build/src/shell/Brix18
OUT=$ROOT/docs/help/images
[ -x "$BRIX" ] || { echo "build first: ./brix.sh test (no $BRIX)" >&2; exit 1; }
for tool in Xvfb xdotool import; do
  command -v $tool >/dev/null || { echo "$tool is missing (./brix.sh installs it)" >&2; exit 1; }
done

# The project's path shows in some windows: put it where a user's example project lies.
WORK=/tmp/brix-helpshots-$NUM
rm -rf "$WORK"
mkdir -p "$WORK/home/Documents/My Brix files" "$OUT"
cp -r "$ROOT/examples/Sampler" "$WORK/home/Documents/My Brix files/Example project"
PROJECT="$WORK/home/Documents/My Brix files/Example project/Sampler.brx"
export DISPLAY=:$NUM HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
export XDG_DATA_HOME=$WORK/home/.local/share XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# A fixed size, the same fonts everywhere, and no desktop to hand pages or files to.
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 QT_QPA_PLATFORMTHEME= BROWSER=true

Xvfb :$NUM -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
BRIXPID=
cleanup() {
  [ -n "$BRIXPID" ] && kill "$BRIXPID" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The newest visible window whose title matches, waiting up to 5 s; empty when none appears.
window() {
  local id
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}
settle() { sleep "${1:-0.8}"; }
keys() { xdotool key "$@"; settle 0.5; }
# shot NAME WINDOW [WxH+X+Y]: the window alone, as the user sees it, or the part of it given.
shot() {
  if [ -z "$2" ]; then echo "skipped $1: the window did not open"; return; fi
  settle
  import -window "$2" ${3:+-crop "$3"} +repage "$OUT/$1.png"
  echo "wrote docs/help/images/$1.png ($(identify -format '%wx%h' "$OUT/$1.png"))"
}
# Closes a dialog the way a user does, and gives the main window the keyboard again.
dismiss() { [ -n "$1" ] && { xdotool windowfocus --sync "$1" 2>/dev/null || true; keys Escape; }; focus_main; }
focus_main() { xdotool windowfocus --sync "$MAIN"; settle 0.3; }

(cd "$(dirname "$PROJECT")" && exec "$BRIX" "$PROJECT" >"$WORK/brix.log" 2>&1) &
BRIXPID=$!
MAIN=$(window '^Brix - Sampler')
[ -n "$MAIN" ] || { echo "Brix18 did not open its window" >&2; cat "$WORK/brix.log" >&2; exit 1; }
settle 4 # the start screen goes after about three seconds
xdotool windowmove --sync "$MAIN" 0 0 windowsize --sync "$MAIN" 1180 760
focus_main

# The navigator. Tree order under the project: "Attachments", "Notes", "Sheets". The tree builds
# its branches as they open, so each key waits for the one before.
xdotool mousemove --window "$MAIN" 80 98 click 1
settle 0.5
keys Right; keys Down; keys Right; keys Down
# "Read me" is a text file: its preview shows its text. Only the upper part holds anything.
xdotool mousemove --window "$MAIN" 303 157 click 1
shot attachment "$MAIN" 1180x300+0+0
xdotool mousemove --window "$MAIN" 110 134 click 1 # the keyboard back to the tree, on "Read me"
settle 0.5
keys Down; keys Down; keys Down; keys Down; keys Right; keys Down
shot navigator "$MAIN"

# A sheet window beside the navigator: Enter opens the selected sheet and fits the windows
# (navigator left, sheet right, at the sheet's own zoom of 80 %).
keys Return
settle 1.5
shot mainwindow "$MAIN"

# The note window, by a double click on a note. With the main window at 0,0 and 1180 x 760 the
# sheet's top-left corner lies at 253,83 and one sheet unit is 0.8 pixels.
sheet_point() { echo $(( 253 + $1 * 8 / 10 )) $(( 83 + $2 * 8 / 10 )); }
double_click() { xdotool mousemove $1 $2 click --repeat 2 --delay 60 1; settle 1; }
double_click $(sheet_point 370 60) # "Notes hold formatted text" at 290,20
NOTE=$(window '^Note$')
if [ -n "$NOTE" ]; then
  xdotool windowsize --sync "$NOTE" 760 560
  shot note_memo "$NOTE"
  focus_main
  double_click $(sheet_point 650 80) # "A note with a picture" at 560,20
  xdotool windowfocus --sync "$NOTE"
  keys alt+p
  shot note_properties "$NOTE"
  # Its tab by a click: Alt+S is also the Properties page's "Stretch Image".
  xdotool mousemove --window "$NOTE" 182 42 click 1
  settle 0.5
  shot note_sheets "$NOTE"
  keys alt+m
  xdotool windowunmap --sync "$NOTE" # the sheet window keeps it for the next double click
else
  echo "skipped the note window: it did not open"
fi
focus_main

# The link dialog, by a double click on the link "leads to" from "Welcome to Brix" down to
# "Attachments".
double_click $(sheet_point 254 178)
LINK=$(window 'Relation')
shot editlink "$LINK"
dismiss "$LINK"

# The sheet's menu, with that link highlighted so that "Curved Line" shows too. A menu is a
# window of its own without a title: it is taken from the screen around the pointer.
read -r LX LY <<<"$(sheet_point 254 178)"
xdotool mousemove "$LX" "$LY" click 1
settle 0.5
read -r MX MY <<<"$(sheet_point 690 480)"
xdotool mousemove "$MX" "$MY" click 3
settle 0.8
import -window root -crop 168x120+$(( MX - 4 ))+$(( MY - 4 )) +repage "$OUT/sheetmenu.png"
echo "wrote docs/help/images/sheetmenu.png"
keys Escape

# choose_path WINDOW PATH: answers a file or folder window by typing the path whole, as a user may;
# fails (for the caller's else) when the window did not open.
choose_path() {
  [ -n "$1" ] || return 1
  xdotool windowfocus --sync "$1"
  keys ctrl+a
  xdotool type --delay 20 "$2"
  keys Return
  settle 1
}

# "Export Sheet...", the menu's last item, for a PNG picture: the save window takes a path typed
# whole, then the window "Export Sheet" asks what to draw; Escape leaves it without writing.
xdotool mousemove "$MX" "$MY" click 3
settle 0.8
keys Up; keys Return
SAVE=$(window '^Export Sheet$')
choose_path "$SAVE" "$WORK/Welcome to Brix.png" || true
EXPORT=$(window '^Export Sheet$')
[ "$EXPORT" = "$SAVE" ] && EXPORT=
shot exportsheet "$EXPORT"
dismiss "$EXPORT"

# "Import Canvas..." (the File menu's ninth item) on a board made in another program: it becomes a
# new sheet, opened beside the navigator.
cp "$ROOT/tools/helpshots/Garden plan.canvas" "$ROOT/examples/Sampler/sunrise.png" "$WORK/"
keys alt+f
for _ in $(seq 8); do keys Down; done
keys Return
if choose_path "$(window '^Import Canvas$')" "$WORK/Garden plan.canvas"; then
  settle 0.5
  shot canvas "$MAIN" 1180x350+0+0 # the sheet holds only the upper part
else
  echo "skipped canvas: the window Import Canvas did not open"
fi
focus_main

# The main window's own windows, opened by their keys; each shot waits for the title given.
# dialog_shot NAME TITLE KEY...
dialog_shot() {
  local name=$1 title=$2 key id
  shift 2
  for key in "$@"; do keys "$key"; done
  id=$(window "$title")
  shot "$name" "$id"
  dismiss "$id"
}
dialog_shot autosave '^AutoSave$' alt+f u
dialog_shot relationtypes 'Relation Type Maintenance' ctrl+r
dialog_shot about '^About Brix$' alt+h a

# The overlap window compares the sheet selected in the navigator ("Welcome to Brix") with the
# one chosen in its own list; the list of shared notes is filled when a key moves in that list.
keys ctrl+o
OVL=$(window '^Overlap$')
if [ -n "$OVL" ]; then
  xdotool windowsize --sync "$OVL" 420 240
  xdotool windowfocus --sync "$OVL"
  xdotool mousemove --window "$OVL" 40 28 click 1
  settle 0.3
  keys Down
fi
shot overlap "$OVL"
dismiss "$OVL"

# The search window: a global search for "idea" with its result tree.
keys ctrl+g
SEARCH=$(window '^Search')
if [ -n "$SEARCH" ]; then
  xdotool type --delay 60 idea
  keys Return
  settle 1
fi
shot search "$SEARCH" 181x490+0+0 # the tree holds only its upper part

# Its "Export results" (Alt+X) opens the window "Export data"; the folder is chosen with "Path :"
# as a user does, by typing it into the folder window, and the file name typed after Alt+F.
EXPDATA=
if [ -n "$SEARCH" ]; then
  xdotool windowfocus --sync "$SEARCH"
  keys alt+x
  EXPDATA=$(window '^Export data$')
fi
if [ -n "$EXPDATA" ]; then
  xdotool windowfocus --sync "$EXPDATA"
  keys alt+p
  choose_path "$(window '^Select a folder$')" "$HOME/Documents/My Brix files" || true
  xdotool windowfocus --sync "$EXPDATA"
  keys alt+f
  xdotool type --delay 40 "Ideas"
fi
shot exportdata "$EXPDATA"
dismiss "$SEARCH"
