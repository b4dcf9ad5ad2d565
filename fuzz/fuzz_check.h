#pragma once
// A fuzz target's checks. A broken expectation says where and what, then
// aborts: libFuzzer reports that as a crash and keeps the input, and the
// replay of saved inputs fails on it.

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// The entry function every target defines, as libFuzzer calls it.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size);
