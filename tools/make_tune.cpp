// Writes the title tune: make_tune <out Title.Mid>
// "Velmora Green", a calm village waltz in G major, 3/4 at 90 beats a minute, 32 bars
// (64 seconds): A with flute and harp, A again with strings joining, B with the oboe over
// the relative minor, A once more with everyone, ending on the tonic so the loop is seamless.
// Standard MIDI File, format 1: a tempo track, then one track per instrument.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int Ppq = 480;
constexpr int Beat = Ppq;
constexpr int BeatsPerBar = 3;
constexpr int Bar = Beat * BeatsPerBar;
constexpr int Bpm = 90;

// The score. Melody bars: note:beats (B4:1.5 is a dotted quarter), r for a rest.
constexpr std::string_view PhraseA[] = {
    "G4:1 B4:1 D5:1", "G5:2 F#5:0.5 E5:0.5", "E5:1 C5:1 E5:1", "D5:2 A4:1",
    "B4:1 E5:1 G5:1", "A5:1.5 G5:0.5 E5:1",  "D5:1 C5:1 A4:1", "B4:2 r:1",
};
constexpr std::string_view PhraseA2[] = {
    "G4:1 B4:1 D5:1", "G5:1 A5:0.5 G5:0.5 F#5:0.5 E5:0.5", "E5:1 C5:1 E5:1", "D5:2 B4:0.5 A4:0.5",
    "B4:1 E5:1 G5:1", "A5:1.5 B5:0.5 G5:1",                "F#5:1 E5:1 F#5:1", "G5:3",
};
constexpr std::string_view PhraseB[] = {
    "E5:2 G5:1", "F#5:1.5 E5:0.5 D5:1", "E5:1 D5:1 C5:1", "B4:2 D5:1",
    "C5:1 E5:1 A5:1", "G5:1.5 F#5:0.5 E5:1", "C5:1 B4:1 A4:1", "F#4:1 A4:1 D5:1",
};
constexpr std::string_view ChordsA[] = {"G", "G", "C", "D", "Em", "C", "D", "G"};
constexpr std::string_view ChordsB[] = {"Em", "Bm", "C", "G", "Am", "Em", "Am", "D"};

enum class TSection { A, A2, B, A3 };
constexpr TSection Form[] = {TSection::A, TSection::A2, TSection::B, TSection::A3};
constexpr int Bars = 32;

struct TNote {
  int Start, Length, Key, Velocity;
};

int KeyNumber(std::string_view name) {
  static constexpr int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note");
  int key = steps[name[0] - 'A'];
  std::size_t i = 1;
  if (i < name.size() && name[i] == '#') key += 1, ++i;
  else if (i < name.size() && name[i] == 'b') key -= 1, ++i;
  if (i >= name.size()) throw std::invalid_argument("note without octave");
  return key + 12 * (name[i] - '0' + 1);
}

// Appends one melody bar; returns the ticks it filled.
int MelodyBar(std::string_view bar, int start, int velocity, std::vector<TNote>& out) {
  int at = start;
  while (!bar.empty()) {
    const std::size_t space = bar.find(' ');
    const std::string_view token = bar.substr(0, space);
    bar = space == std::string_view::npos ? std::string_view{} : bar.substr(space + 1);
    const std::size_t colon = token.find(':');
    const int length = static_cast<int>(std::stod(std::string(token.substr(colon + 1))) * Beat);
    if (token[0] != 'r') {
      // Slightly detached, the first beat of the bar leaned on.
      out.push_back({at, length - Beat / 12, KeyNumber(token.substr(0, colon)), velocity + (at == start ? 8 : 0)});
    }
    at += length;
  }
  if (at - start != Bar) throw std::logic_error("melody bar does not fill the bar");
  return at - start;
}

// Root (in octave 3) and the chord's third and fifth above it.
struct TChord {
  int Root, Third, Fifth;
};
TChord Chord(std::string_view name) {
  const bool minor = name.size() > 1 && name[1] == 'm';
  const int root = KeyNumber(std::string(name.substr(0, 1)) + "3");
  return {root, root + (minor ? 3 : 4), root + 7};
}

std::string_view ChordAt(int bar) {
  const int inPhrase = bar % 8;
  return Form[bar / 8] == TSection::B ? ChordsB[inPhrase] : ChordsA[inPhrase];
}

// The scale degree just below a key, in G major.
int StepBelow(int key) {
  static constexpr bool inScale[12] = {true, false, true, false, true, false, true, true, false, true, false, true};
  --key;
  while (!inScale[key % 12]) --key;
  return key;
}

struct TTrack {
  std::string Name;
  int Channel;
  int Program;  // General MIDI, counted from 0; ignored on the drum channel
  int Volume, Pan, Reverb;
  std::vector<TNote> Notes;
};

