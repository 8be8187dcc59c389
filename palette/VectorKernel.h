#pragma once

// TESSARINE_VECTOR_KERNEL before a function compiles it twice, for the baseline processor
// and for one with AVX2, and has the faster taken at load time where the processor has it.
// The build still targets the baseline. No version fuses a multiply with an add (the whole
// build compiles with -ffp-contract=off), so all of them give the same bits. The choice is
// made by a resolver that runs before AddressSanitizer is set up, so sanitizer builds keep
// the one baseline version.
//
// TESSARINE_WIDE_VECTOR_KERNEL adds a third version for processors with AVX-512, for the
// floating-point loops that the divider and the square root bound: eight lanes a vector
// instead of four take the CIEDE2000 differences of a score in half the time. Its arithmetic
// too is the baseline's, operation for operation.
#if defined(__SANITIZE_ADDRESS__)
#define TESSARINE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARINE_SANITIZED 1
#endif
#endif
#if defined(__GNUC__) && defined(__x86_64__) && !defined(TESSARINE_SANITIZED)
#define TESSARINE_VECTOR_KERNEL __attribute__((target_clones("avx2", "default")))
#define TESSARINE_WIDE_VECTOR_KERNEL __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TESSARINE_VECTOR_KERNEL
#define TESSARINE_WIDE_VECTOR_KERNEL
#endif
