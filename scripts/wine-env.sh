# Sourced by the Windows scripts: finds Wine and sets up the COM ports of a
# Wine prefix. Not a command of its own.

# Sets wine and wineserver (Debian's wine64 keeps its loader out of PATH);
# fails with a plain line when Wine is missing.
find_wine() {
  wine="" wineserver=""
  local w
  for w in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$w" >/dev/null; then
      wine="$(command -v "$w")"
      break
    fi
  done
  for w in wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
    if command -v "$w" >/dev/null; then
      wineserver="$(command -v "$w")"
      break
    fi
  done
  if [ -z "$wine" ] || [ -z "$wineserver" ]; then
    echo "Wine missing; run scripts/setup.sh" >&2
    return 1
  fi
}

# Sets sim to the Linux tvxsim the Windows tests talk to
# (TRELVO_HOST_TVXSIM, else the one in build/ of the tree at $root, built
# there first when it or its pictures are missing).
host_tvxsim() {
  sim="${TRELVO_HOST_TVXSIM:-$root/build/bin/tvxsim}"
  if [ ! -x "$sim" ] || [ ! -d "$(dirname "$sim")/Assets" ]; then
    echo "== tvxsim for the Windows tests (Linux build in $root/build)"
    TRELVO_TARGETS="tvxsim assets" "$root/scripts/build.sh" "$root/build" >/dev/null
    sim="$root/build/bin/tvxsim"
  fi
}

# Keeps the machine's own serial ports out of COM1..COM99 of the prefix
# ($WINEPREFIX): Wine maps each /dev/ttyS*, ttyUSB* and ttyACM* to the first
# COM number the prefix leaves free, and a search over COM1..COM99 would
# write frames to them (on a virtual machine /dev/ttyS0 is its console).
# Listing the 99 numbers as unused moves them to COM100 and up; mappings of
# simulated throttles are then made as links in dosdevices while the
# prefix runs. Takes effect at the prefix's next start.
reserve_com_ports() {
  local reg="$WINEPREFIX/trelvo-ports.reg" i
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
    for i in $(seq 1 99); do printf '"COM%d"=""\r\n' "$i"; done
  } >"$reg"
  "$wine" regedit /S "$reg" </dev/null >/dev/null 2>&1
  "$wineserver" -w
  rm -f "$WINEPREFIX"/dosdevices/com[1-9] "$WINEPREFIX"/dosdevices/com[1-9][0-9]
}
