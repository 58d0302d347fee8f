#!/usr/bin/env bash
# The example as a person uses it: on a virtual display, with real key presses, it types a login
# and a password, asks for help, saves and leaves; then both files and the exit status are
# checked. Arguments: the example program and the folder of the configuration fixtures.
set -euo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "tormel test: $*" >&2
  [ -f "$work/err.txt" ] && cat "$work/err.txt" >&2
  exit 1
}

# Without a display the window says why and returns, leaving its host running.
status=0
(cd "$work" && env -u DISPLAY -u QT_QPA_PLATFORM "$program" >out.txt 2>err.txt) || status=$?
[ "$status" -eq 1 ] || fail "without a display the example ended with $status"
grep -q 'no display' "$work/err.txt" || fail "without a display nothing was said"

# A display that nobody uses: the server picks a free number and writes it when it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "the virtual display did not start: $(cat "$work/xvfb.log")"
display=:$(head -n 1 "$work/display")
export DISPLAY=$display SETORIX_KEYS=$work/keys.ini
# In the sanitizer build the leak checker cannot stop the toolkit's threads at exit; the
# window's leaks are checked in process by its own tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
unset QT_QPA_PLATFORM

cp "$program" "$work/tormel"
cp "$data/full.cfg" "$work/yelt.cfg"
cd "$work"
./tormel >out.txt 2>err.txt &
tormel=$!
pids+=("$tormel")

window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" >/dev/null || fail "no window $1"; }
key() { xdotool key --delay 40 "$@"; sleep 0.3; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.3; }

window '^Tormel$'
key alt+l
type_text sa
key alt+w
type_text pw
key F1
window '^VornQG Configuration Setting Help$'
key Return
key alt+s
window '^VornQG - Configuration Setting$'
key Return
key alt+x

for _ in $(seq 100); do kill -0 "$tormel" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$tormel" || status=$?
[ "$status" -eq 0 ] || fail "the window returned $status"
grep -q '^tormel: configuration saved$' out.txt || fail "no saved result: $(cat out.txt)"
cmp -s yelt.cfg "$data/full_saved.cfg" || fail "yelt.cfg differs: $(diff yelt.cfg "$data/full_saved.cfg")"

# The credentials file, decoded here from the format's definition and the key file.
python3 - <<'PYTHON' || fail "yelt.pwd does not hold the login typed"
import configparser, hashlib, os, stat
keys = configparser.ConfigParser()
keys.read("keys.ini")
phrase = keys["Credentials"]["PassPhrase"].encode()
shift = int(keys["Credentials"]["NameShift"])
data = open("yelt.pwd", "rb").read()
assert len(data) == 4100 and int.from_bytes(data[:4], "little") == 1002
assert stat.S_IMODE(os.stat("yelt.pwd").st_mode) == 0o600
key = hashlib.md5(phrase).digest()[:5] + bytes(11)
s = list(range(256)); j = 0
for i in range(256):
    j = (j + s[i] + key[i % 16]) & 255; s[i], s[j] = s[j], s[i]
used = 4 + 2 + 2
plain = bytearray(); i = j = 0
for byte in data[4:4 + used]:
    i = (i + 1) & 255; j = (j + s[i]) & 255; s[i], s[j] = s[j], s[i]
    plain.append(byte ^ s[(s[i] + s[j]) & 255])
unshift = lambda b: bytes((c - shift) & 255 for c in b)
assert plain[0:2] == b"\x02\x00" and unshift(plain[2:4]) == b"sa"
assert plain[4:6] == b"\x02\x00" and unshift(plain[6:8]) == b"pw"
assert data[4 + used:] == bytes(4096 - used)
PYTHON
echo "tormel test: typed, asked for help, saved and left"
