# The harness of the terminal tests, sourced by each of them: tmux windows
# on a server of the test's own, their screens read as text, the waits,
# a pseudo-terminal held open for COM1, macpartner behind a COM1 link, the
# clean-up, and the one way a test ends.
#
#   bin=$(cd "${1:?usage: NAME_test.sh BIN_DIR}" && pwd)
#   . "$(dirname "$0")/session.sh"
#   need_programs ztmac ...     # each built in "$bin", or the test ends
#   session_begin NAME          # sock, work, failures, the clean-up trap
#   ...                         # fail records a failure and goes on
#   session_end                 # "NAME ok" and 0, or "N failure(s)" and 1
#
# A test that cannot go on after a failure sets stop_on_failure=1: its
# first failure then ends it through session_end. With fail_screen set to
# a target, every failure shows that window's screen.
#
# TARGET names a tmux window (session) of the server "$sock".

# need_programs PROGRAM...: each is built in "$bin", or the test ends.
need_programs() {
  for _p in "$@"; do
    [ -x "$bin/$_p" ] || { echo "FAIL: $bin/$_p not built"; exit 1; }
  done
}

# session_begin NAME: the server name, a work folder and the failure count
# (each kept when already set), and the clean-up on every way out.
session_begin() {
  session_name=$1
  : "${sock:=ztmac_${1}_$$}"
  [ -n "${work:-}" ] || work=$(mktemp -d)
  failures=${failures:-0}
  stop_on_failure=${stop_on_failure:-0}
  holder=${holder:-}
  partner=${partner:-}
  export LC_ALL=C.UTF-8
  # Saved settings land in the work folder, never in the user's own.
  export XDG_CONFIG_HOME="$work/.config"
  trap session_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# session_cleanup: the server and its programs, the partner (COM1's link
# first, so that nothing reopens its pseudo-terminal once another line may
# have its number), the held pseudo-terminal, the work folder. A test with
# more to end defines session_cleanup_extra.
session_cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  command -v session_cleanup_extra >/dev/null 2>&1 && session_cleanup_extra
  stop_partner
  [ -n "${holder:-}" ] && kill "$holder" 2>/dev/null
  holder=
  [ -n "${work:-}" ] && rm -rf "$work"
}

# session_end: the one exit of every test.
session_end() {
  trap - EXIT
  session_cleanup
  if [ "${failures:-0}" -ne 0 ]; then
    echo "${session_name:-test}: $failures failure(s)"
    exit 1
  fi
  echo "${session_name:-test} ok"
  exit 0
}

# fail MESSAGE: records a failure (and ends the test when it cannot go on).
fail() {
  echo "FAIL: $*"
  if [ -n "${fail_screen:-}" ]; then
    echo "---- screen of $fail_screen"
    screen "$fail_screen"
    echo "----"
  fi
  failures=$((failures + 1))
  [ "${stop_on_failure:-0}" = 1 ] && session_end
  return 0
}

# start_window NAME [COLUMNS ROWS [COMMAND]]: a new window (80 x 25 by
# default) in the work folder running COMMAND, by default a shell with the
# prompt "$ " and no locale of its own.
start_window() {
  tmux -L "$sock" -f /dev/null new-session -d -s "$1" -x "${2:-80}" -y "${3:-25}" -c "$work" \
    "${4:-env -u LANG -u LC_ALL PS1='$ ' sh}"
  sleep 0.2
}

# on_server ARGUMENT...: a tmux command on the test's own server.
on_server() { tmux -L "$sock" "$@"; }
screen() { tmux -L "$sock" capture-pane -p -t "$1" 2>/dev/null; }
# row TARGET N: row N (from 0) of the screen.
row() { screen "$1" | sed -n "$(($2 + 1))p"; }
# keys TARGET KEY...: tmux key names; text TARGET STRING: the characters.
keys() { _t=$1; shift; tmux -L "$sock" send-keys -t "$_t" "$@"; }
text() { tmux -L "$sock" send-keys -t "$1" -l "$2"; }
# colours TARGET N: row N with its colours, tmux's SGR sequences, ESC
# shown as "~"; has_colours TARGET N TEXT WHAT: the row holds TEXT so.
colours() { tmux -L "$sock" capture-pane -p -e -t "$1" | sed -n "$(($2 + 1))p" | tr '\033' '~'; }
has_colours() { colours "$1" "$2" | grep -qF -- "$3" || fail "row $2: $4"; }
# pc_cell / mac_cell TARGET N: the PC pane (columns 1-37) and the Macintosh
# pane (42-78) of row N (the frame line at column 40 is several bytes long:
# cut after it).
pc_cell() { row "$1" "$2" | cut -c2-38; }
mac_cell() { row "$1" "$2" | sed 's/^[^║]*║.//' | cut -c1-37; }
# double_line N: N double horizontal lines, as the frames draw them.
double_line() { printf '%*s' "$1" '' | sed 's/ /═/g'; }
# expect GOT WANTED WHAT: the value is what it should be.
expect() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }

# show_unless_failing TARGET: the screen, unless fail shows it anyway.
show_unless_failing() { [ "${fail_screen:-}" = "$1" ] || screen "$1"; }

