#!/usr/bin/env bash
# Checks the Windows build as a Windows user meets it: in a fresh Wine prefix
# under Xvfb with openbox, installs the installer silently, maps three COM
# ports to throttles of tvxsim and drives the installed Trelvo.exe with
# xdotool. Prints each check, keeps the screenshots of every window in
# BUILD_DIR/gui-check and exits non-zero on any failure:
#   scripts/test-windows-gui.sh [BUILD_DIR]      default: build-windows
# BUILD_DIR holds trelvo-<version>-setup.exe; without one,
# scripts/build-windows.sh makes it first.
# TRELVO_XVFB_DISPLAY=N runs Xvfb on display :N (default: the first free).
# Needs wine64, xvfb, xauth, openbox, xdotool, x11-utils, imagemagick and
# poppler-utils (scripts/setup.sh) and the Linux tvxsim (build/bin/tvxsim).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${1:-}" != --inner ]; then
  dir="$(realpath -m "${1:-$root/build-windows}")"
  setup="$(ls "$dir"/trelvo-*-setup.exe 2>/dev/null | head -n 1 || true)"
  if [ -z "$setup" ]; then
    # A fresh folder: the programs and the installer are built first.
    "$root/scripts/build-windows.sh" "$dir"
    setup="$(ls "$dir"/trelvo-*-setup.exe 2>/dev/null | head -n 1 || true)"
    [ -n "$setup" ] || { echo "test-windows-gui: no installer in $dir" >&2; exit 1; }
  fi
  sim="${TRELVO_HOST_TVXSIM:-$root/build/bin/tvxsim}"
  if [ ! -x "$sim" ] || [ ! -d "$(dirname "$sim")/Assets" ]; then
    TRELVO_TARGETS="tvxsim assets" "$root/scripts/build.sh" "$root/build" >/dev/null
    sim="$root/build/bin/tvxsim"
  fi
  missing=()
  for tool in xvfb-run xauth openbox xdotool xwininfo /usr/bin/import pdftotext; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "test-windows-gui: missing ${missing[*]}; run scripts/setup.sh" >&2
    exit 1
  fi
  xvfb=(-a)
  [ -n "${TRELVO_XVFB_DISPLAY:-}" ] && xvfb=(-n "$TRELVO_XVFB_DISPLAY")
  exec xvfb-run "${xvfb[@]}" -s "-screen 0 1280x1024x24" "$0" --inner "$dir" "$setup" "$sim"
fi

# ---- inside Xvfb ----
dir="$2"
setup="$3"
sim="$4"
. "$root/scripts/wine-env.sh"
find_wine

shots="$dir/gui-check"
rm -rf "$shots"
mkdir -p "$shots"
work="$(mktemp -d /tmp/trelvo-wine-gui.XXXXXX)"
# A home of its own: Wine links the prefix's user folders (Documents ...)
# into the home folder, and nothing here should reach the real one.
export HOME="$work/home"
mkdir -p "$HOME"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8
sim_pid=""
pids=()
failures=0
checks=0
cleanup() {
  local p
  "$wineserver" -k 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pass() {
  checks=$((checks + 1))
  echo "ok   $*"
}
fail() {
  checks=$((checks + 1))
  failures=$((failures + 1))
  echo "FAIL $*"
}
check() { # description command...
  local what="$1"
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
  local tries="$1"
  shift
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
since() { # milliseconds since $1, as seconds with one decimal
  local ms=$(($(now_ms) - $1))
  printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100))
}

# ---- the prefix and the installer ----
t0=$(now_ms)
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wineserver" -w
reserve_com_ports
# Windows brings Arial, which the windows are laid out for; Wine does not,
# and falls back to a serif font for some labels. Its metric twin stands in.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"Arial"="Liberation Sans"\r\n' \
  >"$work/fonts.reg"
"$wine" regedit /S "$work/fonts.reg" </dev/null >/dev/null 2>&1
"$wineserver" -w
echo "Wine prefix made in $(since "$t0") s"

openbox >/dev/null 2>&1 &
pids+=($!)
t0=$(now_ms)
"$wine" "$setup" /S >/dev/null 2>&1 || true
"$wineserver" -w
echo "installed in $(since "$t0") s"
programs="$WINEPREFIX/drive_c/Program Files/Trelvo"
check "the installer puts Trelvo.exe, Trelvi.exe, Assets, the help and the guide in C:\\Program Files\\Trelvo" \
  test -f "$programs/Trelvo.exe" -a -f "$programs/Trelvi.exe" -a -f "$programs/Assets/Help.txt" \
  -a -f "$programs/Assets/win_tab.dat" -a -f "$programs/doc/anleitung.html"
