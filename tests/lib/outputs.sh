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
    Quorvelt.Tmp ro.out locked.out dir.out fifo.out sock.out)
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
