#!/usr/bin/env bash
# The shape of the sources, checked: the host back ends include nothing above
# the host interface, and no two files include each other round a circle
# (a header and its source count as one file).
#   layers_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# What a back end may include besides the files of its own folder: the host
# interface and the headers beside it, which include nothing above them.
bottom='platform/host.h platform/host_common.h platform/host_call.h platform/dos_error.h platform/ascii.h'
failed=0
for file in platform/linux/* platform/win32/* $bottom; do
  folder=$(dirname "$file")
  while read -r included; do
    case " $bottom " in *" $included "*) continue ;; esac
    [[ $(dirname "$included") == "$folder" && $folder != platform ]] && continue
    echo "FAILED: $file includes $included, which lies above the host interface" >&2
    failed=1
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

# Every include between the program's own files, as an edge from one
# module (a file without its extension) to another, for tsort to order.
edges=$(
  for file in $(find fixer gamedata door util calendar machine platform -name '*.cpp' -o -name '*.h' | sort); do
    from=${file%.*}
    sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r included; do
      to=${included%.*}
      [[ $to != "$from" ]] && echo "$from $to"
    done
  done
)
if ! order=$(tsort <<<"$edges" 2>&1 >/dev/null) || [[ -n $order ]]; then
  echo "FAILED: the includes go round a circle:" >&2
  echo "$order" >&2
  failed=1
fi
exit $failed
