#!/usr/bin/env bash
# Brix build driver: installs missing Debian packages, configures with CMake and Ninja,
# builds incrementally and runs what was asked for.
#
#   ./brix.sh run              build and start the program (the first time on the example project)
#   ./brix.sh test             build and run every test
#   ./brix.sh test --sanitize  build everything with ASan+UBSan and run every test, windows included
#   ./brix.sh test --threads   the pure C++ libraries under ThreadSanitizer (the data files are read on threads)
#   ./brix.sh bench [filter]   build and run the benchmarks
#   ./brix.sh format [--check] format every tracked .cpp/.h in place (--check: only report)
#   ./brix.sh fuzz TARGET [seconds]   fuzz one reader with libFuzzer (clang)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# The one list of Debian packages the project needs.
PACKAGES=(
  build-essential cmake ninja-build pkgconf
  qt6-base-dev qt6-base-private-dev qt6-svg-dev qt6-pdf-dev libgtest-dev libbenchmark-dev libxlsxwriter-dev
  libhunspell-dev hunspell-en-us libfreetype-dev
  fonts-liberation xvfb xauth
  clang libclang-rt-14-dev clang-format strace poppler-utils unzip
  libxml2-utils imagemagick xdotool
)

ensure_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

configure_and_build() { # dir, extra cmake args...
  local dir=$1; shift
  # Configure once, and again when a -D value asked for differs from the one the build dir holds
  # (an older build-sanitize/ was made for the pure libraries only).
  local stale=0 arg
  if [ -f "$dir/build.ninja" ]; then
    for arg in "$@"; do
      [[ $arg == -D*=* ]] || continue
      arg=${arg#-D}
      grep -qx "${arg%%=*}:[A-Z]*=${arg#*=}" "$dir/CMakeCache.txt" || stale=1
    done
  fi
  if [ ! -f "$dir/build.ninja" ] || [ $stale -eq 1 ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" -j "$(jobs)"
}

run_ctest() { # dir
  ctest --test-dir "$1" --output-on-failure -j "$(jobs)" --timeout 600
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  test)
    ensure_packages
    if [ "${1:-}" = "--sanitize" ]; then
      configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBRIX_SANITIZE=ON -DBRIX_PURE_ONLY=OFF
      # Leaks are checked; tests/lsan.supp names only leaks inside system libraries.
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
        LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0" run_ctest build-sanitize
    elif [ "${1:-}" = "--threads" ]; then
      configure_and_build build-threads -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBRIX_SANITIZE_THREADS=ON -DBRIX_PURE_ONLY=ON
      TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest build-threads
    else
      configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
      run_ctest build
    fi
    ;;
  run)
    ensure_packages
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Without arguments and without a last project this is a first run: the launcher copies the
    # example project into the documents folder, points the program at it and starts Brix18.
    settings=${XDG_CONFIG_HOME:-$HOME/.config}/Orrel/Brix.ini
    if [ $# -eq 0 ] && ! grep -q '^LastProject=' "$settings" 2>/dev/null; then
      exec build/src/shell/BrixStart
    fi
    exec build/src/shell/Brix18 "$@"
    ;;
  format)
    ensure_packages
    # The tracked C++ files, formatted by the root .clang-format; --check changes nothing and
    # fails when one of them is not formatted.
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
    if [ "${1:-}" = "--check" ]; then
      clang-format --dry-run --Werror "${files[@]}"
    else
      clang-format -i "${files[@]}"
    fi
    ;;
  bench)
    ensure_packages
    configure_and_build build-bench -DCMAKE_BUILD_TYPE=Release
    for b in build-bench/bench/bench_*; do
      [ -f "$b" ] && [ -x "$b" ] || continue # not the autogen folders
      echo "== $(basename "$b")"
      "$b" ${1:+--benchmark_filter="$1"}
    done
    ;;
  fuzz)
    ensure_packages
    target=${1:?usage: ./brix.sh fuzz TARGET [seconds]}
    secs=${2:-60}
    configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIX_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    mkdir -p "build-fuzz/corpus/$target"
    "build-fuzz/fuzz/$target" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 \
      "build-fuzz/corpus/$target" "fuzz/corpus/$target"
    ;;
  *)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
