# Helpers for the companions' output cases, sourced after common.sh: the
# files no output may replace, made in a board folder, and their state.

# snapshot: every entry under the current directory but the tests' own
# out.txt and err.txt: its kind, mode, owner, size, link target and, for a
# regular file, a digest of its bytes.
snapshot() {
  find . -mindepth 1 ! -name out.txt ! -name err.txt -printf '%p %y %m %U:%G %s %l\n' | sort |
    while read -r path rest; do
      echo "$path $rest $( [ -f "$path" ] && [ ! -L "$path" ] && md5sum <"$path")"
    done
}

# refused_outputs HOLD_LOCK INPUT...: makes, in the board folder made by the
# board maker (the current directory), every kind of file an output must
# refuse, and lists them in `refused`: the inputs by another case, a link
# and a hard link, the board's own files the same ways, a statistics file
# the configuration names elsewhere, the work file, a read-only file, a file
# another process locks, a directory, a FIFO, a socket and, as root, a block
# device node. The lock is held until release_lock.
refused_outputs() {
  local hold_lock=$1 input
  shift
  refused=()
  for input in "$@"; do
    ln -s "$input" "$input.link"
    ln "$input" "$input.hard"
    refused+=("$(echo "$input" | tr '[:lower:][:upper:]' '[:upper:][:lower:]')" "$input.link"
      "$input.hard")
  done
  ln -s PCBSTATS.DAT stats.link
  ln PCBSTATS.DAT stats.hard
  mkdir MAIN
  printf 'main statistics' >MAIN/PCBSTATS.DAT
  sed -i '1s/.*/MAIN\\PCBSTATS.DAT\r/' Quorvelt.cfg
  printf 'work' >Quorvelt.Tmp
  # Another board's files, below this one: whichever board a file so named
  # belongs to, it is a board's.
  mkdir OTHER
  for input in Quorvelt.Dat PCBSTATS.DAT Quorvelt.cfg; do printf 'other %s' "$input" >"OTHER/$input"; done
  printf 'read-only' >ro.out
  chmod 444 ro.out
  printf 'locked' >locked.out
  coproc LOCK { "$hold_lock" locked.out; }
  local word
  read -r -u "${LOCK[0]}" word
  [ "$word" = locked ] || fail "the helper could not lock"
  mkdir dir.out
  mkfifo fifo.out
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' sock.out
  refused+=(QUORVELT.DAT quorvelt.cfg pcbstats.dat stats.link stats.hard 'MAIN\pcbstats.dat'
    Quorvelt.Tmp 'OTHER/quorvelt.dat' 'OTHER\PCBSTATS.DAT' 'OTHER/QUORVELT.CFG' 'OTHER/Quorvelt.Tmp'
    ro.out locked.out dir.out fifo.out sock.out)
  if [ "$(id -u)" -eq 0 ]; then
    # A loop device's number; refused before it is opened.
    mknod block.out b 7 250
    refused+=(block.out)
  fi
}

release_lock() {
  exec {LOCK[1]}>&-
  wait
}

# run_output NAME PROGRAM ARGS...: PROGRAM with each "@OUT" of ARGS as NAME;
# standard output in out.txt, standard error in err.txt, the status in `status`.
run_output() {
  local name=$1 program=$2 arg
  shift 2
  local args=()
  for arg; do args+=("${arg//@OUT/$name}"); done
  timeout 60 "$program" "${args[@]}" >out.txt 2>err.txt </dev/null
  status=$?
}

# refusals_case PROGRAM ARGS...: the output @OUT refused for every name of
# `refused` (refused_outputs), status 1 and the reason named, nothing changed.
refusals_case() {
  local target before
  for target in "${refused[@]}"; do
    before=$(snapshot)
    run_output "$target" "$@"
    [ "$status" -eq 1 ] || fail "$* onto $target: status $status"
    grep -qF ": $target: " err.txt || fail "$* onto $target: $(cat err.txt)"
    [ "$(snapshot)" = "$before" ] ||
      fail "$* onto $target changed: $(diff <(echo "$before") <(snapshot) | head -4)"
  done
}

# kinds_case PROGRAM ARGS...: as root, what stands under the output's name
# decides how it is written: a character device as a stream (a full one
# fails), a link followed to its target, a dangling link's target made,
# another user's 0600 file kept theirs and 0600, a new file the umask's.
kinds_case() {
  mknod null.dev c 1 3
  mknod full.dev c 1 7
  run_output null.dev "$@"
  [ "$status" -eq 0 ] && [ -c null.dev ] || fail "$* onto a device: status $status, $(stat -c %F null.dev)"
  run_output full.dev "$@"
  [ "$status" -eq 1 ] && [ -c full.dev ] || fail "$* onto a full device: status $status"
  grep -q ': full.dev: Disk is full' err.txt || fail "$* onto a full device: $(cat err.txt)"
  printf 'old' >target.out
  ln -s target.out link.out
  run_output link.out "$@"
  [ "$status" -eq 0 ] && [ -L link.out ] && [ "$(cat target.out)" != old ] ||
    fail "$* onto a link: status $status, $(stat -c %F link.out), target $(head -c 20 target.out)"
  ln -s made.out dangling.out
  run_output dangling.out "$@"
  [ "$status" -eq 0 ] && [ -L dangling.out ] && [ -s made.out ] || fail "$* onto a dangling link"
  printf 'theirs' >theirs.out
  chown 65534:65534 theirs.out
  chmod 600 theirs.out
  run_output theirs.out "$@"
  [ "$status" -eq 0 ] && [ "$(stat -c '%u:%g %a' theirs.out)" = "65534:65534 600" ] ||
    fail "$* onto another user's file: status $status, now $(stat -c '%u:%g %a' theirs.out)"
  [ "$(cat theirs.out)" != theirs ] || fail "$* did not replace another user's file"
  (umask 027 && run_output new.out "$@" && [ "$status" -eq 0 ]) || fail "$* onto a new file"
  [ "$(stat -c %a new.out)" = 640 ] || fail "$*: a new file under umask 027 is $(stat -c %a new.out)"
  rm -f null.dev full.dev target.out link.out dangling.out made.out theirs.out new.out
}

