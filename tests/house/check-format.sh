#!/usr/bin/env bash
# Every C++ source is in the house style of .clang-format.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top" || exit 1
files=$(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
if clang-format --dry-run --Werror $files; then
  echo "format: $(wc -w <<<"$files") files in the house style"
else
  echo "format: run clang-format -i on the files above"
  exit 1
fi
