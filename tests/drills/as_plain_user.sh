#!/usr/bin/env bash
# Runs a drill (or the stop benchmark) as a plain user when it is started as
# root, and as it is otherwise: root ignores a port's exclusive mode and the
# device permissions, and drills run as root once hid a port that stayed
# busy for everybody else. The user (TRELVO_DRILL_USER, default drilluser)
# is made on first use, with a home of its own for its run folder.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
user="${TRELVO_DRILL_USER:-drilluser}"
if ! id "$user" >/dev/null 2>&1; then
  # Two drills may start at once: one of them makes the user.
  exec 9>/run/lock/trelvo-drill-user.lock
  flock 9
  id "$user" >/dev/null 2>&1 || useradd --create-home --shell /usr/sbin/nologin "$user"
  exec 9>&-
fi
home="$(getent passwd "$user" | cut -d: -f6)"
if [ ! -d "$home" ]; then
  mkdir -p "$home"
  chown "$user:" "$home"
  chmod 0755 "$home"
fi
# Root's session folder is none of the user's; the user's home is.
exec setpriv --reuid="$user" --regid="$user" --init-groups -- \
  env -u XDG_RUNTIME_DIR HOME="$home" USER="$user" LOGNAME="$user" "$@"
