#!/usr/bin/env bash
# Installs the build into a fresh folder, checks the layout the package ships,
# and starts the installed Trelvo through its launcher as the menu entry does:
# it must make the user's working folder and keep "Trelvo.ini" there.
# Usage: installed_tree_test.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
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
  share/icons/hicolor/128x128/apps/trelvo.png; do
  [ -f "$usr/$f" ] || fail "$f is missing"
done
[ ! -e "$usr/bin/Assets" ] || fail "Assets must not land in bin"
[ ! -e "$usr/share/trelvo/Assets/CMakeLists.txt" ] || fail "the build file of the assets is installed"
grep -qx 'Exec=trelvo' "$usr/share/applications/trelvo.desktop" || fail "the menu entry does not start the launcher"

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

# The launcher makes the working folder on the first start and runs Trelvo there.
home="$tmp/home"
mkdir -p "$home"
(cd / && HOME="$home" XDG_DATA_HOME="" exec "$usr/bin/trelvo") > "$tmp/trelvo.out" 2>&1 &
pid=$!
work="$home/.local/share/trelvo"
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

# A working folder that cannot be made is reported, not ignored.
touch "$tmp/plainfile"
if HOME="$tmp/plainfile" XDG_DATA_HOME="" "$usr/bin/trelvo" > "$tmp/err.out" 2>&1; then
  fail "the launcher went on without a working folder"
fi
grep -q "cannot use the working folder" "$tmp/err.out" || fail "no message: $(cat "$tmp/err.out")"
echo "installed tree ok"
