#pragma once
// The message box's picture: text laid out in a font that holds all of it, and an OK button,
// drawn into any SDL renderer (a window's, or a surface's in tests).
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TBoxLimits {
  int Width = 0;
  int Height = 0;
};

class TMessageBoxView {
 public:
  // The widest a box gets, whatever the screen.
  static constexpr int MaxWidth = 560;
  static constexpr int PointSize = 11;
  static constexpr SDL_Color Background{240, 240, 240, 255};
  static constexpr SDL_Color Frame{150, 150, 150, 255};
  static constexpr SDL_Color Ink{24, 24, 24, 255};
  static constexpr SDL_Color ButtonFace{42, 100, 190, 255};
  static constexpr SDL_Color ButtonInk{255, 255, 255, 255};

  // Lays `text` out for a box no larger than `limits` (and MaxWidth); what does not fit ends
  // in an ellipsis on the last line.
  TMessageBoxView(std::string_view text, TBoxLimits limits);
  ~TMessageBoxView();
  TMessageBoxView(const TMessageBoxView&) = delete;
  TMessageBoxView& operator=(const TMessageBoxView&) = delete;

  // False when no font opens: there is nothing to draw the text with.
  bool Ready() const { return Font != nullptr; }
  int Width() const { return Size.Width; }
  int Height() const { return Size.Height; }
  const std::vector<std::string>& Lines() const { return Text; }
  // Where line `line` is drawn and where the button is, relative to the box.
  SDL_Rect LineBand(std::size_t line) const;
  SDL_Rect Button() const;

  // The whole box, its top-left corner at (left, top).
  void Draw(SDL_Renderer& renderer, int left, int top) const;

 private:
  // SDL_ttf stays started while a view holds a font; it counts its starts.
  struct TTtfSession {
    TTtfSession() : Started(TTF_Init() == 0) {}
    ~TTtfSession() {
      if (Started) TTF_Quit();
    }
    TTtfSession(const TTtfSession&) = delete;
    TTtfSession& operator=(const TTtfSession&) = delete;
    bool Started;
  };
  struct TFontClose {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
  };
  struct TSurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  };
  using TSurface = std::unique_ptr<SDL_Surface, TSurfaceFree>;

  void DrawText(SDL_Renderer& renderer, SDL_Surface* text, int x, int y) const;

  TTtfSession Ttf;
  std::unique_ptr<TTF_Font, TFontClose> Font;
  int LineSkip = 0;
  TBoxLimits Size;
  std::vector<std::string> Text;
  std::vector<TSurface> Rendered;  // one per line; null for an empty line
  TSurface Label;
};
