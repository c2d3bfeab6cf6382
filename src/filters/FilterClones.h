#pragma once
// The clones of the filters' hot loops: beside AVX2 and the baseline, an AVX-512 one (x86-64-v4), where
// byte loops get twice the lanes, 32 vector registers (the nine-value networks then stay in
// registers) and one-instruction narrowing. Integer work only, or float under the build's
// -ffp-contract=off, so every clone gives the same bytes. No clones under ThreadSanitizer, as
// CORVALA_KERNEL_CLONES.
#include "platform/Kernels.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define CORVALA_FILTER_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define CORVALA_FILTER_CLONES
#endif
