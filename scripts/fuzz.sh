#!/usr/bin/env bash
# Builds the libFuzzer programs of fuzz/ with clang (address and undefined-
# behaviour sanitizers) in build-fuzz/ and runs each one briefly from its seed
# corpus. Without clang's libFuzzer runtime it says so and succeeds: the
# ordinary build still replays every corpus and regression input.
#
#   scripts/fuzz.sh [SECONDS]    # per target, default $FUZZ_SECONDS or 10
#
# Prints per target the inputs executed and the crashes found. Each program
# runs in a folder of its own below build-fuzz/fuzz-sandbox/ (fuzz/Sandbox.cpp,
# removed when it ends) and with TMPDIR pointing there too, so nothing is
# written to the machine's /tmp. A crash leaves the input in
# build-fuzz/artifacts/; copy it into fuzz/regressions/<target>/ so it stays a
# test case.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-10}}
out="$root/build-fuzz"

if ! command -v clang++ >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: clang with libFuzzer not installed; fuzzing skipped (corpora are still replayed by ctest)"
  exit 0
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DHELMSOR_FUZZ=ON >/dev/null
cmake --build "$out" --target helmsor_fuzzers -j"$(nproc)" >/dev/null

mkdir -p "$out/artifacts" "$out/fuzz-sandbox"
pids=() names=()
for program in "$out"/bin/fuzz_*; do
  name=${program##*/fuzz_}
  # The fuzzer adds what it finds to a scratch copy; the committed seeds stay as they are.
  work="$out/corpus/$name"
  rm -rf "$work" && mkdir -p "$work"
  cp -r "$root/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  inputs=("$work")
  [[ -d "$root/fuzz/regressions/$name" ]] && inputs+=("$root/fuzz/regressions/$name")
  # This run's crashes only: earlier artifacts of the target are set aside.
  rm -f "$out/artifacts/$name-"*
  TMPDIR="$out/fuzz-sandbox" ASAN_OPTIONS=detect_leaks=0 "$program" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" "${inputs[@]}" \
    >"$out/$name.log" 2>&1 &
  pids+=($!) names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  ok=1
  wait "${pids[$i]}" || ok=0
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$name.log" | grep -o '[0-9]*$' || true)
  crashes=$(find "$out/artifacts" -maxdepth 1 -name "$name-*" | wc -l)
  echo "fuzz: $name: ${runs:-?} executions, $crashes crashes"
  if [[ $ok == 0 || $crashes != 0 ]]; then
    status=1
    echo "fuzz: $name FAILED; input in $out/artifacts/, log $out/$name.log:" >&2
    tail -30 "$out/$name.log" >&2
  fi
done
exit $status
