#!/usr/bin/env bash
# Takes the user guide's screenshots (docs/anleitung/*.png) from the real
# programs: builds Trelvo, Trelvi and tvxsim, starts three simulated throttles
# in a temporary folder, runs Trelvo under Xvfb with openbox as window manager
# and drives its windows with xdotool. Run it again whenever a window changes:
#
#     scripts/screenshots.sh [BUILD_DIR]
#
# TRELVO_NO_BUILD=1 takes the programs already built in BUILD_DIR as they are;
# TRELVO_XVFB_DISPLAY=N makes Xvfb take the first free display from N on.
#
# Needs xvfb, xauth, openbox, xdotool, x11-utils and imagemagick. Everything it
# starts is stopped again; the temporary folder is removed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${1:-}" != --inner ]; then
  build="$(realpath -m "${1:-$root/build}")"
  missing=()
  for tool in xvfb-run xauth openbox xdotool xwininfo xprop /usr/bin/import /usr/bin/convert; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing: ${missing[*]}" >&2
    echo "Install: sudo apt-get install xvfb xauth openbox xdotool x11-utils imagemagick" >&2
    exit 1
  fi
  if [ "${TRELVO_NO_BUILD:-}" != 1 ]; then
    TRELVO_TARGETS="trelvo trelvi tvxsim assets" "$root/scripts/build.sh" "$build"
  fi

  work="$(mktemp -d /tmp/trelvo-screenshots.XXXXXX)"
  sim_pid=""
  cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
  }
  trap cleanup EXIT
  trap 'exit 130' INT TERM

  # The same three throttles and device table as the demo.
  mkdir -p "$work/ports"
  {
    for i in $(seq 0 16); do
      case $i in
        0) printf 'Hauptbahn\r\nTVX5100 12V\r\n3\r\n' ;;
        2) printf 'Anlage S\374d\r\nTVX5100AC\r\n4\r\n' ;;
        5) printf 'Gartenbahn\r\nTVX5100 14V\r\n7\r\n' ;;
        *) printf 'TVX Adr.%d\r\n\r\n0\r\n' "$i" ;;
      esac
    done
  } >"$work/Trelvo.ini"
  cp "$root"/demo/*.tfz "$work/"

  # --baud: transfers take as long as on a real line, so the progress windows can be caught.
  coproc SIM { exec "$build/bin/tvxsim" --port-dir "$work/ports" --log "$work/tvxsim.log" --baud \
    --records "COM3:$root/demo/Fahrregler-12V.tfz" --records "COM4:$root/demo/Fahrregler-AC.tfz" \
    --records "COM7:$root/demo/Fahrregler-14V.tfz" COM3:0:0:1.74 COM4:2:6:1.50 COM7:5:4:2.00; }
  sim_pid=$SIM_PID
  read -r line <&"${SIM[0]}" || line=""
  [ "$line" = ready ] || { echo "tvxsim did not start" >&2; exit 1; }

  mkdir -p "$root/docs/anleitung"
  # The first free display from TRELVO_XVFB_DISPLAY on (default 99), so that
  # people sharing a machine can keep to their own display numbers.
  xvfb-run -a -n "${TRELVO_XVFB_DISPLAY:-99}" -s "-screen 0 1280x1024x24" "$0" --inner "$build" "$work" \
    "$root/docs/anleitung"
  exit $?
fi

# ---- inside Xvfb ----
build="$2"
work="$3"
out="$4"
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap stop_all EXIT

# Openbox's own settings, with a title bar that leaves the whole width to the
# title (only the close button, a narrow regular font; Nimbus Sans Narrow
# comes with imagemagick's ghostscript fonts): the guide quotes the titles of
# small windows such as "Tfz-Namen werden von TVX geladen", which the default
# bold title with five buttons cuts short.
sed -e 's|<titleLayout>[A-Z]*</titleLayout>|<titleLayout>LC</titleLayout>|' \
  -e '/<font place="\(Active\|Inactive\)Window">/,/<\/font>/{s|<name>.*</name>|<name>Nimbus Sans Narrow</name>|;s|<weight>.*</weight>|<weight>normal</weight>|}' \
  /etc/xdg/openbox/rc.xml > "$work/openbox-rc.xml"
openbox --config-file "$work/openbox-rc.xml" >/dev/null 2>&1 &
pids+=($!)
sleep 1

. "$root/scripts/x-windows.sh"

need_window() {
  find_window "$@" || { echo "screenshots: window '$1' did not appear" >&2; exit 1; }
}

# Saves the window with its frame (title bar) as a small PNG.
# Fails (without a picture) when the window has gone in the meantime.
shot() {
  local id="$1" name="$2" info x y w h l r t b
  info="$(xwininfo -id "$id" 2>/dev/null)" || return 1
  eval "$(awk '/Absolute upper-left X/ {print "x=" $4}
    /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}' <<<"$info")"
  read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //; s/,//g')
  l=${l:-0} r=${r:-0} t=${t:-0} b=${b:-0}
  [[ "$l" =~ ^[0-9]+$ ]] || { l=0 r=0 t=0 b=0; }
  /usr/bin/import -window root "$work/root.png"
  xwininfo -id "$id" >/dev/null 2>&1 || return 1
  /usr/bin/convert "$work/root.png" -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage \
    -dither None -colors 128 -strip "PNG8:$out/$name.png"
  echo "screenshots: $name.png ($(stat -c %s "$out/$name.png") bytes)"
}

close_window() { # asks the window manager to close it, like the title bar's close button
  activate "$1"
  xdotool key alt+F4
}

cd "$work"
# The print dialog offers its PDF file in the home folder when the working
# folder lies outside it; a made-up home keeps the picture the same from run
# to run and shows no administrator's folder.
export HOME=/home/anwender
export TRELVO_PORT_DIR="$work/ports" TRELVO_NO_SYSTEM_PORTS=1
"$build/bin/trelvo" >"$work/trelvo.log" 2>&1 &
trelvo_pid=$!
pids+=("$trelvo_pid")

# Start window
start="$(need_window '^Trelvo [0-9]')"
xdotool windowmove "$start" 80 60
park
sleep 1
shot "$start" start-fenster

# Connect window after a search, then the name dialog
click "$start" 52 22
conn="$(need_window '^Fahrregler verbinden$')"
before="$(stat -c %Y.%s Trelvo.ini)"
click "$conn" 22 22
for _ in $(seq 300); do # a search ends by saving Trelvo.ini
  [ "$(stat -c %Y.%s Trelvo.ini)" != "$before" ] && break
  sleep 0.1
done
sleep 0.5
click "$conn" 100 68 # first row: "Hauptbahn"
park
sleep 0.5
shot "$conn" verbinden
click "$conn" 102 22
namedlg="$(need_window '^TVX-Name eingeben$')"
park
sleep 0.5
shot "$namedlg" name-eingeben
activate "$namedlg"
xdotool key Escape
sleep 0.5
close_window "$conn"

# Management window: Download from "Hauptbahn", with the progress window
start="$(need_window '^Trelvo [0-9]')"
click "$start" 147 22
manage="$(need_window '^Fahrzeuge verwalten')"
xdotool windowmove "$manage" 80 60
xdotool windowsize "$manage" 675 520
sleep 0.5
click "$manage" 372 22
if progress="$(find_window '^Tfz-Daten werden von TVX geladen$' 50)"; then
  sleep 0.4 # a few records into the transfer
  shot "$progress" uebertragung || echo "screenshots: the progress window went too early" >&2
fi
while find_window '^Tfz-Daten werden von TVX geladen$' 1 >/dev/null; do sleep 0.2; done
sleep 0.5
click "$manage" 150 110 # a record near the top
click "$manage" 97 $((520 - 60 + 12)) # "Daten kopieren": the status bar shows the clipboard
park
sleep 0.5
shot "$manage" verwalten

# Editor on a double click
click "$manage" 150 110 double
editor="$(need_window '^Tfz-Daten bearbeiten$')"
park
sleep 0.5
shot "$editor" editor
close_window "$editor"
sleep 0.5

# Library window: the 14 V throttle's file as library
click "$manage" 652 $((520 - 60 + 12))
dialog="$(need_window '^Bibliothek .*ffnen$')"
activate "$dialog"
xdotool type --delay 20 "$work/Fahrregler-14V.tfz"
xdotool key Return
library="$(need_window '^Bibliothek   ')"
xdotool windowmove "$library" 300 330
sleep 0.5
click "$library" 150 100
park
sleep 0.5
shot "$library" bibliothek
close_window "$library"
sleep 0.5

# Print dialog and help window, where the build has them
click "$manage" 222 22
if printdlg="$(find_window '^Drucken' 30)"; then
  park
  sleep 0.5
  shot "$printdlg" drucken || true
  activate "$printdlg"
  xdotool key Escape
  if note="$(find_window '^Warnung$' 30)"; then # "Die Datensätze wurden nicht gedruckt!"
    activate "$note"
    xdotool key Return
  fi
fi
sleep 0.5
click "$manage" 652 22
if help="$(find_window '^Trelvo Hilfe$' 30)"; then
  park
  sleep 0.5
  shot "$help" hilfe || true
  close_window "$help"
fi
sleep 0.5

# Find: Ctrl+F asks for part of a name
activate "$manage"
xdotool key ctrl+f
finddlg="$(need_window '^Fahrzeug suchen$')"
activate "$finddlg"
xdotool type --delay 20 "BR"
park
sleep 0.5
shot "$finddlg" suchen
activate "$finddlg"
xdotool key Return
sleep 0.5

# The list's menu: sorted by name, then the menu again, which offers to
# take the sort back; Ctrl+Z then does.
xdotool mousemove --window "$manage" 150 110 click 3
sleep 0.5
xdotool key Down Down Down Down Return # "Nach Name sortieren", after Undo (the Download), find and find next
sleep 0.5
xdotool mousemove --window "$manage" 150 110 click 3
park
sleep 0.7
shot "$manage" verwalten-menue
xdotool key Escape
sleep 0.3
activate "$manage"
xdotool key ctrl+z
sleep 0.5

# The export, two cells changed as in a spreadsheet and saved again by
# LibreOffice Calc (without a display, where installed), opened again: one
# message lists what was corrected or could not be read
click "$manage" 147 22
if note="$(find_window '^Meldung$' 50)"; then # "Die Datei ... wurde exportiert!"
  activate "$note"
  xdotool key Return
fi
sleep 0.5
# Record 3: FrqA 150 Hz (above the limit); record 4: Umin "zwei" (no number).
awk -F'\t' -v OFS='\t' 'NR == 4 { $6 = "150" } NR == 5 { $4 = "zwei" } { print }' "$work/neue Datei.txt" \
  >"$work/Bearbeitet.txt"
table="$work/Bearbeitet.txt"
if command -v soffice >/dev/null; then
  mkdir -p "$work/calc"
  if HOME="$work/calc" timeout 180 soffice --headless --infilter='Text - txt - csv (StarCalc):9,34,1,1,,1031' \
    --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir "$work/calc" "$table" >/dev/null 2>&1; then
    table="$work/calc/Bearbeitet.csv"
  fi
fi
# "Datei öffnen" while the table holds unsaved changes: "Nein" to saving
# them, then the dialog, active, in $dialog
open_dialog() {
  click "$manage" 47 22
  local question
  question="$(need_window '^Warnung$')"
  activate "$question"
  xdotool key alt+n
  dialog="$(need_window '^Tfz-Datei .*ffnen$')"
  activate "$dialog"
}
open_dialog # the downloaded records are not saved
xdotool type --delay 20 "$table"
xdotool key Return
notes="$(need_window '^Warnung$')"
park
sleep 0.5
shot "$notes" tabelle-meldung
activate "$notes"
xdotool key Return
sleep 0.5

# Upload: the backup is read first; the question names the throttle and the changes
upload_done() {
  while find_window '^Tfz-Daten des TVX werden gesichert$' 1 >/dev/null \
    || find_window '^Tfz-Daten werden an TVX .*bertragen$' 1 >/dev/null; do sleep 0.2; done
}
click "$manage" 397 22
if progress="$(find_window '^Tfz-Daten des TVX werden gesichert$' 50)"; then
  sleep 0.4
  shot "$progress" sicherung || echo "screenshots: the backup window went too early" >&2
fi
question="$(need_window '^Warnung$')"
park
sleep 0.5
shot "$question" frage-uebertragen
activate "$question"
xdotool key Return # "Ja"
upload_done
sleep 0.5

# Restoring: the backup opened from "Sicherungen" and uploaded again
open_dialog # the opened table is not saved
xdotool type --delay 20 "$work/Sicherungen/"
xdotool key Return
park
sleep 1
shot "$dialog" sicherung-oeffnen
activate "$dialog"
xdotool type --delay 20 "$(ls "$work/Sicherungen" | head -1)"
xdotool key Return
sleep 0.5
click "$manage" 397 22
question="$(need_window '^Warnung$')"
activate "$question"
xdotool key Return
sleep 1
upload_done
sleep 0.5
click "$manage" 150 110
click "$manage" 97 $((520 - 60 + 12)) # "Daten kopieren": a change, so that closing asks

# Closing with changes asks first; "Nein" discards them
close_window "$manage"
question="$(need_window '^Warnung$')"
park
sleep 0.5
shot "$question" frage-speichern
activate "$question"
xdotool key alt+n
sleep 0.5

# Two on-screen throttles: "Hauptbahn" driving, "Anlage Süd" (AC) toggling
start="$(need_window '^Trelvo [0-9]')"
click "$start" 242 22
drive="$(need_window '^Hauptbahn$')"
activate "$drive"
for _ in 1 2 3 4 5 6 7 8; do xdotool key Up; sleep 0.1; done
park
sleep 3
shot "$drive" fahren
click "$start" 242 22
ac="$(need_window '^Anlage S')"
sleep 1
click "$ac" 152 52 # "Tfz-Namen von TVX laden"
if progress="$(find_window '^Tfz-Namen werden von TVX geladen$' 50)"; then
  park
  sleep 0.4
  shot "$progress" namen-laden || echo "screenshots: the names window went too early" >&2
fi
while find_window '^Tfz-Namen werden von TVX geladen$' 1 >/dev/null; do sleep 0.2; done
park
sleep 1
activate "$ac"
xdotool key Left
sleep 0.7
shot "$ac" fahren-ac

# A Download while a Trelvi holds the throttle's port
click "$start" 147 22
manage="$(need_window '^Fahrzeuge verwalten')"
sleep 0.5
click "$manage" 372 22
if busy="$(find_window '^(Warnung|Fehler!)$' 100)"; then
  park
  sleep 0.5
  shot "$busy" meldung-belegt
  activate "$busy"
  xdotool key Return
fi
sleep 0.5
close_window "$manage"
sleep 0.5

# A Trelvi that ends without its own stop: Trelvo stops its train and says so
kill -9 "$(xdotool getwindowpid "$ac")"
if ended="$(find_window '^Warnung$' 50)"; then
  park
  sleep 0.5
  shot "$ended" meldung-beendet
  activate "$ended"
  xdotool key Return
fi
sleep 0.5

# "Alle Bildschirm-Fahrregler schließen", then end Trelvo
start="$(need_window '^Trelvo [0-9]')"
click "$start" 271 168
if wait_win="$(find_window '^Bitte warten' 20)"; then shot "$wait_win" bitte-warten || true; fi
sleep 1
close_window "$start"
for _ in $(seq 50); do kill -0 "$trelvo_pid" 2>/dev/null || break; sleep 0.1; done
