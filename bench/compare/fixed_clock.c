/* Loaded before quillaby-cli when its outputs are compared: the key colour search seeds its
 * random candidates from the wall clock, so two runs only agree when the clock does. Only the
 * C++ wall clock is replaced; timers and file times keep the real one. */
#include <stdint.h>

/* std::chrono::system_clock::now(), which high_resolution_clock is in libstdc++: a time point
 * is one 64-bit count of nanoseconds, returned as that integer. */
int64_t _ZNSt6chrono3_V212system_clock3nowEv(void)
{
    return INT64_C(1700000000000000000);
}
