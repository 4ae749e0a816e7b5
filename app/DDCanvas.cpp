/*
 * Draws text on a surface through a device context it borrows. Font, colours and brush are kept in
 * the object and sent to the context by the setters while one is held, and by CreateHandle when
 * one is borrowed. The setters therefore work with no context out, and their values outlast
 * Release.
 */
#include "app/DDCanvas.h"

#include <stdexcept>
#include <utility>

#include "platform/Texts.h"

TDDCanvas::TDDCanvas(TRef<TSurface> surface) : FSurface(std::move(surface)) {
  // Tests the member, since the parameter has been moved from.
  if (!FSurface) throw std::runtime_error(Text("Cannot create canvas for NIL surface"));
}

TDDCanvas::~TDDCanvas() { Release(); }

void TDDCanvas::CreateHandle() {
  if (FDC) return;
  TDeviceContext* dc = nullptr;
  if (FSurface->GetDC(dc) != DD_OK || !dc) return;
  FDC = dc;
  ApplyFont();
  ApplyBrush();
}

void TDDCanvas::Release() {
  if (!FDC) return;
  // FDC is null before ReleaseDC runs, so the destructor's Release after an explicit one does
  // nothing.
  FSurface->ReleaseDC(std::exchange(FDC, nullptr));
}

bool TDDCanvas::TextOut(int x, int y, std::string_view utf8) {
  CreateHandle();
  if (!FDC) throw std::runtime_error(Text("Canvas does not allow drawing"));
  return FDC->TextOut(x, y, utf8);
}

void TDDCanvas::SetFont(std::string_view faceName, int pointSize) {
  FFontName = faceName;
  FFontSize = pointSize;
  ApplyFont();
}

void TDDCanvas::SetFontColor(TRgb color) {
  FFontColor = color;
  if (FDC) FDC->SetTextColor(color);
}

void TDDCanvas::SetBrush(TRgb color) {
  FBrushColor = color;
  BrushSolid = true;
  ApplyBrush();
}

void TDDCanvas::ClearBrush() {
  BrushSolid = false;
  ApplyBrush();
}

void TDDCanvas::ApplyFont() {
  if (!FDC) return;
  FDC->SelectFont(FFontName, FFontSize);  // without a font TextOut answers false
  FDC->SetTextColor(FFontColor);
}

void TDDCanvas::ApplyBrush() {
  if (!FDC) return;
  if (BrushSolid)
    FDC->SetBrush(FBrushColor);
  else
    FDC->ClearBrush();
}
