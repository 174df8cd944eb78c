#!/usr/bin/env bash
# The shape of the sources, checked: each folder includes only folders ranked
# below it (and itself), a host back end only its own folder and the host
# interface, and no two files include each other round a circle (a header and
# its source count as one file).
#   layers_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# The folders from the bottom up. The host interface is the bottom; its back
# ends and the DOS run time stand on it, side by side, so that the run time
# reaches the system only through the interface; the game's modules stand on
# the run time.
declare -A rank=(
  [platform/host]=0
  [platform/host/linux]=1
  [platform/host/win32]=1
  [platform/runtime]=1
  [platform/overlay]=1
  [calendar]=2
  [util]=2
  [gamedata]=3
  [machine]=3
  [door]=4
  [fixer]=5
)
backend() { [[ $1 == platform/host/linux || $1 == platform/host/win32 ]]; }

failed=0
files=$(find fixer gamedata door util calendar machine platform -name '*.cpp' -o -name '*.h' | sort)
for file in $files; do
  folder=$(dirname "$file")
  if [[ -z ${rank[$folder]+set} ]]; then
    echo "FAILED: $file lies in $folder, a folder without a rank" >&2
    failed=1
    continue
  fi
  while read -r included; do
    [[ -z $included ]] && continue
    to=$(dirname "$included")
    [[ $to == "$folder" ]] && continue
    if backend "$folder"; then
      [[ $to == platform/host ]] && continue
      echo "FAILED: $file includes $included: a back end includes only its own folder and the host interface" >&2
      failed=1
    elif [[ -z ${rank[$to]+set} ]] || ((rank[$to] >= rank[$folder])); then
      echo "FAILED: $file includes $included, which is not below $folder" >&2
      failed=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

# Every include between the program's own files, as an edge from one
# module (a file without its extension) to another, for tsort to order.
edges=$(
  for file in $files; do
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

# The program reaches the host only through the table of its services
# (Host::Vfs): the back end's own functions are declared for the back ends
# and the table of them alone.
for file in $files; do
  case $file in platform/host/linux/* | platform/host/win32/* | platform/host/native.*) continue ;; esac
  if grep -q '^#include "platform/host/native.h"' "$file"; then
    echo "FAILED: $file includes platform/host/native.h: the program calls the host through Host::Vfs" >&2
    failed=1
  fi
done

exit $failed
