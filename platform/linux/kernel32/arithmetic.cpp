/*
 * Scales an int by a fraction through a 64-bit product, returning -1 for a zero divisor or a
 * quotient outside int.
 */
#include <cstdint>

#include "win32.h"

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    int64_t divisor = nDenominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Round half away from zero.
    const int64_t half = divisor / 2;
    // 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
    const int64_t quotient = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    if (quotient > INT32_MAX || quotient < INT32_MIN)
        return -1;
    return static_cast<int>(quotient);
}