# The guide opens in any browser: a web page whose pictures are all there.
guide_whole() {
  local page="$programs/doc/anleitung.html" picture n=0
  grep -q '<title>' "$page" || return 1
  for picture in $(grep -o 'src="[^"]*"' "$page" | sed 's/^src="//; s/"$//'); do
    [ -f "$programs/doc/$picture" ] || { echo "     missing: doc/$picture"; return 1; }
    n=$((n + 1))
  done
  [ "$n" -gt 10 ]
}
check "the installed guide is a web page with all its pictures" guide_whole
menu="$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Trelvo' -type d | head -n 1)"
check "the start menu has Trelvo, the guide and the uninstaller" \
  test -f "$menu/Trelvo.lnk" -a -f "$menu/Anleitung.lnk" -a -f "$menu/Trelvo entfernen.lnk"

# Every DLL the programs and plugins load is installed or Windows' own, and
# every installed DLL is loaded by something: nothing missing, nothing more.
dll_check() {
  local imports installed need ok=0 name
  [ -f "$programs/Trelvo.exe" ] || return 1
  imports="$(find "$programs" \( -name '*.exe' -o -name '*.dll' \) -print0 |
    xargs -0 -n1 x86_64-w64-mingw32-objdump -p | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)"
  installed="$(find "$programs" -name '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z' | sort -u)"
  for need in $imports; do
    # API sets: names of parts of Windows, not files.
    case "$need" in api-ms-win-* | ext-ms-win-*) continue ;; esac
    [ -f "$WINEPREFIX/drive_c/windows/system32/$need" ] && continue
    grep -qx "$need" <<<"$installed" || { echo "     missing: $need"; ok=1; }
  done
  for name in $installed; do
    case "$name" in qwindows.dll | qwindowsvistastyle.dll) continue ;; esac
    grep -qx "$name" <<<"$imports" || { echo "     not needed: $name"; ok=1; }
  done
  return $ok
}
check "every DLL loaded is installed, and every DLL installed is loaded" dll_check

# ---- three throttles on COM3, COM4 and COM12 ----
mkdir -p "$work/ports"
coproc SIM { exec "$sim" --port-dir "$work/ports" --log "$work/sim.log" --control - \
  --records "COM3:$root/demo/Fahrregler-12V.tfz" --records "COM4:$root/demo/Fahrregler-AC.tfz" \
  COM3:0:0:1.74 COM4:2:6:1.50 COM12:5:4:2.00; }
sim_pid=$SIM_PID
read -r line <&"${SIM[0]}" || line=""
[ "$line" = ready ] || { echo "test-windows-gui: tvxsim did not start" >&2; exit 1; }
# The device manager of the prefix has set up its ports; the throttles'
# mappings are made while the prefix runs.
"$wineserver" -p60 </dev/null >/dev/null 2>&1
"$wine" wineboot >/dev/null 2>&1 </dev/null || true
for n in 3 4 12; do ln -sfn "$(readlink "$work/ports/COM$n")" "$WINEPREFIX/dosdevices/com$n"; done

sim_command() { # sends one control command, waits for its answer
  echo "$*" >&"${SIM[1]}"
  local answer
  read -r -t 10 answer <&"${SIM[0]}" || answer=""
  [ "$answer" = ok ]
}
# The set-point a throttle holds now (the dump's second line).
set_point() {
  sim_command "dump COM$1 $work/dump$1" && sed -n 2p "$work/dump$1"
}
records_of() { # the 255 record lines of a throttle's dump
  sim_command "dump COM$1 $work/dump$1" && sed -n '5,259p' "$work/dump$1"
}
requests() { grep -c " COM$1 req " "$work/sim.log" || true; }
# For waiting on a throttle: its train stands, or runs.
stands() { [ "$(set_point "$1")" = 0 ]; }
runs() { [ "$(set_point "$1")" -gt 0 ] 2>/dev/null; }