# shared_folder_case PROGRAM ARGS...: as root, the output @OUT named through
# a link in a sticky folder everyone may write (as /tmp), as the output's
# name or as a folder on its way: a link another user planted there is
# refused, status 1 and "Access denied", and its target, root's, keeps its
# bytes (a root-only folder gets no file); root's own link there is followed.
shared_folder_case() {
  mkdir -m 1777 shared
  mkdir -m 700 root.dir
  printf 'ROOT ONLY' >root.dir/file.out
  chmod 600 root.dir/file.out
  ln -s ../root.dir/file.out shared/planted.out
  ln -s ../root.dir shared/planted.dir
  chown -h 65534:65534 shared/planted.out shared/planted.dir
  local name
  for name in shared/planted.out shared/planted.dir/file.out shared/planted.dir/new.out; do
    run_output "$name" "$@"
    [ "$status" -eq 1 ] || fail "$* onto $name through another user's link: status $status"
    grep -qF ": $name: Access denied" err.txt || fail "$* onto $name: $(cat err.txt)"
    [ "$(cat root.dir/file.out)" = 'ROOT ONLY' ] && [ "$(ls -A root.dir)" = file.out ] ||
      fail "$* onto $name wrote in root's folder through another user's link: $(ls -A root.dir)"
  done
  chown -h 0:0 shared/planted.out shared/planted.dir
  run_output shared/planted.out "$@"
  [ "$status" -eq 0 ] && [ "$(cat root.dir/file.out)" != 'ROOT ONLY' ] ||
    fail "$* through root's own link: status $status: $(cat err.txt)"
  run_output shared/planted.dir/new.out "$@"
  [ "$status" -eq 0 ] && [ -s root.dir/new.out ] ||
    fail "$* through root's own link to a folder: status $status: $(cat err.txt)"
  rm -rf shared root.dir
}

# full_disk_case PROGRAM ARGS...: as root, a disk that fills as the output is
# written keeps the old file whole and leaves no temporary; status 1, "Disk is full".
full_disk_case() {
  unshare -m true 2>/dev/null || skip "no private mount namespace here (unshare -m)"
  local program=$1
  shift
  unshare -m bash -c '
    mkdir -p disk && mount -t tmpfs -o size=16k tmpfs disk || exit 3
    printf "good old file" >disk/old.out
    head -c 1M /dev/zero >disk/filler 2>/dev/null
    program=$1
    shift
    args=()
    for arg; do args+=("${arg//@OUT/disk/old.out}"); done
    "$program" "${args[@]}" >out.txt 2>err.txt </dev/null
    echo $? >status.txt
    cat disk/old.out >old.after
    ls -A disk >left.txt' bash "$program" "$@"
  [ $? -eq 3 ] && skip "cannot mount a tmpfs"
  [ "$(cat status.txt)" = 1 ] || fail "$* on a full disk: status $(cat status.txt)"
  grep -q 'disk/old.out: Disk is full' err.txt || fail "$* on a full disk: $(cat err.txt)"
  [ "$(cat old.after)" = "good old file" ] || fail "$* on a full disk lost the old file"
  [ "$(sort left.txt | tr '\n' ' ')" = "filler old.out " ] || fail "$* left: $(cat left.txt)"
}

# root_in_board_case FOLDER PROGRAM ARGS...: as root, in FOLDER (a board the
# caller made, given to an unprivileged user here), the output @OUT as a link
# planted to a root-only file or to a new name in a root-only folder is
# refused and reaches nothing there; a new output is the folder owner's.
root_in_board_case() {
  local folder=$1 link secret_before
  shift
  chmod 755 "$scratch"
  mkdir -p -m 700 "$scratch/secret"
  printf 'ROOT ONLY SECRET' >"$scratch/secret/target"
  chmod 600 "$scratch/secret/target"
  secret_before=$(cd "$scratch/secret" && snapshot)
  chown -R 65534:65534 "$folder"
  (
    cd "$folder" || exit
    for link in ../secret/target ../secret/NEW.OUT; do
      ln -sfn "$link" planted.out
      chown -h 65534:65534 planted.out
      run_output planted.out "$@"
      [ "$status" -eq 1 ] || fail "$* onto a link to $link: status $status"
      grep -q ': planted.out: Access denied' err.txt || fail "$* onto a link to $link: $(cat err.txt)"
    done
    rm -f planted.out
    run_output fresh.out "$@"
    [ "$status" -eq 0 ] || fail "$* in the user's folder: status $status: $(cat err.txt)"
    [ "$(stat -c %u:%g fresh.out)" = 65534:65534 ] || fail "$* made $(stat -c %U fresh.out)'s file"
    rm -f fresh.out
    exit "$failures"
  ) || failures=$((failures + 1))
  [ "$(cd "$scratch/secret" && snapshot)" = "$secret_before" ] || fail "$*: the root-only folder changed"
}
