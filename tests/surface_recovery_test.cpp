/*
 * Checks how display errors are sorted into retry or give up, and in what order lost surfaces are
 * restored. The order tests build a device with a primary, a back buffer and a sheet, lose some or
 * all of them, and pass in a restore step that records each surface before restoring or refusing
 * it. The recorded string then shows both the order and where the sequence stopped.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/SurfaceRecovery.h"

namespace {

TEST(CheckDisplayResult, RetriesWhatCanStillWork) {
  struct TCase {
    HRESULT Result;
    HRESULT Restore;
    bool Stop;
    bool Restored;
  } cases[] = {
      {DD_OK, DD_OK, true, false},
      {DDERR_SURFACELOST, DD_OK, false, true},
      {DDERR_SURFACELOST, DDERR_GENERIC, true, true},  // a loss that cannot be repaired is given up
      {DDERR_WASSTILLDRAWING, DD_OK, false, false},
      {DDERR_SURFACEBUSY, DD_OK, true, false},
      {DDERR_INVALIDRECT, DD_OK, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<std::uint32_t>(c.Result));
    bool restored = false;
    // True means stop. The flag shows whether the restore callback ran, which must happen for a
    // lost surface alone.
    EXPECT_EQ(CheckDisplayResult(c.Result, [&] { restored = true; return c.Restore; }), c.Stop);
    EXPECT_EQ(restored, c.Restored);
  }
}

// A window's or a full-screen display with a sheet, restored by a step that writes down what it
// was asked for and refuses one surface.
struct TDisplay {
  // Uses EXPECT because the fatal ASSERT macros return from the function in a way a constructor
  // does not allow.
  explicit TDisplay(bool fullScreen) {
    EXPECT_EQ(DirectDrawCreate(Device), DD_OK);
    TSurfaceDesc primary;
    primary.Flags = SdCaps;
    primary.Caps = CapsPrimarySurface;
    if (fullScreen) {
      EXPECT_EQ(Device->SetCooperativeLevel(nullptr, CoopExclusiveFullScreen), DD_OK);
      EXPECT_EQ(Device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
      // The back buffer belongs to the flip chain here, so it is fetched from the primary; a
      // window creates its own off-screen one instead.
      primary.Flags |= SdBackBufferCount;
      primary.Caps |= CapsFlip | CapsComplex;
      primary.BackBufferCount = 1;
      EXPECT_EQ(Device->CreateSurface(primary, Primary), DD_OK);
      EXPECT_EQ(Primary->GetAttachedSurface(CapsBackBuffer, Back), DD_OK);
    } else {
      EXPECT_EQ(Device->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
      EXPECT_EQ(Device->CreateSurface(primary, Primary), DD_OK);
      EXPECT_EQ(Device->CreateSurface(OffscreenDesc(640, 480), Back), DD_OK);
    }
    EXPECT_EQ(Device->CreateSurface(OffscreenDesc(64, 64), Sheet), DD_OK);
  }
  // Surfaces are told apart by address, so the restore step must be handed the very objects held
  // here.
  std::string Name(const TSurface& s) const {
    return &s == Primary.Get() ? "primary" : &s == Back.Get() ? "back" : &s == Sheet.Get() ? "sheet" : "?";
  }

  // Declared before the surfaces, so it is destroyed after them.
  TRef<TDirectDraw> Device;
  TRef<TSurface> Primary, Back, Sheet;
};

TEST(RestoreLostSurfaces, PrimaryThenAWindowsOwnBackBufferThenTheSheetThenTheReload) {
  struct TCase {
    bool FullScreen;
    bool WithPrimary;
    std::string Refused;
    std::string Asked;  // restore steps in order, "reload" when the sheet was refilled
    bool Ok;
  } cases[] = {
      {true, true, "", "primary sheet reload", true},  // the back buffer comes back with the primary
      {false, true, "", "primary back sheet reload", true},
      {false, false, "", "back sheet reload", true},  // a headless display
      {true, true, "primary", "primary", false},
      {false, true, "primary", "primary", false},
      {false, true, "back", "primary back", false},
      {true, true, "sheet", "primary sheet", false},
      {false, true, "sheet", "primary back sheet", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.FullScreen ? "full screen" : "window") << (c.WithPrimary ? "" : " headless")
                                    << ", refused: " << c.Refused);
    // A fresh display for each case, so one refusal cannot affect the next.
    TDisplay d(c.FullScreen);
    d.Device->LoseAll();
    std::string asked;
    auto note = [&](const std::string& what) { asked += (asked.empty() ? "" : " ") + what; };
    const HRESULT result = RestoreLostSurfaces(
        {c.WithPrimary ? d.Primary.Get() : nullptr, d.Back.Get(), d.Sheet.Get(), c.FullScreen}, [&] { note("reload"); },
        [&](TSurface& s) {
          // Noted before the refusal, so a refused surface is the last name in the expected list
          // and no reload may follow it.
          note(d.Name(s));
          return d.Name(s) == c.Refused ? DDERR_GENERIC : s.Restore();
        });
    EXPECT_EQ(result, c.Ok ? DD_OK : DDERR_GENERIC);
    EXPECT_EQ(asked, c.Asked);
  }
}

TEST(RestoreLostSurfaces, EverySurfaceOfALostDisplayComesBack) {
  for (bool fullScreen : {true, false}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    TDisplay d(fullScreen);
    d.Device->LoseAll();
    EXPECT_EQ(RestoreLostSurfaces({d.Primary.Get(), d.Back.Get(), d.Sheet.Get(), fullScreen}, {}), DD_OK);
    for (const TRef<TSurface>& s : {d.Primary, d.Back, d.Sheet}) EXPECT_FALSE(s->IsLost()) << d.Name(*s);
  }
}

TEST(RestoreLostSurfaces, AWindowsBackBufferThatKeptItsMemoryIsLeftAlone) {
  TDisplay d(false);
  d.Sheet->Lose();
  std::string asked;
  EXPECT_EQ(RestoreLostSurfaces({d.Primary.Get(), d.Back.Get(), d.Sheet.Get(), false}, {},
                                [&](TSurface& s) { asked += d.Name(s) + " "; return s.Restore(); }),
            DD_OK);
  // The primary is asked even though it was not lost; the back buffer is the one skipped. The
  // trailing space comes from this recorder, which adds one after each name.
  EXPECT_EQ(asked, "primary sheet ");
}

}  // namespace
