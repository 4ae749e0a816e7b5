/*
 * Checks the message box from the bottom up: decoding and cleaning text, wrapping it, choosing a
 * font, drawing, and the event loop that closes the box. Wrapping is measured with a fixed width
 * per character, while the drawing cases use a real font and examine the pixels of a surface in
 * memory. The loop cases queue their events before running the box, because that call blocks, and
 * then compare what is left in the queue. They need the dummy video driver in place before SDL's
 * video starts. The last case is skipped unless the environment asks for it, and uses whatever
 * video driver the run has.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FontMatch.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxView.h"
#include "platform/MessageBoxWindow.h"
#include "platform/TextWrap.h"
#include "platform/Utf8.h"

namespace {

// Mixes ASCII and Hangul, so one face has to cover both scripts. It is 20 characters but 28 bytes,
// which shows up any code that measures bytes.
const std::string Korean = "640 x 480 모드 실패 : 590";
// The quoted path is a single word of over 170 characters, so this message cannot be wrapped at
// spaces alone and has to be broken inside the word.
const std::string LongEnglish = "The map file \"/a/very/long/path/" + std::string(150, 'd') +
                                "/Map.Dat\" is damaged: it holds 1000 bytes where 50000 are needed.";

// Malformed input is not dropped: each bad byte adds one InvalidChar. The loop ends because
// FirstChar takes at least one byte of any text that is not empty.
std::vector<char32_t> Codes(std::string_view text) {
  std::vector<char32_t> codes;
  while (!text.empty()) {
    const TUtf8Char c = FirstChar(text);
    codes.push_back(c.Code);
    text.remove_prefix(c.Size);
  }
  return codes;
}

// Well-formed UTF-8 only: every character decodes and takes the bytes it claims.
bool WellFormed(std::string_view text) {
  while (!text.empty()) {
    const TUtf8Char c = FirstChar(text);
    // A bad byte is reported as InvalidChar with Size 1. The size is tested too, so that the same
    // code point properly written as a longer sequence still passes.
    if (c.Code == InvalidChar && c.Size == 1) return false;
    text.remove_prefix(c.Size);
  }
  return true;
}

// SDL's dummy video driver for the scope, whatever the run's environment asks for: windows and
// an event queue, no screen, nobody to click.
class TDummyVideo {
 public:
  TDummyVideo() {
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive the change.
    if (const char* was = std::getenv("SDL_VIDEODRIVER")) Was = was;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  // A variable that was unset is removed again rather than set to an empty string, so later tests
  // find the environment as it was.
  ~TDummyVideo() {
    if (Was)
      setenv("SDL_VIDEODRIVER", Was->c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
  // A copy would put the environment back a second time, possibly while the other object still
  // needs the dummy driver.
  TDummyVideo(const TDummyVideo&) = delete;
  TDummyVideo& operator=(const TDummyVideo&) = delete;

 private:
  // Empty when the variable was not set at all, which differs from being set to an empty value.
  std::optional<std::string> Was;
};

// Ten pixels a character, whatever its script: lines can be worked out by hand.
int TenPerChar(std::string_view line) { return 10 * static_cast<int>(Codes(line).size()); }

}  // namespace

// ---- characters ----

TEST(Utf8, FirstCharTakesWholeSequencesAndOneByteOfAnythingElse) {
  // A malformed sequence costs one byte even when more of it is present: the surrogate is three
  // bytes long, yet Size is 1, so the next call starts at its second byte.
  struct {
    std::string Text;
    char32_t Code;
    std::size_t Size;
  } cases[] = {
      {"A", U'A', 1},
      {"\xc3\xa9", U'\u00e9', 2},
      {"모드", U'모', 3},
      {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
      {"\xc0\xaf", InvalidChar, 1},          // overlong "/"
      {"\xed\xa0\x80", InvalidChar, 1},      // a surrogate
      {"\xf4\x90\x80\x80", InvalidChar, 1},  // past U+10FFFF
      {"\xea\xb0", InvalidChar, 1},          // cut short
      {"\x80", InvalidChar, 1},              // a stray continuation byte
      {"\xff", InvalidChar, 1},
  };
  for (const auto& c : cases) {
    const TUtf8Char got = FirstChar(c.Text);
    EXPECT_EQ(got.Code, c.Code) << c.Text;
    EXPECT_EQ(got.Size, c.Size) << c.Text;
  }
  // Empty text gives Size 0, so a loop that strips characters must test for the end itself or it
  // would never advance.
  EXPECT_EQ(FirstChar("").Size, 0u);
}

TEST(Utf8, PrintableTextKeepsCharactersAndLineBreaksOnly) {
  // Replacement goes by decoded character: the C1 control is one valid two-byte character and
  // gives one question mark, while three undecodable bytes give three. The text with a NUL is
  // built with its length, as the literal alone would end at the NUL.
  struct {
    std::string Text;
    std::string Printable;
  } cases[] = {
      {"a\tb", "a b"},
      {"a\r\nb", "a\nb"},
      {std::string("a\0b", 3), "a?b"},
      {"\x1b[31m", "?[31m"},
      {"\xc2\x85", "?"},  // a C1 control
      {"\xff\xea\xb0", "???"},
      {"\xed\xa0\x80", "???"},
      {"모드 실패 \xef\xbf\xbd", "모드 실패 \xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.Text), c.Printable) << c.Text;
}

// ---- wrapping ----

TEST(TextWrap, BreaksAtSpacesAndInsideWordsTooLongForALine) {
  // At ten pixels a character, "aaa bbb" takes 70 and fits, while adding " ccc" would need 110.
  // The ellipsis counts as a character too: in "cut with an ellipsis" the second line "bbb"
  // already fills 30 pixels, so its last letter gives way to make "bb…".
  struct {
    const char* Why;
    std::string Text;
    int Width;
    std::size_t MaxLines;
    std::vector<std::string> Lines;
  } cases[] = {
      {"fits on one line", "OK then", 100, 5, {"OK then"}},
      {"exactly the width", "abcde", 50, 5, {"abcde"}},
      {"wraps at spaces", "aaa bbb ccc", 70, 5, {"aaa bbb", "ccc"}},
      {"runs of spaces go", "  aaa    bbb  ", 30, 5, {"aaa", "bbb"}},
      {"a word too long is broken", "abcdefghij", 40, 5, {"abcd", "efgh", "ij"}},
      {"the long word starts a line", "ab abcdefgh c", 40, 5, {"ab", "abcd", "efgh", "c"}},
      {"Korean at its spaces", Korean, 50, 5, {"640 x", "480", "모드 실패", ": 590"}},
      {"Korean broken between characters", "스프라이트시트", 30, 5, {"스프라", "이트시", "트"}},
      {"line breaks kept", "one\n\ntwo", 100, 5, {"one", "", "two"}},
      {"trailing breaks dropped", "one\n\n", 100, 5, {"one"}},
      {"narrower than a character", "abc", 5, 5, {"a", "b", "c"}},
      {"nothing", "", 100, 5, {""}},
      {"cut with an ellipsis", "aaa bbb ccc ddd", 30, 2, {"aaa", "bb…"}},
      {"cut on a short line", "a b c", 10, 2, {"a", "…"}},
      {"cut Korean", "가나다 라마바 사아자", 30, 2, {"가나다", "라마…"}},
      {"cut inside a broken word", "abcdefghijklmnop", 40, 3, {"abcd", "efgh", "ijk…"}},
      {"cut after an empty line", "a\n\nb\nc", 40, 2, {"a", "…"}},
      {"no lines asked for still gives one", "aaa bbb", 30, 0, {"aa…"}},
  };
  for (const auto& c : cases) {
    const auto lines = WrapText(c.Text, c.Width, c.MaxLines, TenPerChar);
    EXPECT_EQ(lines, c.Lines) << c.Why;
    // Guards against a break or a cut falling between the bytes of one character.
    for (const std::string& line : lines) EXPECT_TRUE(WellFormed(line)) << c.Why << ": " << line;
  }
}

TEST(TextWrap, AnyBytesEndInBoundedWellFormedLines) {
  // 37 is odd, so each round visits all 256 byte values exactly once, and the round number shifts
  // where it starts. The 40 rounds make 10,240 bytes.
  std::string soup;
  for (int round = 0; round < 40; ++round)
    for (int byte = 0; byte < 256; ++byte) soup += static_cast<char>((byte * 37 + round) & 0xFF);
  // Cleaned first, because the wrapped lines can only be well formed if the text going in is.
  const std::string text = PrintableText(soup);
  for (const int width : {1, 25, 100, 400}) {
    const auto lines = WrapText(text, width, 6, TenPerChar);
    ASSERT_LE(lines.size(), 6u) << width;
    for (const std::string& line : lines) {
      EXPECT_TRUE(WellFormed(line)) << width;
      // Only a lone character may be wider than the line.
      if (Codes(line).size() > 1) {
        // At width 1 the bound is 10, which any line of two characters (20) would break, so each
        // line there holds at most one.
        EXPECT_LE(TenPerChar(line), std::max(width, 10)) << width << ": " << line;
      }
    }
  }
}

// ---- fonts ----

TEST(FontMatch, FindsAFaceHoldingEveryCharacter) {
  ASSERT_EQ(TTF_Init(), 0);
  // The ellipsis is among the messages because wrapping adds it to text that is cut, so a face
  // must be able to draw it.
  const std::string messages[] = {Korean, "스프라이트 시트 Vuro1 를 찾을 수 없습니다", LongEnglish, "OK…"};
  for (const std::string& text : messages) {
    const auto face = MatchFontCovering(text);
    ASSERT_TRUE(face.has_value()) << text;
    EXPECT_TRUE(face->CoversAll) << text << " in " << face->Path;
    // One font file can hold several faces, so the path alone does not identify the match; the
    // index has to go with it.
    TTF_Font* font = TTF_OpenFontIndex(face->Path.c_str(), TMessageBoxView::PointSize, face->Index);
    ASSERT_NE(font, nullptr) << face->Path;
    // Asks the opened font itself about each character, spaces included, instead of relying on the
    // CoversAll flag.
    for (const char32_t code : Codes(text))
      EXPECT_NE(TTF_GlyphIsProvided32(font, code), 0) << std::hex << static_cast<unsigned>(code) << " in " << face->Path;
    // Fonts have to be closed before TTF_Quit shuts down the library they belong to.
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

TEST(FontMatch, WithoutAFaceForEveryCharacterTheBestOneStillComes) {
  // A private-use character no installed face draws, among letters every face draws.
  const auto face = MatchFontCovering("map \U0010FFFD damaged");
  ASSERT_TRUE(face.has_value());
  EXPECT_FALSE(face->CoversAll);
  // Started only now: the match above is made without it, and SDL_ttf is needed here just to open
  // the face.
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font* font = TTF_OpenFontIndex(face->Path.c_str(), TMessageBoxView::PointSize, face->Index);
  ASSERT_NE(font, nullptr);
  for (const char32_t code : Codes("map damaged")) EXPECT_NE(TTF_GlyphIsProvided32(font, code), 0);
  TTF_CloseFont(font);
  TTF_Quit();
}

// ---- the box's picture ----

namespace {

// Opaque, in the ARGB8888 layout of the surface, so it can be compared directly with a pixel that
// was read back.
constexpr Uint32 Untouched = 0xFFFF00FF;  // magenta: no box draws it

struct TSurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct TRendererFree {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// A box drawn into memory at an offset, with the pixels around it left to look at.
class BoxPicture : public testing::Test {
 protected:
  // The two margins differ and neither is zero, so a view that ignores its offset or swaps the
  // axes draws in the wrong place and is caught.
  static constexpr int Left = 23;
  static constexpr int Top = 31;

  // Returns void because the ASSERT macros leave a function with a bare return. Call it before any
  // of the pixel checks, which read the surface it makes.
  void Draw(const TMessageBoxView& view) {
    ASSERT_TRUE(view.Ready());
    Surface.reset(SDL_CreateRGBSurfaceWithFormat(0, view.Width() + 2 * Left, view.Height() + 2 * Top, 32,
                                                 SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(Surface);
    SDL_FillRect(Surface.get(), nullptr, Untouched);
    // The renderer is local so that it is destroyed before the surface it draws into, which stays
    // for the checks.
    const std::unique_ptr<SDL_Renderer, TRendererFree> renderer(SDL_CreateSoftwareRenderer(Surface.get()));
    ASSERT_TRUE(renderer);
    view.Draw(*renderer, Left, Top);
    // SDL may batch drawing commands; presenting carries them out, so the pixels are in the
    // surface before anyone reads them.
    SDL_RenderPresent(renderer.get());
  }

  Uint32 At(int x, int y) const {
    // The pitch is the length of a row in bytes and may include padding, so it is divided by the
    // four bytes of a pixel instead of using the width.
    return static_cast<const Uint32*>(Surface->pixels)[static_cast<std::ptrdiff_t>(y) * Surface->pitch / 4 + x];
  }
  // Text strokes, antialiased: clearly darker than the box's background.
  static bool IsInk(Uint32 pixel) {
    // Compares the sum of the three channels with two thirds of the background's. With a
    // background of 240 in each channel the limit would be 480, so a grey of 159 is ink and 160 is
    // not.
    const int sum = static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
    const SDL_Color bg = TMessageBoxView::Background;
    return pixel != Untouched && sum < (bg.r + bg.g + bg.b) * 2 / 3;
  }
  // Takes a rectangle in the box's own coordinates, as LineBand and Button give them, and adds the
  // margins to reach the surface.
  int InkIn(const SDL_Rect& rect) const {
    int ink = 0;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
      for (int x = rect.x; x < rect.x + rect.w; ++x) ink += IsInk(At(Left + x, Top + y)) ? 1 : 0;
    return ink;
  }

  // Ink in every line's band, none elsewhere in the box outside the button, nothing outside the box.
  void ExpectLinesDrawnInsideTheBox(const TMessageBoxView& view) {
    // More than 20 pixels are asked for so that a few specks do not pass for a line of text.
    for (std::size_t i = 0; i < view.Lines().size(); ++i)
      EXPECT_GT(InkIn(view.LineBand(i)), 20) << "line " << i << ": " << view.Lines()[i];
    const SDL_Rect button = view.Button();
    int stray = 0, outside = 0;
    for (int y = 0; y < Surface->h; ++y)
      for (int x = 0; x < Surface->w; ++x) {
        // Moves the surface pixel into box coordinates; it comes out negative in the left and top
        // margins.
        const SDL_Point p{x - Left, y - Top};
        const bool inBox = p.x >= 0 && p.y >= 0 && p.x < view.Width() && p.y < view.Height();
        if (!inBox) {
          outside += At(x, y) != Untouched ? 1 : 0;
          continue;
        }
        // The button counts as a permitted area, so dark pixels on it are not strays.
        bool inBand = SDL_PointInRect(&p, &button) == SDL_TRUE;
        for (std::size_t i = 0; i < view.Lines().size() && !inBand; ++i) {
          const SDL_Rect band = view.LineBand(i);
          inBand = SDL_PointInRect(&p, &band) == SDL_TRUE;
        }
        // The frame is the box's own edge; anything else dark is a stray stroke.
        const bool edge = p.x == 0 || p.y == 0 || p.x == view.Width() - 1 || p.y == view.Height() - 1;
        stray += !inBand && !edge && IsInk(At(x, y)) ? 1 : 0;
      }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(stray, 0);
    // Two pixels in from the corner, to see the plain face colour. Since the button is exempt from
    // the stray count, this is what shows that it was drawn at its place.
    EXPECT_EQ(At(Left + button.x + 2, Top + button.y + 2), 0xFF000000u | (TMessageBoxView::ButtonFace.r << 16u) |
                                                             (TMessageBoxView::ButtonFace.g << 8u) |
                                                             TMessageBoxView::ButtonFace.b);
  }

  // Keeps the picture between Draw and the checks; another Draw replaces it.
  std::unique_ptr<SDL_Surface, TSurfaceFree> Surface;
};

}  // namespace

TEST_F(BoxPicture, KoreanAndLongEnglishMessagesHaveInkOnEveryLine) {
  struct {
    std::string Text;
    std::size_t MinLines;  // the font decides the rest
    std::size_t MaxLines;
  } cases[] = {{Korean, 1, 1}, {"스프라이트 시트 Vuro1 를 찾을 수 없습니다", 1, 1}, {LongEnglish, 4, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TMessageBoxView view(c.Text, {1280, 1024});
    Draw(view);
    EXPECT_GE(view.Lines().size(), c.MinLines);
    EXPECT_LE(view.Lines().size(), c.MaxLines);
    EXPECT_LE(view.Width(), TMessageBoxView::MaxWidth);
    std::string joined;
    for (const std::string& line : view.Lines()) joined += line;
    // Nothing lost but the spaces the lines were broken at.
    std::string compact = c.Text;
    // Spaces go from both sides because wrapping drops those at its breaks. The comparison also
    // shows that nothing was cut, as an ellipsis would make the texts differ.
    std::erase(compact, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, compact);
    ExpectLinesDrawnInsideTheBox(view);
  }
}

TEST_F(BoxPicture, ATallMessageIsCutToTheScreenWithAnEllipsis) {
  std::string text;
  // Each round ends in a line break, so there are at least 200 lines; to fit even 1024 pixels they
  // would have to be about five pixels high.
  for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + " of a message far taller than the screen.\n";
  struct {
    TBoxLimits Limits;
  } cases[] = {{{400, 300}}, {{1280, 1024}}, {{200, 90}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Limits.Width);
    const TMessageBoxView view(text, c.Limits);
    Draw(view);
    ASSERT_FALSE(view.Lines().empty());
    EXPECT_LE(view.Width(), c.Limits.Width);
    // At least one line shows, however small the screen.
    if (view.Lines().size() > 1) {
      EXPECT_LE(view.Height(), c.Limits.Height);
    }
    EXPECT_TRUE(view.Lines().back().ends_with(Ellipsis)) << view.Lines().back();
    ExpectLinesDrawnInsideTheBox(view);
  }
}

// ---- the box on a (dummy) screen ----

namespace {

class BoxLoop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
    // Starting the subsystems can queue events of its own, and the cases compare the exact
    // contents of the queue.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // A box that never closes ends the case with a quit instead of hanging the run.
    Watchdog = SDL_AddTimer(10000, PushQuit, nullptr);
  }
  void TearDown() override {
    // Removed before the flush, so that a late quit cannot land in the queue afterwards.
    SDL_RemoveTimer(Watchdog);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  }

  // Runs on SDL's timer thread, from which pushing an event is allowed. Returning 0 stops the
  // timer after one shot. The ten seconds cover all the cases of a test together, since SetUp runs
  // once, and the extra quit left in the queue makes the case fail.
  static Uint32 PushQuit(Uint32 /*interval*/, void* /*unused*/) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
  }

  // The window ID stays 0, here and in Button, because the box's window does not exist yet when
  // the event is queued.
  static SDL_Event Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    return event;
  }
  static SDL_Event Button(Uint32 type, SDL_Point at, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = at.x;
    event.button.y = at.y;
    return event;
  }
  // The ID stands for a window the box does not own; the loop that collects the remaining events
  // looks for the same number.
  static SDL_Event OtherWindow() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = 9999;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
  }

  // A member, so it is built before SetUp starts SDL's video, which reads the variable then, and
  // destroyed only after TearDown.
  TDummyVideo Video;
  SDL_TimerID Watchdog = 0;
};

