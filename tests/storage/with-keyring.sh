#!/bin/sh
# Runs a test program with a Secret Service of its own: a private session bus (dbus-run-session)
# and a gnome-keyring-daemon whose keyrings live in a temporary folder, unlocked with a throw-away
# password. Without either program the test runs without it and skips, saying why.
# Usage: with-keyring.sh PROGRAM [ARG...]
set -u
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  EVENTDASH_KEYRING_UNAVAILABLE="dbus-run-session or gnome-keyring-daemon is not installed (scripts/install-deps installs both)" \
    exec "$@"
fi
if [ "${EVENTDASH_IN_KEYRING_SESSION:-}" != 1 ]; then
  EVENTDASH_IN_KEYRING_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
home=$(mktemp -d)
trap 'kill "$keyring" 2>/dev/null; wait "$keyring" 2>/dev/null; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'throw-away' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/keyring.log" 2>&1 &
keyring=$!
# Bounded wait until the service has its name on the bus.
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
  i=$((i + 1))
  if [ "$i" -gt 100 ] || ! kill -0 "$keyring" 2>/dev/null; then
    export EVENTDASH_KEYRING_UNAVAILABLE="gnome-keyring-daemon did not start: $(tr '\n' ' ' <"$home/keyring.log")"
    break
  fi
  sleep 0.1
done
"$@"