# wait_for TARGET TEXT [TENTHS]: until the screen shows TEXT (5 s unless
# told); a failure shows the screen and returns 1.
wait_for() {
  _i=0
  while [ $_i -lt "${3:-50}" ]; do
    screen "$1" | grep -qF -- "$2" && return 0
    sleep 0.1; _i=$((_i + 1))
  done
  show_unless_failing "$1"
  fail "waited for '$2'"
  return 1
}
# wait_row TARGET ROW TEXT [TENTHS]: until the row holds TEXT.
wait_row() {
  _i=0
  while [ $_i -lt "${4:-50}" ]; do
    row "$1" "$2" | grep -qF -- "$3" && return 0
    sleep 0.1; _i=$((_i + 1))
  done
  show_unless_failing "$1"
  fail "row $2 does not show '$3': '$(row "$1" "$2")'"
  return 1
}
# expect_row TARGET ROW TEXT: the row reads exactly TEXT (trailing blanks
# aside); settle_row: the same, waiting up to 5 s for it.
expect_row() {
  got=$(row "$1" "$2" | sed 's/ *$//')
  want=$(printf '%s' "$3" | sed 's/ *$//')
  [ "$got" = "$want" ] || { fail "$1 row $2: got '$got', expected '$want'"; return 1; }
}
settle_row() {
  _i=0
  while [ $_i -lt 50 ] && [ "$(row "$1" "$2" | sed 's/ *$//')" != "$(printf '%s' "$3" | sed 's/ *$//')" ]; do
    sleep 0.1; _i=$((_i + 1))
  done
  expect_row "$@"
}
# wait_file PATH: until the file holds something (5 s at most); 1 if not.
wait_file() {
  _i=0
  while [ $_i -lt 50 ] && [ ! -s "$1" ]; do sleep 0.1; _i=$((_i + 1)); done
  [ -s "$1" ]
}
# settled FILE: until a file of the work folder has been written (5 s).
settled() {
  wait_file "$work/$1"
  sleep 0.1
}
# mkey TARGET KEY TEXT [TRIES]: while the Macintosh pane is active each key
# read probes the link, and a key typed during a probe is lost (as on the
# PC): sends KEY until the message line (row 23) shows TEXT, at most TRIES
# times (3 unless told), 2 s each.
mkey() {
  _n=0
  while [ $_n -lt "${4:-3}" ]; do
    keys "$1" "$2"
    _i=0
    while [ $_i -lt 20 ]; do
      row "$1" 23 | grep -qF -- "$3" && return 0
      sleep 0.1; _i=$((_i + 1))
    done
    _n=$((_n + 1))
  done
  show_unless_failing "$1"
  fail "key $2 did not bring '$3' to the message line"
  return 1
}
# wait_exit TARGET: until a line begins with the printed exit code "EXIT=".
wait_exit() {
  _i=0
  while [ $_i -lt 50 ]; do
    screen "$1" | grep -qE '^EXIT=[0-9]+' && return 0
    sleep 0.1; _i=$((_i + 1))
  done
  show_unless_failing "$1"
  fail "waited for the exit code"
  return 1
}

# hold_pty: a pseudo-terminal held open by a process that never reads or
# writes it; sets pty to its path and holder to the process.
hold_pty() {
  script -qfc "tty >$work/pty; exec sleep 600" /dev/null </dev/null >/dev/null 2>&1 &
  holder=$!
  wait_file "$work/pty"
  pty=$(cat "$work/pty")
  [ -c "$pty" ] || { fail "no pseudo-terminal"; exit 1; }
}

# start_partner ROOT [OPTION...]: macpartner serving ROOT on a
# pseudo-terminal, reached as COM1 through the link "$partner_link"
# ($work/com1); partner is its process. A partner started again is the
# same COM1.
start_partner() {
  partner_link=$work/com1
  : >"$work/partner.pty"
  "$bin/macpartner" --root "$@" --pty >"$work/partner.pty" 2>>"$work/partner.log" &
  partner=$!
  wait_file "$work/partner.pty" || { fail "macpartner printed no pseudo-terminal"; return 1; }
  ln -sfn "$(head -n 1 "$work/partner.pty")" "$partner_link"
}
# stop_partner: the link first, then the partner.
stop_partner() {
  [ -n "${partner_link:-}" ] && [ -L "$partner_link" ] && rm -f "$partner_link"
  if [ -n "${partner:-}" ]; then
    kill "$partner" 2>/dev/null
    wait "$partner" 2>/dev/null
  fi
  partner=
  return 0
}

# start_ztmac TARGET FOLDER [VARIABLE=VALUE...]: ztmac in a new 80 x 25
# window, started in FOLDER with drive C: the folder "$work/c", COM1 the
# partner's link (or the held pseudo-terminal when no partner was started)
# and no COM2; each VARIABLE=VALUE is set after these and so overrides them.
# The command is "$ztmac_command" when set (a program found along PATH).
# Its exit code follows as "EXIT=N"; the window stays 30 s after the
# program ends, for its last screen.
start_ztmac() {
  _t=$1; _dir=$2; shift 2
  _env="ZTMAC_DRIVE_C='$work/c' ZTMAC_COM1='${partner_link:-${pty:-}}' ZTMAC_COM2=/nonexistent"
  for _a in "$@"; do _env="$_env ${_a%%=*}='${_a#*=}'"; done
  _cmd="'$bin/ztmac'"
  [ -n "${ztmac_command:-}" ] && _cmd=$ztmac_command
  start_window "$_t" 80 25 "cd '$_dir' && env $_env $_cmd; echo EXIT=\$?; sleep 30"
}
