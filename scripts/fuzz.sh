#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs one of them for a number of seconds on one core:
#
#     bash scripts/fuzz.sh load_query|xpath|ini|settings_favorites|regex|xml_lexer SECONDS
#
# It starts from the seeds in fuzz/corpus/NAME and keeps what it finds in build-fuzz/NAME/corpus;
# an input that crashes or hangs is written to build-fuzz/NAME/ (crash-*, leak-*, timeout-*).
# While it runs its output grows in build-fuzz/NAME/fuzz-0.log; it is shown when the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A dictionaries=([load_query]=xml.dict [xpath]=xpath.dict [ini]= [settings_favorites]=xml.dict [regex]= [xml_lexer]=xml.dict)
name="${1:-}"
seconds="${2:-}"
if [ -z "$name" ] || [ -z "${dictionaries[$name]+known}" ] || ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 load_query|xpath|ini|settings_favorites|regex|xml_lexer SECONDS" >&2
    exit 2
fi

# libFuzzer and the sanitizers' run-time libraries come with clang's run-time package.
bash scripts/install-deps.sh clang libclang-rt-dev
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUINTAREL_FUZZ=ON -DQUINTAREL_SANITIZE=address -DQUINTAREL_TESTS=OFF -DQUINTAREL_BENCH=OFF
cmake --build build-fuzz -j2 --target "fuzz_$name"

seeds="$PWD/fuzz/corpus/$name"
dictionary=()
[ -n "${dictionaries[$name]}" ] && dictionary=(-dict="$PWD/fuzz/${dictionaries[$name]}")
work="build-fuzz/$name"
mkdir -p "$work/corpus"
cd "$work"
# One job on one worker: the machine is shared. Inputs up to 64 KB: an element with a hundred
# thousand attributes takes the XML library quadratic time, a known cost that is not ours.
exec ../fuzz/"fuzz_$name" -jobs=1 -workers=1 -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "${dictionary[@]}" corpus "$seeds"
