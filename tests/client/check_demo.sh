#!/usr/bin/env bash
# Runs the demo as a user does: through the shared library, and in real time.
# usage: check_demo.sh PATH_OF_talov7-capture
set -euxo pipefail
demo=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printed=$("$demo" --out "$out")
awk '$1 == "target" { ++targets; if ($6 - $4 > 0.5 || $4 - $6 > 0.5) wrong = 1 }
     END { exit wrong || targets < 3 }' <<<"$printed"
grep -q 'it matches' <<<"$printed"
test -s "$out/frame.png"
djpeg -outfile /dev/null "$out/photo.jpg"
exiftool -GPSPosition "$(sed -n 's/^library *//p' <<<"$printed")" | grep -q ' N, .* W'

# A failure is one line and a status.
if complaint=$("$demo" --out "$out/frame.png" 2>&1); then exit 1; fi
test "$complaint" = "talov7-capture: cannot make the folder $out/frame.png/sandbox"
