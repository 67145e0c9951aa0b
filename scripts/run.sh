#!/usr/bin/env bash
# Installs what is missing, builds the Linux player and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset linux >/dev/null
cmake --build --preset linux --target zelvan
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "There is no display to show the player on (DISPLAY is not set)."
  echo "On a machine without a desktop, start it in a virtual X server:"
  echo "  xvfb-run -a scripts/run.sh"
  exit 1
fi
exec build/linux/app/zelvan
