// Keeps a small function of a hot loop inside the loop, where the compiler would call it.
#pragma once

#if defined(__GNUC__)
#define TWK_ALWAYS_INLINE __attribute__((always_inline))
#else
#define TWK_ALWAYS_INLINE
#endif
