#!/bin/sh
# Builds the benchmarks of the library's own cost in the Release configuration, in a
# build folder of their own (build/bench), runs them on a device folder of their
# own, each library measurement beside its baseline in the same run, and prints the
# machine and the tables: the ratios of time (library / baseline) and the extra peak
# memory of one call. The whole output of Google Benchmark is kept in
# build/bench/bench/last-run.txt.
#
# Usage: scripts/bench.sh [benchmark flags...]
#   KORA_BENCH_REPETITIONS (default 5) and KORA_BENCH_MIN_TIME (seconds per
#   repetition, default 0.5) set the length of the run; the rows of models of 16 and
#   128 MiB and of training passes of 64 MiB run a fixed number of alternations per
#   repetition instead (32), the first-call rows 128 or 16 pairs of fresh processes,
#   and the peak-memory rows once. Further flags go to the benchmark program, for
#   example --benchmark_filter=Execute.
# Run it on a quiet machine: the ratios hold against load that hits both sides
# alike, not against load that comes and goes within one benchmark.
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh host >&2

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORA_WARNINGS_AS_ERRORS=ON \
  -DKORA_BUILD_TESTS=OFF -DKORA_BUILD_EXAMPLES=OFF -DKORA_BUILD_BENCHMARKS=ON >&2
cmake --build "$build" --target kora_bench --parallel 4 >&2

repetitions=${KORA_BENCH_REPETITIONS:-5}
min_time=${KORA_BENCH_MIN_TIME:-0.5}
output="$build/bench/last-run.txt"

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
memory=$(awk '/^MemTotal:/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
# Two spaces end the first lines: a line break where the output is pasted as Markdown.
echo "Machine: ${cpu:-unknown processor}, $(nproc) CPUs, $memory, Linux $(uname -r)  "
echo "Run: $(date -u '+%Y-%m-%d %H:%M UTC'), Release build, $repetitions repetitions (of at" \
  "least $min_time s each where the alternations are not fixed), interleaved at random;" \
  "load average before: $(cut -d ' ' -f 1-3 /proc/loadavg)  "

status=0
start=$(date +%s)
"$build/bench/run_isolated.sh" "$build/bench/kora_bench" \
  --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=false \
  "$@" >"$output" 2>&1 || status=$?

echo "Load average after: $(cut -d ' ' -f 1-3 /proc/loadavg); the run took" \
  "$(($(date +%s) - start)) s"
echo
sed -n '/^== Ratios/,$p' "$output"
if [ "$status" -ne 0 ]; then
  echo "scripts/bench.sh: the benchmarks failed ($status); see $output" >&2
fi
exit "$status"
