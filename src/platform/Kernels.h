#pragma once
// What the hot image kernels share: run-time AVX2 clones, and the percentage a column reports.

// Hot kernels are built for AVX2 and for the baseline; the loader picks one at start. Every clone keeps
// the build's -ffp-contract=off, so both give the same floats. ThreadSanitizer instruments the clones'
// resolvers, which the loader runs before the sanitizer is ready: that build takes the baseline only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define CORVALA_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CORVALA_KERNEL_CLONES
#endif

// The percentage shown after column x of w, computed in float as the status text expects.
inline float ColumnPercent(int x, int w) { return float(x) / float(w) * 100.0f; }
