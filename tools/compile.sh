#!/bin/sh
# Runs one compile of the build:
#
#   compile.sh <switch file> <compile command...>
#
# The switch file of the build folder says whether warnings are errors
# ("on" or "off", from QF_WERROR). It is read here, not written into the
# compile commands, so turning the switch on or off rebuilds nothing. With
# it off, an object whose compile printed anything (a warning) is dated
# back: the next build compiles it again, so a build with warnings as
# errors never keeps an object that warned.
switch="$1"
shift
if [ "$(cat "$switch" 2>/dev/null)" = on ]; then
  exec "$@" -Werror
fi

object=""
previous=""
for word in "$@"; do
  [ "$previous" = -o ] && object="$word"
  previous="$word"
done
[ -n "$object" ] || exec "$@"

messages="$object.messages"
status=0
"$@" 2>"$messages" || status=$?
cat "$messages" >&2
if [ "$status" -eq 0 ] && [ -s "$messages" ]; then
  touch -c -d @1 "$object"
fi
rm -f "$messages"
exit "$status"
