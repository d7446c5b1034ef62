#!/usr/bin/env bash
# Installs the build into a fresh folder, checks the layout the package ships,
# and starts the installed Trelvo through its launcher as the menu entry does:
# it must make the user's working folder and keep "Trelvo.ini" there.
# Usage: installed_tree_test.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
pid=""
mounted=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -z "$mounted" ] || umount "$mounted"
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
usr="$tmp/usr"
for f in bin/trelvo libexec/trelvo/trelvo libexec/trelvo/tvxsim; do
  [ -x "$usr/$f" ] || fail "$f is not installed as a program"
done
if [ -x "$build/bin/trelvi" ]; then
  [ -x "$usr/libexec/trelvo/trelvi" ] || fail "trelvi is not installed beside trelvo"
fi
for f in share/trelvo/Assets/win_tab.dat share/trelvo/Assets/scroll_tab.dat share/trelvo/Assets/TVX_Bild.bmp \
  share/applications/trelvo.desktop share/icons/hicolor/48x48/apps/trelvo.png \
  share/icons/hicolor/128x128/apps/trelvo.png share/doc/trelvo/anleitung.md \
  share/doc/trelvo/anleitung/start-fenster.png; do
  [ -f "$usr/$f" ] || fail "$f is missing"
done
[ ! -e "$usr/bin/Assets" ] || fail "Assets must not land in bin"
[ ! -e "$usr/share/trelvo/Assets/CMakeLists.txt" ] || fail "the build file of the assets is installed"
grep -qx 'Exec=trelvo' "$usr/share/applications/trelvo.desktop" || fail "the menu entry does not start the launcher"
# Every size of the icon, and the guide as the web page the Internet button
# opens where the build could make it.
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$usr/share/icons/hicolor/${size}x${size}/apps/trelvo.png" ] || fail "no ${size}-pixel icon"
done
if [ -f "$build/bin/anleitung.html" ]; then
  [ -f "$usr/libexec/trelvo/../../share/doc/trelvo/anleitung.html" ] || fail "the guide's web page is not installed"
fi
# Nothing made up in the package's documents.
if zcat -f "$usr/share/doc/trelvo/copyright" "$usr/share/man/man1/trelvo.1.gz" \
  | grep -q -i -e 'example\.org' -e 'Musterstra'; then
  fail "a placeholder address is installed"
fi
# Every picture the installed guide shows is installed beside it.
for pic in $(grep -o 'anleitung/[a-z-]*\.png' "$usr/share/doc/trelvo/anleitung.md" | sort -u); do
  [ -f "$usr/share/doc/trelvo/$pic" ] || fail "the guide shows $pic, which is not installed"
done

# The installed simulator finds the installed character tables, which named
# records need: it says "ready" only after seeding them.
mkdir -p "$tmp/ports"
demo="$(cd "$(dirname "$0")/../.." && pwd)/demo/Fahrregler-12V.tfz"
"$usr/libexec/trelvo/tvxsim" --port-dir "$tmp/ports" --records "COM3:$demo" COM3:0:0:1.74 \
  > "$tmp/sim.out" 2> "$tmp/sim.err" &
sim=$!
for _ in $(seq 1 100); do
  grep -qx ready "$tmp/sim.out" && break
  kill -0 "$sim" 2>/dev/null || break
  sleep 0.1
done
kill "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
grep -qx ready "$tmp/sim.out" || fail "installed tvxsim: $(cat "$tmp/sim.err")"

# The launcher makes the working folder "Trelvo" in the documents folder on the
# first start and runs Trelvo there.
home="$tmp/home"
mkdir -p "$home/Dokumente"
(cd / && HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="" LANG=C exec "$usr/bin/trelvo") \
  > "$tmp/trelvo.out" 2>&1 &
pid=$!
work="$home/Dokumente/Trelvo"
for _ in $(seq 1 200); do
  [ -f "$work/Trelvo.ini" ] && break
  kill -0 "$pid" 2>/dev/null || fail "Trelvo ended at once: $(cat "$tmp/trelvo.out")"
  sleep 0.1
