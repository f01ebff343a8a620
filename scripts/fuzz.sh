#!/usr/bin/env bash
# Builds the version reader's libFuzzer target with clang and runs it for
# SECONDS (default 60) on the committed seed corpus. Fails on any crash, leak,
# sanitizer report, allocation above 64 MB or input slower than 5 s; the
# failing input is left in build-fuzz/. Inputs run up to 64 KiB, so whole
# small executables (and the many-sections seed) are reached.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  platform/VersionInfoCore.cpp fuzz/VersionInfoFuzz.cpp -o "$out/version_fuzz"
# New inputs go to build-fuzz/corpus; the committed seeds stay as they are.
"$out/version_fuzz" -max_total_time="$seconds" -timeout=5 -malloc_limit_mb=64 -max_len=65536 -artifact_prefix="$out/" \
  -print_final_stats=1 "$out/corpus" fuzz/corpus/version
