#pragma once

// The x86 intrinsics in portable code, so that the kernels written for AVX2 and AVX-512 run on any processor.

#include <cstdint>
#include <cstring>

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#ifndef _mm512_cvtepu16_epi32
/// Widens sixteen unsigned 16-bit lanes to 32 bits, which this version of the emulation lacks.
inline simde__m512i _mm512_cvtepu16_epi32(simde__m256i narrow) {
  std::uint16_t in[16];
  std::int32_t out[16];
  std::memcpy(in, &narrow, sizeof in);
  for (int i = 0; i < 16; ++i) out[i] = in[i];
  simde__m512i wide;
  std::memcpy(&wide, out, sizeof wide);
  return wide;
}
#endif