done
[ -f "$work/Trelvo.ini" ] || fail "no Trelvo.ini in $work"
head -c 11 "$work/Trelvo.ini" | grep -q "TVX Adr.0" || fail "Trelvo.ini does not hold the default table"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# Which folder the launcher picks, and the move out of the old hidden folder,
# through a copy of the launcher whose "Trelvo" only says where it runs.
fake="$tmp/fake"
mkdir -p "$fake/bin" "$fake/libexec/trelvo"
cp "$usr/bin/trelvo" "$fake/bin/trelvo"
printf '#!/bin/sh\npwd\n' > "$fake/libexec/trelvo/trelvo"
chmod +x "$fake/libexec/trelvo/trelvo"
launch() { # HOME LANG -> the folder the program ran in
  (cd / && HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="" LANG="$2" LC_ALL="" LC_MESSAGES="" \
    "$fake/bin/trelvo") 2> "$tmp/launch.err"
}
expect_dir() { # what, HOME, LANG, wanted folder
  got="$(launch "$2" "$3")" || fail "$1: the launcher failed: $(cat "$tmp/launch.err")"
  [ "$got" = "$4" ] || fail "$1: ran in '$got', not '$4'"
  [ -d "$4" ] || fail "$1: $4 was not made"
}
h="$tmp/h1"; mkdir -p "$h"
expect_dir "no documents folder, German" "$h" de_DE.UTF-8 "$h/Dokumente/Trelvo"
h="$tmp/h2"; mkdir -p "$h"
expect_dir "no documents folder, English" "$h" C "$h/Documents/Trelvo"
h="$tmp/h3"; mkdir -p "$h/Documents"
expect_dir "an existing Documents" "$h" de_DE.UTF-8 "$h/Documents/Trelvo"
if command -v xdg-user-dir >/dev/null; then
  h="$tmp/h4"; mkdir -p "$h/.config" "$h/Dokumente"
  printf 'XDG_DOCUMENTS_DIR="$HOME/Eigene Dateien"\n' > "$h/.config/user-dirs.dirs"
  expect_dir "the desktop's documents folder" "$h" de_DE.UTF-8 "$h/Eigene Dateien/Trelvo"
fi

# The old hidden folder moves over once; nothing in the new folder is replaced.
h="$tmp/h5"; old="$h/.local/share/trelvo"; new="$h/Dokumente/Trelvo"
mkdir -p "$old/ports" "$new"
printf 'old\r\n' > "$old/Trelvo.ini"
printf 'names\r\n' > "$old/TFZnames3.tnf"
printf 'rec\r\n' > "$old/Dampfloks.tfz"
ln -s /dev/null "$old/ports/COM3"
printf 'new\r\n' > "$new/Trelvo.ini"
expect_dir "moving the old folder" "$h" de_DE.UTF-8 "$new"
[ "$(cat "$new/Trelvo.ini")" = "$(printf 'new\r')" ] || fail "the new Trelvo.ini was replaced"
[ "$(cat "$old/Trelvo.ini")" = "$(printf 'old\r')" ] || fail "the old Trelvo.ini that was kept is gone"
[ -f "$new/TFZnames3.tnf" ] && [ -f "$new/Dampfloks.tfz" ] || fail "the old files were not moved"
[ -L "$new/ports/COM3" ] || fail "the ports folder was not moved"
[ ! -e "$old/TFZnames3.tnf" ] || fail "a moved file is left behind"
grep -q "Trelvo.ini" "$old/NICHT-VERSCHOBEN.txt" || fail "no note names what stayed behind"
grep -q "NICHT-VERSCHOBEN" "$tmp/launch.err" || fail "the launcher did not say what stayed behind"
rm "$new/Trelvo.ini" "$new/TFZnames3.tnf"
expect_dir "a later start" "$h" de_DE.UTF-8 "$new"
[ ! -e "$new/Trelvo.ini" ] || fail "the old folder was moved a second time"
h="$tmp/h6"; old="$h/.local/share/trelvo"
mkdir -p "$old" "$h/Dokumente"
printf 'old\r\n' > "$old/Trelvo.ini"
expect_dir "moving everything" "$h" de_DE.UTF-8 "$h/Dokumente/Trelvo"
[ -f "$h/Dokumente/Trelvo/Trelvo.ini" ] || fail "Trelvo.ini was not moved"
[ ! -e "$old" ] || fail "the emptied old folder is left"