# ---- windows ----
find_window_tenths=150
. "$root/scripts/x-windows.sh"
need_window() {
  local id
  if id="$(find_window "$@")"; then
    echo "$id"
  else
    fail "the window '$1' appears"
    /usr/bin/import -window root "$shots/missing-window.png" || true
    echo "test-windows-gui: stopped after $checks checks, $failures failed" >&2
    exit 1
  fi
}
shot() { # window name: the window with its frame
  local id="$1" name="$2" x y w h
  eval "$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {print "x=" $4}
    /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')" || return 0
  /usr/bin/import -window root -crop "$((w + 2))x$((h + 30))+$((x - 1 > 0 ? x - 1 : 0))+$((y - 28 > 0 ? y - 28 : 0))" \
    +repage "$shots/$name.png" 2>/dev/null || true
}
key() { # window keys...: activated first, so that the keys go to it
  local id="$1"
  shift
  activate "$id"
  xdotool key "$@"
}
close_window() { key "$1" alt+F4; }
# Clicks a button of the start window that replaces it with a sub-window,
# and waits for that: a click while the start window is still coming back
# from the last sub-window may be lost, and a second click does no harm.
open_from_start() { # x y pattern
  local start id
  for _ in 1 2 3; do
    start="$(need_window '^Trelvo [0-9]')"
    activate "$start"
    click "$start" "$1" "$2"
    id="$(find_window "$3" 50)" && { echo "$id"; return 0; }
  done
  need_window "$3" 1
}
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# Trelvo from the start menu, as a user starts it: it works in its folder in
# the documents folder.
docs="$(find "$WINEPREFIX/drive_c/users" -maxdepth 2 -name Documents | head -n 1)"
docs="$(realpath "$docs")"
t0=$(now_ms)
"$wine" start /unix "$menu/Trelvo.lnk" >/dev/null 2>&1 &
start="$(need_window '^Trelvo [0-9]' 300)"
echo "Trelvo.exe's start window was up $(since "$t0") s after the start"
xdotool windowmove "$start" 80 60
park
sleep 1
shot "$start" 01-start-fenster
check "Trelvo works in Documents\\Trelvo and made Trelvo.ini there" wait_for 50 test -f "$docs/Trelvo/Trelvo.ini"

# The search finds the three throttles and writes "Trelvo.ini".
conn="$(open_from_start 52 22 '^Fahrregler verbinden$')"
before="$(stat -c %Y.%s "$docs/Trelvo/Trelvo.ini")"
click "$conn" 22 22
ini_changed() { [ "$(stat -c %Y.%s "$docs/Trelvo/Trelvo.ini")" != "$before" ]; }
wait_for 300 ini_changed || true
sleep 1
park
shot "$conn" 02-verbinden
ini_ports() { tr -d '\r' <"$docs/Trelvo/Trelvo.ini" | awk 'NR % 3 == 0' | tr '\n' ' '; }
check "the search finds COM3, COM4 and COM12 and writes them to Trelvo.ini ($(ini_ports))" \
  test "$(ini_ports)" = "3 0 4 0 0 12 0 0 0 0 0 0 0 0 0 0 0 "
check "Trelvo.ini names the three models" \
  test "$(tr -d '\r' <"$docs/Trelvo/Trelvo.ini" | awk 'NR % 3 == 2 && $0 != ""' | tr '\n' '|')" \
  = "TVX5100 12V|TVX5100AC|TVX5100 14V|"
click "$conn" 100 68
click "$conn" 102 22
if namedlg="$(find_window '^TVX-Name eingeben$' 50)"; then
  shot "$namedlg" 03-name-eingeben
  key "$namedlg" Escape
fi
sleep 0.5
close_window "$conn"

# Download from COM3, Upload to COM12: both throttles then hold the same
# records, byte for byte.
manage="$(open_from_start 147 22 '^Fahrzeuge verwalten')"
sleep 0.5
click "$manage" 372 22
if progress="$(find_window '^Tfz-Daten werden von TVX geladen$' 50)"; then shot "$progress" 05-uebertragung; fi
wait_for 300 gone '^Tfz-Daten werden von TVX geladen$' || true
sleep 0.5
park
shot "$manage" 04-verwalten
check "the Download wrote the names file TFZnames0.tnf" test -f "$docs/Trelvo/TFZnames0.tnf"
check "the Download read all 510 records' commands from COM3" \
  test "$(grep -c ' COM3 req 0[45] ' "$work/sim.log")" = 510
click "$manage" 310 22
sleep 0.5
xdotool key Down Down Down Down Down Return
sleep 0.5
click "$manage" 397 22
# The backup read comes first, then the question with the number of changes.
if question="$(find_window '^Warnung$' 300)"; then
  shot "$question" 05-frage-uebertragen
  key "$question" Return # "Ja"
  pass "the Upload asks after reading the throttle"
