#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan into build-fuzz/ (the preset "fuzz") and
# runs each over its seed corpus for a fixed time.
#   tests/fuzz/run.sh [SECONDS]   default 60 a target; QUORVANE_FUZZ_JOBS=N runs N jobs at once
# The corpus grows in build-fuzz/corpus/<target>; a crash leaves its input in build-fuzz/ and
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
build=build-fuzz
jobs="${QUORVANE_FUZZ_JOBS:-1}"

# Configured through the preset "fuzz" every time, so that changed flags are never lost (CMake
# re-runs quickly when nothing changed).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2

# Seeds: recordings written by the tests' builders, and the inputs of earlier findings.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/recording_reader_fuzz" "$seeds/export_render_fuzz" "$seeds/ini_file_fuzz" "$seeds/edit_fuzz"
"$build/bin/fuzz_seed_corpus" "$seeds/recording_reader_fuzz" "$seeds/ini_file_fuzz"
# The exporter and the editor read what the reader reads: the same recordings.
cp "$seeds/recording_reader_fuzz"/* "$seeds/export_render_fuzz/"
cp "$seeds/recording_reader_fuzz"/* "$seeds/edit_fuzz/"
for target in recording_reader_fuzz export_render_fuzz ini_file_fuzz edit_fuzz; do
  if [ -d "tests/fuzz/found/$target" ]; then cp tests/fuzz/found/"$target"/* "$seeds/$target/" 2>/dev/null || true; fi
done

status=0
for target in recording_reader_fuzz export_render_fuzz ini_file_fuzz edit_fuzz; do
  dict=tests/fuzz/recording.dict
  [ "$target" = ini_file_fuzz ] && dict=tests/fuzz/ini.dict
  corpus="$build/corpus/$target"
  log="$build/$target.log"
  mkdir -p "$corpus"
  args=(-max_total_time="$seconds" -dict="$dict" -rss_limit_mb=4096 -artifact_prefix="$build/$target-"
        -print_final_stats=1)
  [ "$jobs" -gt 1 ] && args+=(-jobs="$jobs" -workers="$jobs")
  echo "== $target for ${seconds}s"
  rc=0
  "$build/bin/$target" "${args[@]}" "$corpus" "$seeds/$target" >"$log" 2>&1 || rc=$?
  # The last progress line (executions, coverage, features, corpus) and the final figures.
  grep -E "^#[0-9]+" "$log" | tail -n 1 || true
  grep -E "^stat::" "$log" || true
  if [ "$rc" -ne 0 ]; then
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$log" >&2 || true
    echo "== $target found a fault (exit $rc); see $log" >&2
    status=1
  fi
done
exit $status
