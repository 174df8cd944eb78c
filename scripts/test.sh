#!/usr/bin/env bash
# Every test of the project, stage by stage: the formatting check; every
# program and test built with g++, warnings as errors, and every test run
# with it, the fault runs failing and killing every host call in turn; the
# g++ build's program run on games on real file systems (loop images,
# tmpfs, overlayfs, FUSE), mounted as root; every program and test built
# with clang (its warnings as errors too) under
# AddressSanitizer and UndefinedBehaviorSanitizer, and every test run again
# on it but the kill sweeps; the fuzz programs, built with it, for a while,
# side by side; the Windows programs cross-built and the suite run on them
# under wine; the ARM programs (arm64, armhf) cross-built, their unit and
# package tests run under qemu, and the g++ build's end-to-end suite run on
# them, its fault sweeps over the call sites (tests/README.md says which
# build runs which sweep). On 8 cores or more, the fuzzers run beside the
# Windows and ARM stages. The checks that are the same in every build (the
# layers, the manual page, the systemd units) run in the g++ build alone.
# Each stage says when it starts and how long it took, and the processor
# time of its commands; the last line says whether all passed, or which
# stage failed.
#
# With --quick, for everyday work: the g++ build alone (in build-quick/) and
# its tests, a few minutes. The whole run is CI's.
#   test.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "$*" in
  --quick) quick=true ;;
  "") ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

stage="setup"
started=$SECONDS
stage_started=$SECONDS
passed=()
# The processor time (user and system) of the commands this script has
# waited for, in tenths of a second: a stage's share of it says what the
# stage costs whatever else the machine is doing.
cpu_tenths() {
  # Fields 16 and 17 of a process's stat line (this script's, or the one
  # given), after its command name (in parentheses): its children's user
  # and system time, in clock ticks.
  local stat
  stat=$(</proc/"${1:-$$}"/stat)
  read -ra fields <<<"${stat##*) }"
  echo $(((fields[13] + fields[14]) * 10 / ticks))
}
ticks=$(getconf CLK_TCK)
stage_cpu=$(cpu_tenths)
# A stage run beside the others (stage_of) gives its own time and processor
# time, which it measured itself, in own_seconds and own_cpu.
own_seconds=
own_cpu=
close_stage() {
  passed+=("$stage")
  local cpu=$(($(cpu_tenths) - stage_cpu))
  if [[ -n $own_seconds ]]; then
    echo "== $stage passed in $own_seconds s, beside the stages after it (processor time $((own_cpu / 10)) s;" \
      "the wait for it $((SECONDS - stage_started)) s)"
    own_seconds=
  else
    echo "== $stage passed in $((SECONDS - stage_started)) s (processor time $((cpu / 10)) s)"
  fi
}
finish() {
  local status=$?
  echo
  if ((status == 0)); then
    close_stage
    echo "== all stages passed in $((SECONDS - started)) s: ${passed[*]}"
  else
    echo "== FAILED at stage \"$stage\" (status $status) after $((SECONDS - started)) s; passed before it: ${passed[*]:-none}"
  fi
}
trap finish EXIT
begin() {
  [[ $stage == setup ]] || close_stage
  stage=$1
  stage_started=$SECONDS
  stage_cpu=$(cpu_tenths)
  echo
  echo "== $stage: starting"
}

scripts/deps.sh --tests
jobs=$(nproc)
# build DIR [CMAKE-ARGUMENTS...]: configures and builds DIR, and runs its
# tests, the ones that ctest_args leave to it.
ctest_args=()
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORALFIX_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "${ctest_args[@]}"
}

if $quick; then
  begin "gcc"
  CXX=g++ build build-quick
  exit 0
fi

begin "formatting"
scripts/check-format.sh
begin "gcc"
# Every fault sweep runs here, over every call; the other builds run those
# where they can differ (tests/README.md says which and why).
CXX=g++ build build-test-gcc
# Games on real disks, as root and as their owner; a disk this machine
# cannot mount is skipped, saying why.
begin "filesystems"
tests/filesystems/run.sh build-test-gcc
# clang's build is the sanitizers' one: its warnings are errors there, and
# its programs run every test (the suite that starts them is built without
# the sanitizers, which would only slow it), the fault sweeps that run on
# into a failing path's code: a killed process runs none, so the kill sweep
# is the g++ build's alone. The fuzz programs are configured in it too, from
# the same modules, instrumented for libFuzzer as fuzzing needs them, and
# built when they run (scripts/fuzz.sh).
ctest_args=(-LE target-independent)
begin "clang-sanitizers"
MORALFIX_FAULT_SWEEPS=fail,short,world CXX=clang++ build build-test-sanitize -DMORALFIX_SANITIZE=ON -DMORALFIX_FUZZ=ON
# The sanitizers' programs are linked dynamically: clang's static program,
# as a sysop builds it, is built and checked installed and packaged (its
# strip) in a build of its own.
CXX=clang++ cmake -S . -B build-test-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORALFIX_WERROR=ON \
  -DMORALFIX_E2E_TESTS=OFF >/dev/null
cmake --build build-test-clang -j "$jobs" --target moralfix
ctest --test-dir build-test-clang --output-on-failure --no-tests=error -R '^(Install|DebianPackage)\.'
# With cores to spare, the fuzzers run beside the Windows and ARM stages,
# their output kept in a log; their stage comes last, waits for them, shows
# the log and gives their own time. They are started by a subshell that
# ends at once, so that this script is not their parent (their processor
# time would count towards the stage during which they end), and they
# write their status, time and processor time to a file of their own when
# they end. On a few cores they would only slow the others, and have their
# turn.
beside=()
stage_of() {
  local name=$1
  shift
  if ((jobs >= 8)); then
    local result=build-test-gcc/$name.result pid
    rm -f "$result"
    pid=$(
      (
        job=$BASHPID
        began=$SECONDS
        status=0
        "$@" || status=$?
        echo "$status $((SECONDS - began)) $(cpu_tenths "$job")" >"$result.new"
        mv "$result.new" "$result"
      ) >"build-test-gcc/$name.log" 2>&1 </dev/null &
      echo $!
    )
    beside+=("$name:$pid")
  else
    begin "$name"
    "$@"
  fi
}
stage_of fuzzers env FUZZ_SECONDS="${FUZZ_SECONDS:-30}" MORALFIX_FUZZ_BUILD=build-test-sanitize scripts/fuzz.sh
# The Windows and ARM programs are driven by the g++ build's end-to-end
# suite, not by one built for them alone.
export MORALFIX_HARNESS_BUILD=$PWD/build-test-gcc
# Not beside the rest: wine now and then fails to start a program on a
# machine under load.
begin "windows"
scripts/test-windows.sh
begin "arm"
scripts/test-arm.sh
# The x86-64 packages and the ZIP, built twice from two copies: the same bytes.
begin "reproducible"
bash tests/package/reproducible_test.sh
for entry in "${beside[@]}"; do
  name=${entry%%:*}
  begin "$name"
  # Until its file is there, or it has ended without one.
  while [[ ! -e build-test-gcc/$name.result ]] && kill -0 "${entry##*:}" 2>/dev/null; do sleep 1; done
  cat "build-test-gcc/$name.log"
  status=1
  [[ -e build-test-gcc/$name.result ]] && read -r status own_seconds own_cpu <"build-test-gcc/$name.result"
  ((status == 0)) || own_seconds=
  ((status == 0))
done
