// Forward complex FFT of 2^order points, scaled by 1/sqrt(N) so that it is unitary.
// A recursive out-of-place radix-2 transform over twiddle tables that are kept for the largest
// order asked so far and only grow. Not reentrant: call it from one thread at a time.
#pragma once

#include <cstdint>

namespace sky {

// in* hold at least 2^order values and are only read; out* receive 2^order values.
// Inputs and outputs must be distinct arrays.
void ComplexFFT(uint16_t order, const long double* inRe, const long double* inIm,
                long double* outRe, long double* outIm);

// Order of the twiddle tables now held (0 before any table was built).
uint16_t TwiddleTableOrder();

}  // namespace sky
