# The games the file-system stage lays out, sourced by run.sh: the example
# game of examples/ (current format) and an older-format one made here, in
# upper-case names or in lower-case ones, with or without ALLIES.DAT.

# make_fixtures DIR: the files the games are laid from, made once: the
# example game's, an ALLIES.DAT, and the older PLANETS.VT (100 records of
# 10 bytes, byte b of record i being (10 i + b) * 13 + 1, so that no morale
# is 100) and USERS.VT (100 records of 64 bytes: "Pilot i" and "World 7i"
# after their length bytes, space-filled, the value i at 63).
make_fixtures() {
  local dir=$1 i b hex record file
  mkdir -p "$dir/current" "$dir/older"
  cp examples/VANTORRA.CFG examples/UPDATE.VT examples/MAP-A.VT examples/PLANETS.VT examples/USERS.VT "$dir/current"
  head -c 1400 examples/USERS.VT >"$dir/ALLIES.DAT"
  cp examples/VANTORRA.CFG examples/UPDATE.VT examples/MAP-A.VT "$dir/older"
  file=
  for ((i = 0; i < 100; i++)); do
    for ((b = 0; b < 10; b++)); do
      printf -v hex '\\x%02x' $((((i * 10 + b) * 13 + 1) & 255))
      file+=$hex
    done
  done
  printf '%b' "$file" >"$dir/older/PLANETS.VT"
  : >"$dir/older/USERS.VT"
  for ((i = 0; i < 100; i++)); do
    local name="Pilot $i" world="World $((i * 7))"
    printf -v record '\\x%02x%-25s\\x%02x%-36s\\x%02x' ${#name} "$name" ${#world} "$world" "$i"
    printf '%b' "$record" >>"$dir/older/USERS.VT"
  done
  [[ $(stat -c %s "$dir/older/PLANETS.VT") == 1000 && $(stat -c %s "$dir/older/USERS.VT") == 6400 ]] || {
    echo "the older game's files are not of 1000 and 6400 bytes" >&2
    return 1
  }
}

# lay_game FIXTURES DIR FORMAT ALLIES NAMES: a game directory DIR of the
# FORMAT (current, older) with ALLIES.DAT or without (yes, no), its names
# in upper or lower case (upper, lower).
lay_game() {
  local fixtures=$1 dir=$2 format=$3 allies=$4 names=$5 f name files
  files=("$fixtures/$format"/*)
  [[ $allies == yes ]] && files+=("$fixtures/ALLIES.DAT")
  mkdir "$dir" || return
  for f in "${files[@]}"; do
    name=${f##*/}
    [[ $names == lower ]] && name=${name,,}
    cp "$f" "$dir/$name" || return
  done
}
