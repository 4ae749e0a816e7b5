#pragma once
// The main window: it owns the display, the text canvas, the sound and the music, sets the
// display and the world up when first shown, runs the frames and tears everything down.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/DDCanvas.h"
#include "app/SaveLine.h"
#include "display/DirectDraw.h"
#include "display/PagePointer.h"
#include "media/DXSound1.h"
#include "media/DirectMusic.h"
#include "platform/BackgroundWrite.h"
#include "platform/ExeFolder.h"
#include "platform/Form.h"
#include "platform/MapPlaces.h"
#include "platform/Settings.h"
#include "world/Host.h"

class TBasic : public TForm, public TWorldHost {
 public:
  // Makes the presenter for the window; the default is the SDL one.
  using TPresenterFactory = std::function<std::unique_ptr<TPresenter>(SDL_Window* window, bool fullScreen)>;

  TBasic();
  explicit TBasic(TPresenterFactory presenters);
  ~TBasic() override;

  void FormCreate() override;
  void FormShow() override;
  void FormKeyDown(std::int32_t key) override;
  void FormToggleFullScreen() override;
  void FormPaint() override;
  // The screen changed under the game: the picture is fitted to it afresh and drawn whole; a
  // window whose desktop took another depth is set up anew in it.
  void FormScreenChanged() override;
  void FormDestroy() override;
  void WMActivateApp(bool active) override;

  void DDFormCreate();
  void DDFormShow(bool fullScreen);
  void DDFormDestroy();
  // Full screen to a window or back while playing: the display is set up anew in the other
  // mode, the world goes on as it stood.
  void SwitchDisplay(bool fullScreen);
  void AppException(const std::exception& error);

  bool CheckResult(HRESULT result) override;
  HRESULT RestoreSurfaces();
  void ReloadSprites();
  void PresentFrame() override;
  bool ShowPointer(std::span<const TRect> frames, std::size_t current, TPoint offset) override;

  void SetFrameHooks(bool on);
  void AppIdle(bool& done);
  void AppMessage(bool& handled);
  void FrameIfActive();
  void RunFrame();
  void FormMinimize();
  void FormOnRestore();

  // Ctrl+S: the map as it stands to Places.Save, written away from the frames; the line on
  // the screen (and, for a failure, on stderr) follows once the write is done.
  void SaveMap();

  TSoundPort& SoundPort() override;
  void Close() override { TForm::Close(); }

  bool HooksBeforeMinimize = false;
  bool FrameHooksOn = false;
  bool AppActive = false;
  bool NeedSetup = false;
  std::uint32_t TickStart = 0;
  std::int32_t FpsFrames = 0;
  TRef<TDirectDraw> DirectDraw;
  TRef<TSurface> PrimarySurface;
  TRef<TClipper> Clipper;
  TRef<TPalette> Palette;
  std::unique_ptr<TDDCanvas> BackCanvas;
  // The arrow as the window's own pointer, made for the display it is shown on.
  std::unique_ptr<TPagePointer> Pointer;
  std::unique_ptr<TDXSound> Sound;
  std::unique_ptr<TDirectMusic> Music;
  // The heads-up text; the built-in setting, changeable for tests.
  bool Hud = ShowHud;
  // The map this start plays and where it is saved; main sets them from the command line.
  TMapPlaces Places{ExeFolder() + "Map.Dat", false, ""};
  TSaveLine SaveLine;
  // The mode the game starts in (the command line's, the remembered or the built-in choice).
  bool StartFullScreen = FullScreen;
  // Told of every switch the player made, to remember it for the next start.
  std::function<void(bool fullScreen)> OnFullScreenChosen;
  bool ShowsFullScreen() const { return FullScreenMode; }

 private:
  void SetUpDisplay(bool fullScreen);
  void SetUpFullScreen();
  void SetUpWindow();
  // The display made anew in the given mode, the world kept; the kept scene is told.
  void SetUpDisplayAgain(bool fullScreen);
  void ReleaseDisplay();
  // The window shows the picture at the largest whole factor that fits the desktop's work area.
  void PlaceWindow();
  void StartWorld();
  void StopWorld();
  void DrawHud();
  void TakeSaveResults();
  void DrawSaveLine();

  TPresenterFactory Presenters;
  bool Minimized = false;
  // The mode the display is set up in now.
  bool FullScreenMode = FullScreen;
  // Bytes per pixel of the full-screen mode, as the game was built.
  std::uint16_t FullScreenDepth = 2;
  std::unique_ptr<TSoundPort> Footsteps;

 public:
  // Last, so that it goes first: the window waits for a save under way before anything else ends.
  std::unique_ptr<TBackgroundWriter> Saver = std::make_unique<TBackgroundWriter>();
};

// The pixel-format code of a display from its bytes per pixel and red mask.
std::uint8_t PixelFormatCode(std::uint16_t bytesPerPixel, std::uint32_t redMask);
// A set-up error's text: the message, and for messages ending in " : " the result's own number.
std::string SetupMessage(const std::string& message, HRESULT result);
// "FPS : " lines of the heads-up text.
std::string FpsText(double fps);
// Round half to even, as the frame-rate derived values are.
std::int32_t RoundHalfEven(double value);
