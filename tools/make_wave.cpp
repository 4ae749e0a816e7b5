// Writes the footstep: make_wave <out Walk.Wav>
// One step on soft ground, 16-bit mono PCM at 22,050 Hz: a low thump falling from about 150
// to 80 Hz under a short burst of filtered noise, a fast attack, an exponential decay and
// a fade to silence at both ends, peaking at -6 dBFS.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/AssetMath.h"

namespace {

constexpr int Rate = 22050;
constexpr double Seconds = 0.115;
constexpr double PeakDb = -6.0;

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFFu);
  Put16(b, v >> 16);
}
void PutId(std::vector<std::uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

std::vector<double> Footstep() {
  const int n = static_cast<int>(Seconds * Rate);
  std::vector<double> out(static_cast<std::size_t>(n));
  asset::TLcg noise(1234);
  double phase = 0.0, low1 = 0.0, low2 = 0.0, high = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / Rate;
    // The body: a sine whose pitch drops as the heel settles.
    const double pitch = 80.0 + 70.0 * asset::Exp(-t / 0.025);
    phase += 2.0 * asset::Pi * pitch / Rate;
    const double attack = std::min(1.0, t / 0.003);
    const double body = asset::Sine(phase) * attack * asset::Exp(-t / 0.032);
    // The crunch: noise through two low-pass poles, its lowest rumble taken off.
    low1 += 0.28 * (noise.Signed() - low1);
    low2 += 0.28 * (low1 - low2);
    high += 0.02 * (low2 - high);
    const double crunch = (low2 - high) * std::min(1.0, t / 0.0015) * asset::Exp(-t / 0.014);
    // A second, softer scuff as the toe comes down.
    const double t2 = t - 0.028;
    const double toe = t2 > 0 ? (low2 - high) * std::min(1.0, t2 / 0.002) * asset::Exp(-t2 / 0.010) : 0.0;
    out[static_cast<std::size_t>(i)] = 0.8 * body + 2.2 * crunch + 1.1 * toe;
  }
  // Fades: silent first and last samples, no click.
  const int fadeIn = Rate / 1000, fadeOut = Rate * 25 / 1000;
  for (int i = 0; i < n; ++i) {
    double g = 1.0;
    if (i < fadeIn) g = static_cast<double>(i) / fadeIn;
    if (i >= n - fadeOut) g *= 0.5 - 0.5 * asset::Cosine(asset::Pi * (n - 1 - i) / fadeOut);
    out[static_cast<std::size_t>(i)] *= g;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_wave <Walk.Wav>\n");
    return 2;
  }
  std::vector<double> sound = Footstep();
  double peak = 0.0;
  for (double s : sound) peak = std::max(peak, std::fabs(s));
  // 10^(-6/20), the -6 dBFS peak.
  const double target = 32767.0 * asset::Exp(PeakDb / 20.0 * 2.302585092994046);
  std::vector<std::uint8_t> samples;
  for (double s : sound) {
    const long v = std::lround(s / peak * target);
    Put16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L))));
  }
  std::vector<std::uint8_t> file;
  PutId(file, "RIFF");
  Put32(file, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + samples.size()));
  PutId(file, "WAVE");
  PutId(file, "fmt ");
  Put32(file, 16);
  Put16(file, 1);  // PCM
  Put16(file, 1);  // mono
  Put32(file, Rate);
  Put32(file, Rate * 2);
  Put16(file, 2);
  Put16(file, 16);
  PutId(file, "data");
  Put32(file, static_cast<std::uint32_t>(samples.size()));
  file.insert(file.end(), samples.begin(), samples.end());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::fprintf(stderr, "make_wave: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
