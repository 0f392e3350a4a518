#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs the
# whole test suite in that tree. Any sanitizer report fails the run. Leak reports from inside
# libraries outside the project are suppressed (tests/sanitizer/lsan.supp explains each).
#   scripts/sanitize.sh        (SV_JOBS=N: build and test N at a time; all processors by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-asan"
jobs=${SV_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSV_SANITIZE=ON -DSV_WERROR=ON -DSV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
# alloc_dealloc_mismatch is off: LLVM 15, which Mesa's llvmpipe runs its shaders through, frees
# some buffers with free() that it made with operator new, and clang 14's ASan cannot suppress
# that check for one library. Every other check stays on for all code.
# intercept_tls_get_addr is off: clang 14's LeakSanitizer guesses where a dynamic TLS block of a
# dlopen'ed library (Mesa's driver) starts from a glibc 2.19 header layout; on glibc 2.36 a block
# that happens to sit 16 bytes into a page is read as one, and the stop of all threads at exit
# crashes on the bogus range ("Tracer caught signal 11"). Which test hits it moves with the code.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:alloc_dealloc_mismatch=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs"
