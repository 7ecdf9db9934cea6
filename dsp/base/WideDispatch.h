#pragma once
// Runtime dispatch of a hot render function to the wider vector units: the function is built twice, for the
// baseline x86-64 the whole program targets and for x86-64-v3 (AVX2 with fused multiply-add), and the loader picks
// the second on machines that have it. Everything the function calls is built into each copy, so that its inner
// loop, not just its entry, takes the wider code. The fused multiply-adds round once where the baseline rounds
// twice: a function is marked only where that stays far below hearing (within -100 dB of the signal's peak).

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define TOLVAR_WIDE_DISPATCH __attribute__((flatten, target_clones("arch=x86-64-v3", "default")))
#else
#define TOLVAR_WIDE_DISPATCH
#endif
