# The cases of the stage, sourced by run.sh, and how each is judged against
# the reference: the same game run by the same user in a directory of the
# scratch tmpfs. A case that fails leaves its reason in `why`.

# name, the game's format, whether it has ALLIES.DAT, its names' case, and
# what is done: one run (with its door switches), a look, two runs at once,
# or a run on a disk with no room left.
case_table=(
  "current     current yes upper run"
  "older       older   yes upper run"
  "no-allies   current no  upper run"
  "lower       current yes lower run"
  "lower-older older   no  lower run"
  "debug       current yes upper run /DEBUG"
  "check       older   no  upper check"
  "two         older   no  upper two"
  "full        older   yes upper full"
)
all_cases=()
for row in "${case_table[@]}"; do all_cases+=("${row%% *}"); done

# case_row CASE: the case's row in format, allies, names, action, switches.
case_row() {
  local row name
  for row in "${case_table[@]}"; do
    read -r name format allies names action switches <<<"$row"
    [[ $name == "$1" ]] && return
  done
  return 1
}

# as_user USER COMMAND...: COMMAND as the owner (its ids and no other
# groups), else as root.
as_user() {
  local user=$1
  shift
  if [[ $user == owner ]]; then
    setpriv --reuid="$owner_id" --regid="$owner_id" --clear-groups "$@"
  else
    "$@"
  fi
}

# run_moralfix USER DIR OUT ARGUMENTS...: a run in DIR, its standard output,
# standard error and status in OUT.out, OUT.err and OUT.status.
run_moralfix() {
  local user=$1 dir=$2 out=$3
  shift 3
  (cd "$dir" && as_user "$user" timeout 30 "$moralfix" "$@") >"$out.out" 2>"$out.err"
  echo $? >"$out.status"
}

# lay_case FIXTURES DIR CASE USER: the case's game in DIR, the owner's but
# for root's own games, where the disk keeps owners.
lay_case() {
  local fixtures=$1 dir=$2 case=$3 user=$4
  case_row "$case" && lay_game "$fixtures" "$dir" "$format" "$allies" "$names" || return
  [[ $user != root && $keeps_modes == yes ]] && chown -R "$owner_id:$owner_id" "$dir"
  return 0
}

# make_reference FIXTURES REF USER: each case's game laid in REF/CASE and
# run there as USER, on the scratch tmpfs; the look's output in
# REF/CASE.look, a run's in REF/CASE.run, a second run's in REF/CASE.second.
make_reference() {
  local fixtures=$1 ref=$2 user=$3 case
  keeps_modes=yes
  mkdir -p "$ref"
  for case in "${all_cases[@]}"; do
    lay_case "$fixtures" "$ref/$case" "$case" "$user" || return
    case $action in
      check) run_moralfix "$user" "$ref/$case" "$ref/$case.look" --check ;;
      two)
        run_moralfix "$user" "$ref/$case" "$ref/$case.run"
        run_moralfix "$user" "$ref/$case" "$ref/$case.second"
        ;;
      *) run_moralfix "$user" "$ref/$case" "$ref/$case.run" $switches ;;
    esac
  done
}

# same_output OUT REF DIR REFDIR: the same status, standard output and
# standard error (the game directory's path in it taken as the same).
same_output() {
  local out=$1 ref=$2
  [[ $(<"$out.status") == $(<"$ref.status") ]] || {
    why="status $(<"$out.status") where the reference ends $(<"$ref.status"): $(tail -n 1 "$out.err")"
    return 1
  }
  cmp -s "$out.out" "$ref.out" || {
    why="standard output: $(head -c 300 "$out.out" | tr '\n' '|')"
    return 1
  }
  [[ $(sed "s|$3|GAME|g" "$out.err") == $(sed "s|$4|GAME|g" "$ref.err") ]] || {
    why="standard error: $(tr '\n' '|' <"$out.err")"
    return 1
  }
}

