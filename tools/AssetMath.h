#pragma once
// Arithmetic for the asset generators that gives the same bytes on every run and build:
// integer hashes instead of library random numbers, and a sine made of plain IEEE operations
// instead of the math library (whose last bit may differ between versions).
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace asset {

constexpr double Pi = 3.14159265358979323846;

// Index of (x, y) in a row-major picture `width` wide.
constexpr std::size_t Index(int x, int y, int width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// Well-mixed 32-bit hash of up to three integers.
constexpr std::uint32_t Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Hash mapped to [0, 1).
constexpr double Hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
  return static_cast<double>(Hash(a, b, c) >> 8) / 16777216.0;
}

// Small seeded generator for sequences (same seed, same sequence).
class TLcg {
public:
  explicit constexpr TLcg(std::uint32_t seed) : State(seed * 2654435761u + 1u) {}
  constexpr std::uint32_t Next() {
    State = State * 1664525u + 1013904223u;
    return Hash(State);
  }
  // Uniform in [0, 1).
  constexpr double Uniform() { return static_cast<double>(Next() >> 8) / 16777216.0; }
  // Uniform in [-1, 1).
  constexpr double Signed() { return Uniform() * 2.0 - 1.0; }

private:
  std::uint32_t State;
};

// sin(x) to about 1e-9, any x.
constexpr double Sine(double x) {
  constexpr double twoPi = 2.0 * Pi;
  double turns = x / twoPi;
  auto whole = static_cast<long long>(turns);
  if (static_cast<double>(whole) > turns) --whole;
  double r = x - static_cast<double>(whole) * twoPi;  // 0 .. 2 pi
  double sign = 1.0;
  if (r > Pi) {
    r -= Pi;
    sign = -1.0;
  }
  if (r > Pi / 2.0) r = Pi - r;  // 0 .. pi/2
  const double r2 = r * r;
  double term = r;
  double sum = r;
  for (int k = 1; k <= 11; ++k) {
    term *= -r2 / static_cast<double>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sign * sum;
}

constexpr double Cosine(double x) { return Sine(x + Pi / 2.0); }

// e^x for moderate x (|x| < 700): the series on x / 2^k, squared back k times.
constexpr double Exp(double x) {
  int halvings = 0;
  while (x > 0.5 || x < -0.5) {
    x /= 2.0;
    ++halvings;
  }
  double term = 1.0, sum = 1.0;
  for (int k = 1; k <= 14; ++k) {
    term *= x / k;
    sum += term;
  }
  for (int k = 0; k < halvings; ++k) sum *= sum;
  return sum;
}

constexpr double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

constexpr double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// Smooth 0..1 ramp between edge0 and edge1.
constexpr double SmoothStep(double edge0, double edge1, double v) {
  const double t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}

// Rounds halves away from zero; only non-negative inputs are expected.
constexpr int RoundToInt(double v) {
  const double magnitude = v < 0 ? -v : v;
  auto whole = static_cast<int>(magnitude);
  if (magnitude - whole >= 0.5) ++whole;
  return v < 0 ? -whole : whole;
}

}  // namespace asset
