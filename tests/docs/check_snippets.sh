#!/usr/bin/env bash
# Builds every C++ block of the README and docs/ as a host would, with every warning an error; checks that
# the excerpts of the library's own code still stand in the files they name; and runs the README's host as it
# stands, once as it is and once with a camera whose shutter is stuck.
# usage: check_snippets.sh COMPILER SOURCE_DIR LIBRARY_DIR [SANITISERS]
# SANITISERS are those that the library was built with, which a program that links it needs too.
set -euo pipefail
compiler=$1 source=$2 libraries=$3 sanitisers=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each block goes to a file of its own; a block after "<!-- excerpt of FILE -->" gets FILE beside it.
count=0
for page in "$source/README.md" "$source"/docs/*.md; do
  awk -v out="$work/block" -v page="${page#"$source"/}" '
    /^<!-- excerpt of .* -->$/ { excerpt = $4; next }
    $0 == "```cpp" { n = ++blocks; file = sprintf("%s-%s-%d", out, id, n);
                     print page > (file ".page"); if (excerpt != "") print excerpt > (file ".excerpt");
                     excerpt = ""; on = 1; next }
    on && /^```/ { on = 0; close(file ".cpp"); next }
    on { print > (file ".cpp"); next }
    { excerpt = "" }
  ' id="$count" "$page"
  count=$((count + 1))
done

# Every public header, for the blocks that are parts of a function.
headers="$work/headers.hpp"
{
  printf '#include <%s>\n' algorithm cstdio span
  (cd "$source/include" && find talov7 -name '*.hpp' | sort | sed 's/.*/#include <&>/')
  echo 'using namespace talov7;'
} > "$headers"
flags=(-std=c++20 -Wall -Wextra -Werror -I"$source/include" -L"$libraries" -Wl,-rpath,"$libraries"
       -lTALOV7SDK -lTALOV7Sim ${sanitisers:+-fsanitize=$sanitisers})
squeezed() { sed 's://.*$::' "$@" | tr -d '[:space:]'; }

built=0
for block in "$work"/block-*.cpp; do
  stem=${block%.cpp} page=$(cat "$stem.page")
  if [ -f "$stem.excerpt" ]; then
    # An excerpt of the library: each paragraph of it stands in its file, but for white space and comments.
    origin="$source/$(cat "$stem.excerpt")"
    awk -v RS= -v stem="$stem" '{ print > (stem ".part" NR) }' "$block"
    for part in "$stem".part*; do
      if ! squeezed "$origin" | grep -qF -- "$(squeezed "$part")"; then
        echo "$page: this excerpt no longer stands in $origin:" >&2
        cat "$part" >&2
        exit 1
      fi
    done
    continue
  fi
  if grep -q 'int main(' "$block"; then
    program=$block
  else
    program="$stem.whole.cpp"
    { cat "$headers"; echo 'int main() {'; cat "$block"; echo '}'; } > "$program"
  fi
  if ! "$compiler" "$program" "${flags[@]}" -o "$stem.bin" 2> "$stem.log"; then
    echo "$page: a block does not build without a warning:" >&2
    cat "$block" "$stem.log" >&2
    exit 1
  fi
  built=$((built + 1))
done
test "$built" -ge 3

# The README's host, copied as it stands: it measures, and it tells a failed shutter cycle.
readme=$(grep -l '^README.md$' "$work"/block-*.page | head -1)
host=${readme%.page}
cd "$work"
# A host that waits for ever counts as one that does not tell.
printed=$(timeout 60 "$host.bin")
grep -q '^centre: [0-9.-]* °C$' <<<"$printed"
"$compiler" "$host.cpp" -include "$source/tests/docs/failing_shutter.hpp" "${flags[@]}" -o stuck
if complaint=$(timeout 60 ./stuck 2>&1); then
  echo "the README's host ended well with a stuck shutter: $complaint" >&2
  exit 1
fi
grep -q 'shutter cycle failed' <<<"$complaint"
echo "$built blocks built; the README's host measures and tells a failed shutter cycle"
