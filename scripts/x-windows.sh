# Helpers for scripts that work the programs' windows with xdotool on an X
# server (sourced by screenshots.sh and test-windows-gui.sh).

# The id of the newest visible window whose title matches the pattern,
# waiting up to $2 tenths of a second (default $find_window_tenths, else
# 10 s); fails when none came.
find_window() {
  local pattern="$1" tries="${2:-${find_window_tenths:-100}}" id=""
  while [ "$tries" -gt 0 ]; do
    id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# Keeps the pointer off the windows, so that no tooltip or hover shows.
park() { xdotool mousemove 1270 1015; }

click() { # window x y [double]
  xdotool mousemove --window "$1" "$2" "$3"
  if [ "${4:-}" = double ]; then xdotool click --repeat 2 --delay 80 1; else xdotool click 1; fi
}

# Keys go to the active window: activate the one meant first.
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; sleep 0.3; }
