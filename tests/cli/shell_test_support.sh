# SPDX-License-Identifier: MIT
# Sourced by the command line's shell tests, which keep their files in $dir and the simulated
# meter's program in $sim.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Ends the processes whose ids are given (empty ones are passed over) and removes $dir.
end_and_remove() {
    for pid in "$@"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$dir"
}

# Starts the simulated meter as COM1 in $dir/ports, its process id in $sim_pid.
start_simulated_meter() {
    "$sim" --ports-dir "$dir/ports" --com 1 >"$dir/sim.out" &
    sim_pid=$!
    for _ in $(seq 100); do
        [ -L "$dir/ports/COM1" ] && break
        sleep 0.05
    done
    [ -L "$dir/ports/COM1" ] || fail "the simulated meter did not link COM1"
}
