#pragma once
// The clones of the filters' hot loops: beside AVX2 and the baseline, an AVX-512 one (x86-64-v4), where
// byte loops get twice the lanes, 32 vector registers (the nine-value networks then stay in
// registers) and one-instruction narrowing. Integer work only, or float under the build's
// -ffp-contract=off, so every clone gives the same bytes. As CORVALA_KERNEL_CLONES, none under
// ThreadSanitizer; nor the few loops written for AVX-512 by hand (CORVALA_FILTER_AVX512).
#include "platform/Kernels.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define CORVALA_FILTER_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#define CORVALA_FILTER_AVX512 1
#define CORVALA_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl")))

// Whether this CPU runs the loops written for AVX-512; asked once.
inline bool HasAvx512()
{
    static const bool bHas =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    return bHas;
}
#else
#define CORVALA_FILTER_CLONES
#endif
