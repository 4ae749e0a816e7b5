#pragma once
#include <cstdint>

// Milliseconds since some fixed moment; wraps around at 2^32.
std::uint32_t GetTickCount();

// Unsigned difference, correct across one wrap of the counter.
inline std::uint32_t TicksSince(std::uint32_t start, std::uint32_t now) { return now - start; }
