// What the fuzz targets share: the libFuzzer entry point and a check that
// stops the run with the broken property named, in the fuzzer and in replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

#define FUZZ_CHECK(Condition)                                                              \
    do {                                                                                   \
        if (!(Condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #Condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)
