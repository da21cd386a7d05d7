# shellcheck shell=bash
# shellcheck disable=SC2154 # $bin and $job_name are the caller's
# Shared by scripts/main-job and scripts/desktop-demo (sourced, not run): the demo account both
# seed the sandbox with, and the steps that set the product up against the sandbox inside a
# results folder of the caller's. The caller sets $job_name (the prefix of every message) and
# $bin (the built programs) first; the functions set the variables they name.

# The demo account's password is test data of the sandbox; it reaches the sandbox and lumiveilctl
# on standard input only (a command line is readable by every local user). Its settings start
# wide open: public audiences, everyone may look it up or send friend requests, public search on
# (see sandbox/README.md for the seed format).
demo_id=100001
demo_email=demo@example.com
demo_password=demo-password
demo_settings='{"composer":"public","follow":"public","findemail":"everyone","findphone":"everyone","canfriend":"everyone","publicSearch":true,"others":"everyone","tagging":"everyone","tagReview":false,"tagApproval":false,"old_versions":"public"}'

# new_results_folder NAME: a new folder ${XDG_STATE_HOME:-$HOME/.local/state}/NAME/<date-time>,
# chosen from the caller's environment before the product's roots are moved into it. Sets
# $results to its absolute path.
new_results_folder() {
    local state_home=${XDG_STATE_HOME:-$HOME/.local/state}
    results="$state_home/$1/$(date +%Y-%m-%d-%H%M%S)"
    [ -e "$results" ] && results="$results-$$"
    mkdir -p "$results"
    results=$(cd "$results" && pwd)
}

# keep_product_below RESULTS SCRATCH: everything the product stores goes below RESULTS (registry
# hives, data, reports, logs); its cache is scratch. The runtime folder is the caller's choice.
keep_product_below() {
    export LUMIVEIL_SYSTEM_ROOT="$1/system"
    export XDG_DATA_HOME="$1/data" XDG_STATE_HOME="$1/state" XDG_CONFIG_HOME="$1/config"
    export XDG_CACHE_HOME="$2/cache"
    mkdir -p "$LUMIVEIL_SYSTEM_ROOT" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
}

# start_demo_sandbox: LumiveilSandbox on a free loopback port, seeded with the demo account. The
# site's state is kept: $results/sandbox-state.json shows its settings afterwards; its output
# goes to $results/sandbox.out and .err. It prints its admin token second; its admin endpoints
# answer nothing without it. Sets $sandbox_pid, $facebook (the site's address) and $service (the
# maker's service's endpoint); when the sandbox does not start, says so and ends the script.
start_demo_sandbox() {
    local seed
    seed=$(printf '{"accounts":[{"id":"%s","email":"%s","password":"%s","name":"Demo User","username":"demo.user","settings":%s}]}' \
        "$demo_id" "$demo_email" "$demo_password" "$demo_settings")
    printf '%s' "$seed" | "$bin/LumiveilSandbox" --port 0 --seed - --state "$results/sandbox-state.json" \
        --exit-with-parent >"$results/sandbox.out" 2>"$results/sandbox.err" &
    sandbox_pid=$!
    for _ in $(seq 1 100); do
        grep -q '^site Facebook ' "$results/sandbox.out" 2>/dev/null && break
        kill -0 "$sandbox_pid" 2>/dev/null || { cat "$results/sandbox.err" >&2; echo "$job_name: the sandbox did not start" >&2; exit 1; }
        sleep 0.1
    done
    facebook=$(sed -n 's/^site Facebook //p' "$results/sandbox.out")
    [ -n "$facebook" ] || { echo "$job_name: the sandbox printed no Facebook address" >&2; exit 1; }
    service=$(sed -n 's/^site Service //p' "$results/sandbox.out")
    [ -n "$service" ] || { echo "$job_name: the sandbox printed no address of the maker's service" >&2; exit 1; }
}

# stop_demo_sandbox: for the caller's clean-up; nothing when it did not start.
stop_demo_sandbox() {
    [ -n "${sandbox_pid:-}" ] && kill "$sandbox_pid" 2>/dev/null && wait "$sandbox_pid" 2>/dev/null || true
}

# point_agent_at_sandbox: the site's address in the machine's Sites key, for the agent to use, and
# the sandbox's copy of the maker's service as the one the agent mails and uploads through.
point_agent_at_sandbox() {
    "$bin/lumiveil-reg" set 'HKLM\Software\Vantorel\Lumiveil\Sites' Facebook --type sz --data "$facebook"
    "$bin/lumiveil-reg" set 'HKLM\Software\Vantorel\Lumiveil\Service' Endpoint --type sz --data "$service"
    "$bin/lumiveil-reg" set 'HKLM\Software\Vantorel\Lumiveil\Service' SetupEndpoint --type sz \
        --data "${service%/lumiveil/Service.asmx}/setup/Setup.asmx"
}
