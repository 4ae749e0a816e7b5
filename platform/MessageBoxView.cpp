/*
 * Lays a message out once, in the constructor, and paints the result as often as asked. The
 * constructor picks a font for the whole text, wraps the text to the limits, renders the lines to
 * surfaces and derives the box's size from the widest line and the line count. LineBand and Button
 * work from that size, and Draw shifts their rectangles by the caller's corner. If SDL_ttf does
 * not start or no font opens, the view keeps no lines and a zero size.
 */
#include "platform/MessageBoxView.h"

#include <algorithm>
#include <climits>

#include "platform/FontMatch.h"
#include "platform/TextWrap.h"
#include "platform/Texts.h"
#include "platform/Utf8.h"

namespace {

constexpr int Dpi = 96;
constexpr int MinWidth = 240;
constexpr int Padding = 16;
constexpr int ButtonGap = 14;  // from the last line to the button
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 28;
// The button's word, in the player's language.
std::string ButtonText() { return Text("OK"); }

void SetColor(SDL_Renderer& renderer, SDL_Color c) { SDL_SetRenderDrawColor(&renderer, c.r, c.g, c.b, c.a); }

}  // namespace

TMessageBoxView::TMessageBoxView(std::string_view message, TBoxLimits limits) {
  const std::string text = PrintableText(message);
  if (!Ttf.Started) return;
  // The face must hold the ellipsis and the button's word as well as the message, and open: a
  // damaged file fontconfig still names gives way to the next face.
  const auto opens = [this](const TFontFile& face) {
    TTF_Font* opened = TTF_OpenFontIndexDPI(face.Path.c_str(), PointSize, face.Index, Dpi, Dpi);
    if (opened != nullptr) Font.reset(opened);
    return opened != nullptr;
  };
  const auto face = MatchFontCovering(text + std::string(Ellipsis) + ButtonText(), opens);
  if (!face || !Font) return;
  LineSkip = std::max(TTF_FontLineSkip(Font.get()), 1);

  // Limits of 576 x 384 give a maxWidth of 560 and 528 for the text; fixedHeight is 74, so a
  // LineSkip of 20 leaves room for (384 - 74) / 20 = 15 lines.
  const int maxWidth = std::min(MaxWidth, limits.Width);
  const int textWidth = std::max(maxWidth - 2 * Padding, 1);
  const int fixedHeight = 2 * Padding + ButtonGap + ButtonHeight;
  const auto room = static_cast<std::size_t>(std::max((limits.Height - fixedHeight) / LineSkip, 1));
  const TMeasure measure = [this](std::string_view line) {
    int w = 0;
    return TTF_SizeUTF8(Font.get(), std::string(line).c_str(), &w, nullptr) == 0 ? w : INT_MAX;
  };
  Text = WrapText(text, textWidth, room, measure);

  int widest = 0;
  for (const std::string& line : Text) {
    widest = std::max(widest, line.empty() ? 0 : measure(line));
    // An empty line keeps its slot, so index i here matches line i of Text and its band stays
    // blank.
    Rendered.emplace_back(line.empty() ? nullptr : TTF_RenderUTF8_Blended(Font.get(), line.c_str(), Ink));
  }
  Label.reset(TTF_RenderUTF8_Blended(Font.get(), ButtonText().c_str(), ButtonInk));
  // The lower bound is capped by maxWidth because std::clamp needs it no greater than the upper
  // one. A widest line of 100 gives 132, raised to 240.
  Size.Width = std::clamp(widest + 2 * Padding, std::min(MinWidth, maxWidth), std::max(maxWidth, 1));
  Size.Height = fixedHeight + static_cast<int>(Text.size()) * LineSkip;
}

// Members go in reverse order of declaration, so the surfaces and the font are freed before Ttf
// calls TTF_Quit.
TMessageBoxView::~TMessageBoxView() = default;

SDL_Rect TMessageBoxView::LineBand(std::size_t line) const {
  return {Padding, Padding + static_cast<int>(line) * LineSkip, Size.Width - 2 * Padding, LineSkip};
}

// Three lines of 20 in a box 240 wide make it 134 high and put the button at (76, 90), 14 below
// the last band.
SDL_Rect TMessageBoxView::Button() const {
  return {(Size.Width - ButtonWidth) / 2, Size.Height - Padding - ButtonHeight, ButtonWidth, ButtonHeight};
}

void TMessageBoxView::DrawText(SDL_Renderer& renderer, SDL_Surface* text, int x, int y) const {
  if (text == nullptr) return;
  // A texture belongs to one renderer, so it is made for each call; the view itself keeps only
  // surfaces.
  SDL_Texture* texture = SDL_CreateTextureFromSurface(&renderer, text);
  if (texture == nullptr) return;
  const SDL_Rect place{x, y, text->w, text->h};
  SDL_RenderCopy(&renderer, texture, nullptr, &place);
  SDL_DestroyTexture(texture);
}

void TMessageBoxView::Draw(SDL_Renderer& renderer, int left, int top) const {
  const SDL_Rect box{left, top, Size.Width, Size.Height};
  // Only a lone character can be wider than its line; even then the box keeps its edges.
  SDL_Rect clip{};
  const bool clipped = SDL_RenderIsClipEnabled(&renderer) == SDL_TRUE;
  if (clipped) SDL_RenderGetClipRect(&renderer, &clip);
  SDL_RenderSetClipRect(&renderer, &box);

  SetColor(renderer, Background);
  SDL_RenderFillRect(&renderer, &box);
  SetColor(renderer, Frame);
  SDL_RenderDrawRect(&renderer, &box);
  for (std::size_t i = 0; i < Rendered.size(); ++i) {
    const SDL_Rect band = LineBand(i);
    DrawText(renderer, Rendered[i].get(), left + band.x, top + band.y);
  }
  SDL_Rect button = Button();
  button.x += left;
  button.y += top;
  SetColor(renderer, ButtonFace);
  SDL_RenderFillRect(&renderer, &button);
  if (Label)
    DrawText(renderer, Label.get(), button.x + (button.w - Label->w) / 2, button.y + (button.h - Label->h) / 2);

  SDL_RenderSetClipRect(&renderer, clipped ? &clip : nullptr);
}
