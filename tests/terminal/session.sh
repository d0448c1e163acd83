# Helpers shared by the terminal tests; sourced after sock, work and
# failures are set. TARGET names a tmux window of the server "$sock".

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tmux -L "$sock" capture-pane -p -t "$1"; }
row() { screen "$1" | sed -n "$(($2 + 1))p"; }
wait_for() {  # wait_for TARGET TEXT: until the screen shows TEXT (5 s at most)
  i=0
  while [ $i -lt 50 ]; do
    screen "$1" | grep -qF -- "$2" && return 0
    sleep 0.1; i=$((i + 1))
  done
  fail "waited for '$2'"; screen "$1"; return 1
}
# hold_pty: a pseudo-terminal held open by a process that never reads or
# writes it; sets pty to its path and holder to the process.
hold_pty() {
  script -qfc "tty >$work/pty; exec sleep 600" /dev/null </dev/null >/dev/null 2>&1 &
  holder=$!
  i=0
  while [ ! -s "$work/pty" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  pty=$(cat "$work/pty")
  [ -c "$pty" ] || { echo "FAIL: no pseudo-terminal"; exit 1; }
}