std::vector<TTrack> Arrange() {
  TTrack flute{"Flute", 0, 73, 100, 54, 50, {}};
  TTrack oboe{"Oboe", 1, 68, 92, 74, 50, {}};
  TTrack harp{"Harp", 2, 46, 84, 40, 60, {}};
  TTrack strings{"Strings", 3, 48, 66, 80, 70, {}};
  TTrack bass{"Bass", 4, 32, 96, 64, 30, {}};
  TTrack drums{"Drums", 9, 0, 70, 64, 40, {}};
  for (int bar = 0; bar < Bars; ++bar) {
    const TSection section = Form[bar / 8];
    const int inPhrase = bar % 8, start = bar * Bar;
    switch (section) {
      case TSection::A: MelodyBar(PhraseA[inPhrase], start, 78, flute.Notes); break;
      case TSection::A2:
      case TSection::A3: MelodyBar(PhraseA2[inPhrase], start, section == TSection::A3 ? 86 : 80, flute.Notes); break;
      case TSection::B: MelodyBar(PhraseB[inPhrase], start, 80, oboe.Notes); break;
    }
    const TChord c = Chord(ChordAt(bar));
    // Harp: a rising and falling arpeggio in quavers.
    const int arpeggio[] = {c.Root, c.Fifth, c.Root + 12, c.Third + 12, c.Fifth + 12, c.Third + 12};
    for (int i = 0; i < 6; ++i)
      harp.Notes.push_back({start + i * Beat / 2, Beat, arpeggio[i], i == 0 ? 62 : 50});
    // Strings hold the chord from the second A on, softer under the oboe.
    if (section != TSection::A) {
      const int v = section == TSection::B ? 46 : 52;
      for (int key : {c.Third, c.Fifth, c.Root + 12}) strings.Notes.push_back({start, Bar - 10, key, v});
    }
    // Bass: root, fifth, then a step leading into the next bar's root.
    const int root = c.Root - 12;
    const int nextRoot = Chord(ChordAt((bar + 1) % Bars)).Root - 12;
    const int lead = bar == Bars - 1 ? root : (nextRoot == root ? root + 7 - 12 : StepBelow(nextRoot));
    bass.Notes.push_back({start, Beat - 20, root, 84});
    bass.Notes.push_back({start + Beat, Beat - 20, root + 7, 70});
    bass.Notes.push_back({start + 2 * Beat, Beat - 20, lead, 72});
    // Light percussion: soft kick on one, shaker quavers, tambourine in B, a triangle per phrase.
    drums.Notes.push_back({start, Beat / 2, 36, section == TSection::A ? 40 : 50});
    const int shaker[] = {44, 26, 34, 26, 34, 28};
    for (int i = 0; i < 6; ++i) drums.Notes.push_back({start + i * Beat / 2, Beat / 4, 82, shaker[i]});
    if (section == TSection::B)
      for (int beat = 1; beat < 3; ++beat) drums.Notes.push_back({start + beat * Beat, Beat / 4, 54, 30});
    if (inPhrase == 0 && section != TSection::A) drums.Notes.push_back({start, Beat, 81, 36});
  }
  return {flute, oboe, harp, strings, bass, drums};
}

void PutVarLen(std::vector<std::uint8_t>& b, std::uint32_t v) {
  std::uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<std::uint8_t>(v & 0x7Fu);
    v >>= 7;
  } while (v != 0);
  while (n-- > 0) b.push_back(static_cast<std::uint8_t>(bytes[n] | (n > 0 ? 0x80u : 0u)));
}

struct TEvent {
  int Tick;
  int Order;  // note-offs before note-ons at the same tick
  std::vector<std::uint8_t> Bytes;
};

std::vector<std::uint8_t> Chunk(const char* id, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> out(id, id + 4);
  const auto size = static_cast<std::uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> Serialise(std::vector<TEvent> events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const TEvent& a, const TEvent& b) { return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order; });
  std::vector<std::uint8_t> body;
  int now = 0;
  for (const TEvent& e : events) {
    PutVarLen(body, static_cast<std::uint32_t>(e.Tick - now));
    now = e.Tick;
    body.insert(body.end(), e.Bytes.begin(), e.Bytes.end());
  }
  return Chunk("MTrk", body);
}

TEvent Meta(int tick, std::uint8_t type, std::vector<std::uint8_t> data) {
  std::vector<std::uint8_t> bytes{0xFF, type};
  PutVarLen(bytes, static_cast<std::uint32_t>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  return {tick, type == 0x2F ? 3 : 0, bytes};
}

TEvent Text(std::uint8_t type, const std::string& text) { return Meta(0, type, std::vector<std::uint8_t>(text.begin(), text.end())); }

// The whole file: the tempo track, then the instruments.
std::vector<std::uint8_t> Song() {
  const int end = Bars * Bar;
  std::vector<std::vector<std::uint8_t>> tracks;
  const std::uint32_t tempo = 60000000u / Bpm;
  tracks.push_back(Serialise({
      Text(0x03, "Velmora Green"),
      Meta(0, 0x58, {3, 2, 24, 8}),  // 3/4
      Meta(0, 0x59, {1, 0}),         // G major
      Meta(0, 0x51, {static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo)}),
      Meta(end, 0x2F, {}),
  }));
  for (const TTrack& t : Arrange()) {
    const auto ch = static_cast<std::uint8_t>(t.Channel);
    std::vector<TEvent> events{Text(0x03, t.Name)};
    if (t.Channel != 9) events.push_back({0, 1, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(t.Program)}});
    for (auto [controller, value] : {std::pair{7, t.Volume}, {10, t.Pan}, {91, t.Reverb}})
      events.push_back({0, 1, {static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(controller), static_cast<std::uint8_t>(value)}});
    for (const TNote& n : t.Notes) {
      const int off = std::min(n.Start + n.Length, end);
      events.push_back({n.Start, 2, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(n.Key), static_cast<std::uint8_t>(n.Velocity)}});
      events.push_back({off, 0, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(n.Key), 64}});
    }
    events.push_back(Meta(end, 0x2F, {}));
    tracks.push_back(Serialise(events));
  }
  std::vector<std::uint8_t> file = Chunk("MThd", {0, 1, 0, static_cast<std::uint8_t>(tracks.size()), Ppq >> 8, Ppq & 0xFF});
  for (const auto& t : tracks) file.insert(file.end(), t.begin(), t.end());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tune <Title.Mid>\n");
    return 2;
  }
  try {
    const std::vector<std::uint8_t> file = Song();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
      std::fprintf(stderr, "make_tune: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_tune: %s\n", e.what());
    return 1;
  }
  return 0;
}