# Relative links keep pointing where they pointed: at the old folder's file
# that stayed behind, at a file that moved along, at a file outside.
h="$tmp/h7"; old="$h/.local/share/trelvo"; new="$h/Dokumente/Trelvo"
mkdir -p "$old/ports" "$new" "$h/Bahn"
printf 'alt' > "$old/Dampf.tfz"
printf 'neu' > "$new/Dampf.tfz"
ln -s Dampf.tfz "$old/Liste.tfz"
printf 'mit' > "$old/E.tfz"
ln -s E.tfz "$old/Kopie E.tfz"
ln -s ../E.tfz "$old/ports/E"
printf 'draussen' > "$h/Bahn/x.tfz"
ln -s ../../../Bahn/x.tfz "$old/Aussen.tfz"
expect_dir "moving relative links" "$h" de_DE.UTF-8 "$new"
for pair in "Liste.tfz:alt" "Kopie E.tfz:mit" "ports/E:mit" "Aussen.tfz:draussen"; do
  [ -L "$new/${pair%%:*}" ] || fail "${pair%%:*} is no longer a link"
  [ "$(cat "$new/${pair%%:*}")" = "${pair#*:}" ] || fail "${pair%%:*} points elsewhere after the move"
done
[ "$(readlink "$new/Kopie E.tfz")" = "E.tfz" ] || fail "a link to a file that moved along was changed"

# A copy that fails halfway (a full disk; without root an unreadable file)
# moves nothing, leaves no copies, writes no note and works on in the old
# folder; the next start tries again.
h="$tmp/h8"; old="$h/.local/share/trelvo"; docs="$h/Dokumente"
mkdir -p "$old" "$docs"
for i in $(seq 1 25); do head -c 3000 /dev/urandom > "$old/Lok$i.tfz"; done
printf 'ini' > "$old/Trelvo.ini"
head -c 200000 /dev/urandom > "$old/Gross.pdf"
(cd "$old" && md5sum -- * > "$tmp/h8.sum")
mounted=""
if [ "$(id -u)" = 0 ]; then
  mount -t tmpfs -o size=64k tmpfs "$docs" 2>/dev/null && mounted="$docs"
else
  chmod 000 "$old/Lok7.tfz"
fi
if [ "$(id -u)" = 0 ] && [ -z "$mounted" ]; then
  echo "skipped: the failed move needs a small tmpfs, which cannot be mounted here"
else
  got="$(launch "$h" de_DE.UTF-8)" || fail "the launcher failed on a failed move: $(cat "$tmp/launch.err")"
  [ "$got" = "$old" ] || fail "after a failed move Trelvo ran in '$got', not in the old folder"
  grep -q "nichts verschoben" "$tmp/launch.err" || fail "no message on the failed move: $(cat "$tmp/launch.err")"
  [ ! -e "$old/NICHT-VERSCHOBEN.txt" ] || fail "a failed move wrote the note that stops a retry"
  [ -z "$(ls -A "$docs")" ] || fail "a failed move left copies: $(ls -A "$docs")"
  [ -z "$mounted" ] || umount "$mounted"
  mounted=""
  chmod 644 "$old/Lok7.tfz"
  (cd "$old" && md5sum --quiet -c "$tmp/h8.sum") || fail "the old folder changed in a failed move"
  expect_dir "the move tried again" "$h" de_DE.UTF-8 "$docs/Trelvo"
  (cd "$docs/Trelvo" && md5sum --quiet -c "$tmp/h8.sum") || fail "the retried move lost data"
  [ ! -e "$old" ] || fail "the old folder is left after the retried move"
fi

# A relative HOME is refused: the folder would land wherever the menu starts.
mkdir -p "$tmp/cwd"
if (cd "$tmp/cwd" && HOME=rel XDG_DATA_HOME="" "$fake/bin/trelvo") > "$tmp/rel.out" 2>&1; then
  fail "the launcher took a relative HOME"
fi
grep -q "kein absoluter Pfad" "$tmp/rel.out" || fail "no message for a relative HOME: $(cat "$tmp/rel.out")"
[ -z "$(ls -A "$tmp/cwd")" ] || fail "a relative HOME made folders where the launcher started"

# A working folder that cannot be made is reported, not ignored.
touch "$tmp/plainfile"
if HOME="$tmp/plainfile" XDG_DATA_HOME="" "$usr/bin/trelvo" > "$tmp/err.out" 2>&1; then
  fail "the launcher went on without a working folder"
fi
grep -q "Arbeitsordner .* kann nicht angelegt" "$tmp/err.out" || fail "no message: $(cat "$tmp/err.out")"
echo "installed tree ok"
