#!/usr/bin/env bash
# The real program without an audio device (SDL_AUDIODRIVER=none names no
# driver, so none opens): it opens its window, goes from the start screen
# into a round of 1 PLAYER on Enter, Enter, plays it for three seconds,
# leaves it with Escape for the start screen, and ends on Escape there with
# status 0, having printed nothing. It runs from a copy in a folder of its
# own, so the build's data files stay as they are. Needs an X display and
# xdotool.
#
#   realprogram_noaudio.sh path/to/game/quillfray
set -euo pipefail

program="$1"
assets="$(cd "$(dirname "$program")" && pwd)"
folder="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT

cp "$program" "$folder/quillfray"
for d in images sounds music; do ln -s "$assets/$d" "$folder/$d"; done

SDL_AUDIODRIVER=none "$folder/quillfray" 2>"$folder/stderr.txt" &
pid=$!
window="$(timeout 10 xdotool search --sync --onlyvisible --name '^Quillfray$' | head -1)"
[ -n "$window" ] || { echo "no window"; exit 1; }
sleep 3  # the splash: 2000 ms from its first frame
# the keys go to the window under the pointer; each is held for a few
# frames, as the round reads held keys
xdotool mousemove --window "$window" 512 384
press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
  sleep 0.3
}
press Return
press Return
sleep 3
# alive and not yet ended: an ended child stays a zombie until waited for
running() {
  local state
  state="$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
running || { echo "the program ended in the round"; exit 1; }
press Escape
sleep 0.7
running || { echo "Escape in the round ended the program: it was not in a round"; exit 1; }
press Escape
for _ in $(seq 20); do running && sleep 0.1; done
running && { echo "Escape on the start screen did not end the program"; exit 1; }
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "ended with status $status"; exit 1; }
if [ -s "$folder/stderr.txt" ]; then
  echo "it printed:"
  cat "$folder/stderr.txt"
  exit 1
fi
echo "the program played without an audio device and ended with status 0"
