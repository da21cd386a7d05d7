#!/bin/sh
# Runs the engine's benchmark and the Playwright peer on the same page and prints the medians
# and the ratio ours/Playwright. Usage: bench/peer/compare.sh <release build folder>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
[ -d "$here/node_modules/playwright-core" ] || (cd "$here" && npm ci --silent)
ours=$(mktemp)
trap 'rm -f "$ours"' EXIT
"$build/bin/bench_engine" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$ours"
peer=$(node "$here/bench_peer.js")
python3 - "$ours" "$peer" <<'PY'
import json, sys
ours = {b["run_name"].replace("BM_", ""): b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
peer = json.loads(sys.argv[2])
pairs = [("PropertyReadById", "PropertyRead"), ("PropertyReadByName", "PropertyRead"),
         ("FindByClass", "FindByClass"), ("FindAllByTagAndClassPrefix", "FindAllByTagAndClassPrefix")]
print(f"{'measure':32} {'ours ms':>10} {'Playwright ms':>14} {'ours/PW':>8}")
for o, p in pairs:
    print(f"{o:32} {ours[o]:10.3f} {peer[p]:14.3f} {ours[o] / peer[p]:8.2f}")
print(f"{'Playwright new page + document':32} {'':10} {peer['NewPageFirstDocument']:14.3f}")
PY