// In the range SDL leaves to applications, so SDL does not send it by itself.
constexpr Uint32 Marker = SDL_USEREVENT + 7;

}  // namespace

TEST_F(BoxLoop, ClosesAtTheEventThatClosesItAndPassesOthersOn) {
  // Clicks are aimed with this layout, so it must come out the same as the one RunMessageBox makes
  // for the same text.
  const TMessageBoxView layout(Korean, BoxLimitsOn(0));
  const SDL_Rect ok = layout.Button();
  const SDL_Point onOk{ok.x + ok.w / 2, ok.y + ok.h / 2};
  const SDL_Point offOk{ok.x - 5, ok.y + ok.h / 2};
  const SDL_Point inText{layout.LineBand(0).x + 5, layout.LineBand(0).y + 5};
  // The last event in each list is the one that must close the box. Had an earlier one closed it,
  // the rest would still be queued ahead of the marker: if Space closed the box, the Enter after
  // it would show up in the comparison. Events passed on were queued before the marker and are
  // expected behind it, so they have to be taken out and put back.
  struct {
    const char* Why;
    std::vector<SDL_Event> Events;
    std::vector<Uint32> After;  // left in the queue: the marker, then what was passed on
  } cases[] = {
      {"Enter", {Key(SDLK_RETURN)}, {Marker}},
      {"keypad Enter", {Key(SDLK_KP_ENTER)}, {Marker}},
      {"Escape", {Key(SDLK_ESCAPE)}, {Marker}},
      {"a click on OK", {Button(SDL_MOUSEBUTTONDOWN, onOk), Button(SDL_MOUSEBUTTONUP, onOk)}, {Marker}},
      {"other keys do nothing", {Key(SDLK_a), Key(SDLK_SPACE), Key(SDLK_RETURN)}, {Marker}},
      {"a held Enter from before the box", {Key(SDLK_RETURN, true), Key(SDLK_ESCAPE)}, {Marker}},
      {"a click beside OK", {Button(SDL_MOUSEBUTTONDOWN, offOk), Button(SDL_MOUSEBUTTONUP, offOk), Key(SDLK_RETURN)},
       {Marker}},
      {"a click on the text",
       {Button(SDL_MOUSEBUTTONDOWN, inText), Button(SDL_MOUSEBUTTONUP, inText), Key(SDLK_RETURN)},
       {Marker}},
      {"pressed on OK, released beside it",
       {Button(SDL_MOUSEBUTTONDOWN, onOk), Button(SDL_MOUSEBUTTONUP, offOk), Key(SDLK_ESCAPE)},
       {Marker}},
      {"pressed beside OK, released on it",
       {Button(SDL_MOUSEBUTTONDOWN, offOk), Button(SDL_MOUSEBUTTONUP, onOk), Key(SDLK_ESCAPE)},
       {Marker}},
      {"the right button on OK",
       {Button(SDL_MOUSEBUTTONDOWN, onOk, SDL_BUTTON_RIGHT), Button(SDL_MOUSEBUTTONUP, onOk, SDL_BUTTON_RIGHT),
        Key(SDLK_RETURN)},
       {Marker}},
      {"a quit closes the box and stays for the game", {[] {
                                                          SDL_Event quit{};
                                                          quit.type = SDL_QUIT;
                                                          return quit;
                                                        }()},
       {Marker, SDL_QUIT}},
      {"another window's events wait", {OtherWindow(), Key(SDLK_RETURN)}, {Marker, SDL_WINDOWEVENT}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Copied because SDL_PushEvent wants a pointer to a non-const event. It returns 1 only when
    // the event was really queued, not when a filter dropped it.
    for (SDL_Event event : c.Events) ASSERT_EQ(SDL_PushEvent(&event), 1);
    SDL_Event marker{};
    marker.type = Marker;
    ASSERT_EQ(SDL_PushEvent(&marker), 1);
    ASSERT_TRUE(RunMessageBox(Korean, "Velmora", nullptr));
    // Window events from the box's own opening and closing are left out, as their number is up to
    // SDL; only those of the made-up window count.
    std::vector<Uint32> after;
    SDL_Event event;
    // Peeking, not polling: a poll stops at the mark SDL leaves in the queue on every wait.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      if (event.type != SDL_WINDOWEVENT || event.window.windowID == 9999) after.push_back(event.type);
    EXPECT_EQ(after, c.After);
  }
}

// Whether or not a box can be shown, the message goes to stderr as exactly one line of plain
// text, the beep that goes before it as the game does it included.
TEST(MessageBoxFallback, WithNobodyToSeeTheBoxTheMessageGoesToStderr) {
  const TDummyVideo video;
  for (const auto& [text, line] : {std::pair{Korean, "Velmora: " + Korean + "\n"},
                                   std::pair{std::string("first\nsecond\r\nthird"), std::string("Velmora: first second  third\n")}}) {
    ::testing::internal::CaptureStderr();
    // Called inside the capture, so anything the beep wrote to stderr would spoil the comparison.
    MessageBeep();
    ShowMessageBox(text, "Velmora");
    // The whole output is compared, so a message written twice fails too. Each line break
    // character becomes one space, which is why the carriage return and line feed before "third"
    // leave two.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), line);
  }
}

// The real box on the real screen, for the end-to-end check to look at: VELMORA_SHOW_BOX holds
// the message. The layout is printed first (box size, button, one band per line); with
// VELMORA_BOX_LAYOUT_ONLY set, nothing is shown.
TEST(MessageBoxOnScreen, ShowsTheBoxWhenAsked) {
  const char* text = std::getenv("VELMORA_SHOW_BOX");
  if (text == nullptr) GTEST_SKIP() << "VELMORA_SHOW_BOX is not set";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    // Lives in a block of its own, so this view is gone before RunMessageBox makes the one it
    // shows.
    const TMessageBoxView view(text, BoxLimitsOn(0));
    ASSERT_TRUE(view.Ready());
    std::printf("box %d %d\n", view.Width(), view.Height());
    const SDL_Rect ok = view.Button();
    std::printf("button %d %d %d %d\n", ok.x, ok.y, ok.w, ok.h);
    for (std::size_t i = 0; i < view.Lines().size(); ++i) {
      const SDL_Rect band = view.LineBand(i);
      std::printf("line %d %d %d %d\n", band.x, band.y, band.w, band.h);
    }
    // Output to a pipe is held back in a buffer, and RunMessageBox blocks until the box is closed;
    // without the flush a reader would not get the layout while the box is up.
    std::fflush(stdout);
  }
  // Only the presence of the variable counts, so even an empty value stops the box from being
  // shown.
  if (std::getenv("VELMORA_BOX_LAYOUT_ONLY") == nullptr) {
    EXPECT_TRUE(RunMessageBox(text, "Velmora", nullptr));
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