# A DEBUG.LOG, its times taken out.
debug_log_lines() { sed -E 's/^(DEBUG STARTED) \([^)]*\)/\1 (TIME)/' "$1"; }

# listing DIR: the names the directory holds, as ls reads them.
listing() { (cd "$1" && LC_ALL=C ls -A); }

# same_files DIR REFDIR: DIR lists the names REFDIR lists (in lower case
# where the disk folds them), and each file read by the name listed holds
# the bytes of the reference's; owners and permission bits too where the
# disk keeps them.
same_files() {
  local dir=$1 ref=$2 got want name refname
  got=$(listing "$dir") || {
    why="ls failed"
    return 1
  }
  want=$(listing "$ref")
  [[ $folds == yes ]] && want=$(LC_ALL=C sort <<<"${want,,}")
  [[ $got == "$want" ]] || {
    why="ls shows ${got//$'\n'/ }, where the reference holds ${want//$'\n'/ }"
    return 1
  }
  for name in $got; do
    refname=$name
    [[ $folds == yes ]] && for refname in $(listing "$ref"); do [[ ${refname,,} == "$name" ]] && break; done
    if [[ ${name^^} == DEBUG.LOG ]]; then
      [[ $(debug_log_lines "$dir/$name") == $(debug_log_lines "$ref/$refname") ]] && continue
      why="$name differs from the reference's: $(tr '\r\n' '||' <"$dir/$name")"
      return 1
    fi
    cmp -s "$dir/$name" "$ref/$refname" || {
      why="$name read by that name: $(cmp "$dir/$name" "$ref/$refname" 2>&1 | sed "s|$dir/||; s|$ref/|reference |")"
      return 1
    }
  done
  [[ $keeps_modes == yes ]] || return 0
  got=$(cd "$dir" && LC_ALL=C stat -c '%n %a %u %g' $(listing .))
  want=$(cd "$ref" && LC_ALL=C stat -c '%n %a %u %g' $(listing .))
  [[ $got == "$want" ]] || {
    why="modes and owners: ${got//$'\n'/, }, where the reference's are ${want//$'\n'/, }"
    return 1
  }
}

# snapshot DIR: every file's name, size, mode, owner, mtime, ctime and
# checksum, and the directory's own; the overlay's upper layer too.
snapshot() {
  (cd "$1" && LC_ALL=C stat -c '%n %s %a %u %g %y %z' . $(listing .) && cksum $(listing .))
  [[ -z $upper ]] || (cd "$upper" && find . -printf '%p %y %s %m %U %G %T@ %C@\n' | LC_ALL=C sort)
}

# changed BEFORE AFTER: what differs, for the reason.
changed() { diff <(echo "$1") <(echo "$2") | grep '^[<>]' | tr '\n' '|'; }