else
  fail "the Upload asks after reading the throttle"
fi
wait_for 50 find_window '^Tfz-Daten werden an TVX' 1 >/dev/null || true
wait_for 300 gone '^Tfz-Daten werden an TVX' || true
sleep 0.5
check "the Upload wrote all 510 records' commands to COM12" \
  test "$(grep -c ' COM12 req 0[23] ' "$work/sim.log")" = 510
records_of 3 >"$work/records3"
records_of 12 >"$work/records12"
check "COM12 now holds COM3's 255 records, byte for byte" cmp -s "$work/records3" "$work/records12"
check "the Upload kept COM12's earlier records in Sicherungen" \
  test "$(find "$docs/Trelvo/Sicherungen" -name '*TVX*.tfz' | wc -l)" = 1

# The editor, the library and printing (to a PDF: Wine has no printer).
xdotool mousemove --window "$manage" 150 110 click --repeat 2 --delay 80 1
if editor="$(find_window '^Tfz-Daten bearbeiten$' 50)"; then
  sleep 0.5
  shot "$editor" 06-editor
  close_window "$editor"
  pass "a double click opens the editor"
else
  fail "a double click opens the editor"
fi
sleep 0.5
click "$manage" 222 22
if pdfdlg="$(find_window '^Als PDF-Datei drucken$' 50)"; then
  sleep 0.5
  shot "$pdfdlg" 07-pdf-drucken
  key "$pdfdlg" Return
  check "printing without a printer writes Tfz-Daten.pdf in the working folder" \
    wait_for 100 test -s "$docs/Trelvo/Tfz-Daten.pdf"
  pdftotext "$docs/Trelvo/Tfz-Daten.pdf" "$work/print.txt" 2>/dev/null || true
  check "the PDF lists the records" grep -q "Tfz-Daten" "$work/print.txt"
else
  fail "printing offers a PDF file"
fi
sleep 0.5
click "$manage" 652 22
if help="$(find_window '^Trelvo Hilfe$' 50)"; then
  sleep 0.5
  shot "$help" 08-hilfe
  close_window "$help"
fi
sleep 0.5
close_window "$manage"
if question="$(find_window '^Warnung$' 30)"; then
  shot "$question" 09-frage-speichern
  key "$question" alt+n
fi
sleep 0.5

# "Fahren": Trelvi.exe drives COM3 and polls it 20 times a second.
start="$(need_window '^Trelvo [0-9]')"
activate "$start"
click "$start" 242 22
drive="$(need_window '^TVX Adr.0$')"
sleep 2
n0=$(requests 3)
sleep 2
n1=$(requests 3)
rate=$(((n1 - n0) / 2))
check "Trelvi.exe polls its throttle about 20 times a second ($rate)" test "$rate" -ge 15 -a "$rate" -le 22
for _ in 1 2 3 4 5 6 7 8; do key "$drive" Up; done
sleep 1
park
shot "$drive" 10-fahren
check "the arrow keys set the train going (set-point $(set_point 3))" test "$(set_point 3)" -gt 0
# Pixels of the actual value's green along the middle of its bar.
actual_bar() {
  /usr/bin/import -window "$1" "$work/drive.png" 2>/dev/null || return 0
  /usr/bin/convert "$work/drive.png" -crop 180x18+10+85 txt:- 2>/dev/null | grep -ci '#5DA051' || true
}
check "the actual value's bar follows the train ($(actual_bar "$drive") pixels)" test "$(actual_bar "$drive")" -gt 0

# Esc in the start window stops the train; Trelvi goes on polling.
key "$start" Escape
check "Esc in the start window stops the train" wait_for 50 stands 3
n0=$(requests 3)
sleep 1
check "Trelvi.exe goes on polling after the stop" test "$(requests 3)" -gt "$((n0 + 10))"

# A killed Trelvi.exe: Trelvo stops its train and says so.
activate "$start"
click "$start" 242 22
ac="$(need_window '^TVX Adr.2$')"
sleep 1
for _ in 1 2 3 4 5 6; do key "$ac" Up; done
check "the second Trelvi.exe drives COM4" wait_for 30 runs 4
kill -9 "$(xdotool getwindowpid "$ac")"
if warn="$(find_window '^Warnung$' 100)"; then
  sleep 0.5
  shot "$warn" 11-meldung-beendet
  check "the killed Trelvi's train is stopped" stands 4
  key "$warn" Return
  pass "Trelvo warns that the throttle window ended"
