#pragma once
// The one shared random generator. Its initial state is fixed, so a run that never calls
// Randomize repeats the same sequence.
#include <cstdint>

// Uniform integer in 0..n - 1 (0 when n <= 0).
std::int32_t Random(std::int32_t n);
// Seeds the generator from the clock.
void Randomize();
// Puts the generator back to its initial state, or to a given seed.
void RandSeed(std::uint32_t seed = 0);
