/*
 * Steps a shared 32-bit linear congruential state and scales it to the requested range.
 */
#include "platform/Random.h"

#include <chrono>

namespace {
std::uint32_t& Seed() {
  static std::uint32_t seed = 0;
  return seed;
}
}  // namespace

std::int32_t Random(std::int32_t n) {
  std::uint32_t& seed = Seed();
  // Advances even when n <= 0, so such calls still move the sequence on.
  seed = seed * 0x08088405u + 1u;
  if (n <= 0) return 0;
  // A state of 0x80000000 with n = 10 gives 5.
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(seed) * static_cast<std::uint32_t>(n)) >> 32);
}

void Randomize() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  Seed() = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void RandSeed(std::uint32_t seed) { Seed() = seed; }
