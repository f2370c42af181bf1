#!/usr/bin/env bash
# Prints the CMake options of a tree built with Clang and lld (the program's
# run, the benchmarks and the tests all build so).
echo "-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld"
