#!/bin/sh
# SPDX-License-Identifier: MIT
# The README's dashboard recipe with a real broker: `laserpower watch --format jsonl` piped into
# mosquitto_pub -l, against the simulated meter, with a Mosquitto broker started for the test on
# 127.0.0.1 and a free port. The messages mosquitto_sub receives parse as JSON with rising times;
# a SIGTERM then ends watch with status 0 and mosquitto_pub with it.
# Usage: mosquitto_recipe_test.sh LASERPOWER LASERPOWER_METER_SIM
set -u
program=$1
sim=$2
. "$(dirname "$0")/shell_test_support.sh"
dir=$(mktemp -d)
sim_pid= broker_pid= watch_pid= pub_pid= sub_pid=
trap 'end_and_remove $watch_pid $pub_pid $sub_pid $broker_pid $sim_pid' EXIT
for tool in mosquitto mosquitto_pub mosquitto_sub python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps test installs it"
done
topic=lab/laser1/power
messages=5

start_simulated_meter

# A free port on the loopback interface, asked of the system; the broker takes it at once and is
# started again on another one should something have been quicker.
started=
for _ in 1 2 3; do
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$port" >"$dir/broker.conf"
    mosquitto -c "$dir/broker.conf" >"$dir/broker.log" 2>&1 &
    broker_pid=$!
    for _ in $(seq 50); do
        if mosquitto_pub -h 127.0.0.1 -p "$port" -t probe -m up 2>/dev/null; then
            started=yes
            break
        fi
        kill -0 "$broker_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$started" ] && break
    kill "$broker_pid" 2>/dev/null
    wait "$broker_pid" 2>/dev/null
    broker_pid=
done
[ -n "$started" ] || fail "the broker did not start: $(cat "$dir/broker.log")"

mosquitto_sub -h 127.0.0.1 -p "$port" -t "$topic" -C "$messages" -W 20 >"$dir/received" &
sub_pid=$!
sleep 0.5

# The recipe's pipe, through a named pipe so that each side's own status can be checked.
mkfifo "$dir/feed"
LASERPOWER_PORTS_DIR="$dir/ports" XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" watch --format jsonl >"$dir/feed" 2>"$dir/watch.err" &
watch_pid=$!
mosquitto_pub -h 127.0.0.1 -p "$port" -l -t "$topic" <"$dir/feed" &
pub_pid=$!

wait "$sub_pid"
status=$?
sub_pid=
[ "$status" -eq 0 ] || fail "mosquitto_sub ended with $status after: $(cat "$dir/received")"

kill -TERM "$watch_pid"
wait "$watch_pid"
status=$?
watch_pid=
[ "$status" -eq 0 ] || fail "watch ended with $status on SIGTERM: $(cat "$dir/watch.err")"
wait "$pub_pid"
status=$?
pub_pid=
[ "$status" -eq 0 ] || fail "mosquitto_pub ended with $status once watch had ended"

python3 - "$dir/received" "$messages" <<'PY' || fail "the messages are not as the recipe says"
import datetime, json, sys
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == int(sys.argv[2]), lines
last = None
for line in lines:
    message = json.loads(line)
    assert set(message) == {"time", "elapsed_s", "power", "unit"}, message
    time = datetime.datetime.fromisoformat(message["time"])
    assert time.utcoffset() is not None, message
    assert message["unit"] == "mW" and isinstance(message["power"], (int, float)), message
    assert last is None or time > last, (last, time)
    last = time
PY
echo "PASS: $messages messages through the broker on port $port"