else
  fail "Trelvo warns that the throttle window ended"
fi
sleep 0.5

# A crashed Trelvo: its Trelvi drives on, recorded in the user's run folder;
# the next Trelvo ends it and stops its train, and says so.
runs_dir="$(find "$WINEPREFIX/drive_c/users" -path '*AppData/Local/Trelvo/run' -type d | head -n 1)"
check "Trelvo records the Trelvi it started in AppData\\Local\\Trelvo\\run" \
  test -n "$runs_dir" -a -n "$(ls "$runs_dir" 2>/dev/null | grep '^trelvi-.*\.run$')"
key "$drive" Up Up Up
check "the first train runs again" wait_for 30 runs 3
kill -9 "$(xdotool getwindowpid "$start")"
check "a killed Trelvo.exe leaves its Trelvi.exe driving" wait_for 50 gone '^Trelvo [0-9]'
sleep 1
check "the train runs on without Trelvo" runs 3
"$wine" start /unix "$menu/Trelvo.lnk" >/dev/null 2>&1 &
start="$(need_window '^Trelvo [0-9]' 300)"
if warn="$(find_window '^Warnung$' 100)"; then
  sleep 0.5
  shot "$warn" 12-meldung-frueheres-trelvo
  pass "the next Trelvo.exe says that it stopped what the crashed one left"
  key "$warn" Return
else
  fail "the next Trelvo.exe says that it stopped what the crashed one left"
fi
check "the next Trelvo.exe ends the Trelvi.exe the crashed one left" wait_for 50 gone '^TVX Adr\.'
check "and its train stands" stands 3

# Close all ends every Trelvi and stops the trains.
start="$(need_window '^Trelvo [0-9]')"
activate "$start"
click "$start" 242 22
drive="$(need_window '^TVX Adr.0$')"
activate "$start"
click "$start" 242 22
second="$(need_window '^TVX Adr.2$')"
# A new Trelvi.exe takes no keys while it loads its names, which takes
# longer on a busy machine: press again until the train runs.
drive_up() { # window COM
  local tries=20
  while [ "$tries" -gt 0 ]; do
    key "$1" Up Up Up
    wait_for 10 runs "$2" && return 0
    tries=$((tries - 1))
  done
  return 1
}
both_run() { drive_up "$drive" 3 && drive_up "$second" 4; }
check "two trains run" both_run

# A frozen Trelvi.exe: found by its silence, ended, its train stopped.
kill -STOP "$(xdotool getwindowpid "$second")"
if warn="$(find_window '^Warnung$' 200)"; then
  sleep 0.5
  shot "$warn" 13-meldung-eingefroren
  check "the frozen Trelvi's train is stopped" stands 4
  key "$warn" Return
  pass "Trelvo says that it ended the frozen throttle window"
else
  fail "Trelvo says that it ended the frozen throttle window"
fi
check "the frozen Trelvi.exe is gone" wait_for 50 gone '^TVX Adr.2$'
key "$drive" Up
check "the first train runs before Close all" wait_for 30 runs 3
start="$(need_window '^Trelvo [0-9]')"
activate "$start"
click "$start" 271 168
if wait_win="$(find_window '^Bitte warten' 10)"; then shot "$wait_win" 14-bitte-warten; fi
check "Close all ends every Trelvi.exe" wait_for 50 gone '^TVX Adr\.'
both_stand() { wait_for 20 stands 3 && wait_for 20 stands 4; }
check "Close all stops the trains" both_stand
park
sleep 0.5
shot "$start" 15-start-nach-schliessen

# Trelvo ends with its start window.
close_window "$start"
check "Trelvo.exe ends when its start window closes" wait_for 100 gone '^Trelvo [0-9]'
"$wineserver" -w

# The uninstaller removes the programs and leaves the user's files.
"$wine" "$programs/Uninstall.exe" /S >/dev/null 2>&1 || true
"$wineserver" -w
check "the uninstaller removes the programs and the start menu's entries" \
  wait_for 100 test ! -e "$programs/Trelvo.exe" -a ! -e "$menu"
check "the uninstaller leaves the user's working folder alone" \
  test -f "$docs/Trelvo/Trelvo.ini" -a -f "$docs/Trelvo/TFZnames0.tnf" -a -f "$docs/Trelvo/Tfz-Daten.pdf"

echo "test-windows-gui: $checks checks, $failures failed; screenshots in $shots"
[ "$failures" -eq 0 ]