# run_case CASE USER DIR REF OUT: runs the case in DIR, judged against REF
# (the reference's CASE), the runs' output kept in OUT.*; ends 0 (pass) or
# 1, or 2 where the case has no meaning on this disk.
run_case() {
  local case=$1 user=$2 dir=$3 ref=$4 out=$5 before after
  case_row "$case" || return
  if [[ $expect == readonly ]]; then
    [[ $action == full ]] && return 2
    before=$(snapshot "$dir")
    local runs=("$out.run") run
    case $action in
      check) run_moralfix "$user" "$dir" "$out.run" --check ;;
      two)
        run_moralfix "$user" "$dir" "$out.run" &
        run_moralfix "$user" "$dir" "$out.second"
        wait
        runs+=("$out.second")
        ;;
      *) run_moralfix "$user" "$dir" "$out.run" $switches ;;
    esac
    for run in "${runs[@]}"; do
      [[ $(<"$run.status") == 150 && $(tail -n 1 "$run.err") == *"Read-only file system"* ]] || {
        why="status $(<"$run.status") where a read-only disk ends 150: $(tail -n 1 "$run.err")"
        return 1
      }
    done
    after=$(snapshot "$dir")
    [[ $before == "$after" ]] || why="changed: $(changed "$before" "$after")"
    [[ $before == "$after" ]]
    return
  fi
  case $action in
    run)
      run_moralfix "$user" "$dir" "$out.run" $switches
      same_output "$out.run" "$ref.run" "$dir" "$ref" && same_files "$dir" "$ref"
      ;;
    check)
      # The look changes nothing: not a byte, a time, or the overlay's upper
      # layer.
      before=$(snapshot "$dir")
      run_moralfix "$user" "$dir" "$out.look" --check
      after=$(snapshot "$dir")
      same_output "$out.look" "$ref.look" "$dir" "$ref" || return
      [[ $before == "$after" ]] || why="the look changed: $(changed "$before" "$after")"
      [[ $before == "$after" ]]
      ;;
    two)
      run_moralfix "$user" "$dir" "$out.run" &
      run_moralfix "$user" "$dir" "$out.second"
      wait
      # Either may have taken the lock first.
      if cmp -s "$out.run.out" "$ref.second.out"; then
        same_output "$out.run" "$ref.second" "$dir" "$ref" && same_output "$out.second" "$ref.run" "$dir" "$ref"
      else
        same_output "$out.run" "$ref.run" "$dir" "$ref" && same_output "$out.second" "$ref.second" "$dir" "$ref"
      fi && same_files "$dir" "$ref"
      ;;
    full)
      [[ $fill == none ]] && return 2
      # A conversion that runs out of room keeps the old files whole and
      # leaves no .TMP; once the room is given back, a run completes.
      before=$(cd "$dir" && listing . && cksum $(listing .))
      fill_up "$run_root" "$out"
      run_moralfix "$user" "$dir" "$out.full"
      after=$(cd "$dir" && listing . && cksum $(listing .))
      give_back "$run_root"
      # The status of what the disk answered when it was full: 101 for no
      # room, 5 where it refuses (fusefat answers EPERM).
      local due
      case $fill_reason in
        "No space left on device") due=101 ;;
        "Operation not permitted") due=5 ;;
        *)
          why="the full disk answered \"$fill_reason\""
          return 1
          ;;
      esac
      [[ $(<"$out.full.status") == "$due" && $(tail -n 1 "$out.full.err") == *": $fill_reason"*"(status $due)" ]] || {
        why="status $(<"$out.full.status") on a full disk, where $due ($fill_reason) is due: $(tail -n 1 "$out.full.err")"
        return 1
      }
      [[ $before == "$after" ]] || {
        why="the failed run changed: $(changed "$before" "$after")"
        return 1
      }
      run_moralfix "$user" "$dir" "$out.run"
      same_output "$out.run" "$ref.run" "$dir" "$ref" && same_files "$dir" "$ref"
      ;;
  esac
}

# fill_up ROOT OUT and give_back ROOT: the disk's room (or its inodes) taken
# by root's files, in ever smaller writes until none goes in, then 10 KiB
# of it freed, so that a conversion runs out in the middle of its new file;
# and all given back. The disk's answer to the last write is left in
# fill_reason. Most of the room is taken by fallocate where the disk can,
# which writes nothing into a loop image.
fill_up() {
  local root=$1 out=$2 i=0 size
  mkdir "$root/filled"
  if [[ $fill == inodes ]]; then
    while : 2>"$out.fill" >"$root/filled/$i"; do ((i += 1)); done
  else
    size=$(df -B1 --output=avail "$root" | tail -n 1)
    fallocate -l "$((size * 9 / 10))" "$root/filled/most" 2>/dev/null
    for size in 1M 64k 4k 512; do
      dd if=/dev/zero of="$root/filled/$size" bs="$size" status=none 2>"$out.fill"
      sync -f "$root" 2>/dev/null
    done
    truncate -s -10K "$root/filled/1M"
    sync -f "$root" 2>/dev/null
  fi
  fill_reason=$(tail -n 1 "$out.fill")
  fill_reason=${fill_reason##*: }
}
give_back() { rm -rf "$1/filled"; }
