#include "ui/win32/GlyphsWin32.h"

namespace quorvane {
namespace {

constexpr COLORREF kRed = RGB(0xC0, 0x00, 0x00);
constexpr COLORREF kDarkRed = RGB(0x80, 0x00, 0x00);
constexpr COLORREF kNavy = RGB(0x00, 0x00, 0x80);
constexpr COLORREF kBlack = RGB(0x00, 0x00, 0x00);
constexpr COLORREF kGreen = RGB(0x00, 0x80, 0x00);
constexpr COLORREF kYellow = RGB(0xFF, 0xC0, 0x00);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBlue = RGB(0x40, 0x80, 0xFF);
// The colour of an icon's transparent pixels while it is drawn; no picture uses it.
constexpr COLORREF kClear = RGB(0xFF, 0x00, 0xFE);

void Fill(HDC dc, int left, int top, int width, int height, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, left + width, top + height};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Runs `draw` with a pen and a brush of the given colours selected, and frees them after.
template <class F>
void WithPenAndBrush(HDC dc, COLORREF pen, int penWidth, COLORREF brush, F&& draw) {
  HPEN p = CreatePen(PS_SOLID, penWidth, pen);
  HBRUSH b = CreateSolidBrush(brush);
  HGDIOBJ oldPen = SelectObject(dc, p);
  HGDIOBJ oldBrush = SelectObject(dc, b);
  draw();
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(p);
  DeleteObject(b);
}

// The tray's base: a small camera body with its lens, in the state's colour.
void DrawCamera(HDC dc, COLORREF body) {
  WithPenAndBrush(dc, kBlack, 1, body, [&] {
    RoundRect(dc, 1, 4, 12, 13, 3, 3);
    const POINT lens[] = {{11, 7}, {15, 5}, {15, 12}, {11, 10}};
    Polygon(dc, lens, 4);
  });
}

}  // namespace

void GlyphsWin32::Draw(HDC dc, Glyph glyph, int x, int y) {
  switch (glyph) {
    case Glyph::Start:  // the record dot
      WithPenAndBrush(dc, kDarkRed, 1, kRed, [&] { Ellipse(dc, x + 2, y + 2, x + 14, y + 14); });
      break;
    case Glyph::Pause:  // two bars
      Fill(dc, x + 3, y + 3, 4, 10, kNavy);
      Fill(dc, x + 9, y + 3, 4, 10, kNavy);
      break;
    case Glyph::Stop:  // a square
      Fill(dc, x + 3, y + 3, 10, 10, kBlack);
      break;
    case Glyph::Minimise:  // a bar at the bottom, an arrow down to it
      Fill(dc, x + 3, y + 12, 10, 2, kNavy);
      WithPenAndBrush(dc, kGreen, 1, kGreen, [&] {
        const POINT arrow[] = {{x + 4, y + 5}, {x + 12, y + 5}, {x + 8, y + 9}};
        Polygon(dc, arrow, 3);
      });
      break;
    case Glyph::Exit:  // a cross
      WithPenAndBrush(dc, kRed, 2, kRed, [&] {
        MoveToEx(dc, x + 4, y + 4, nullptr);
        LineTo(dc, x + 12, y + 12);
        MoveToEx(dc, x + 11, y + 4, nullptr);
        LineTo(dc, x + 3, y + 12);
      });
      break;
    case Glyph::About:  // an "i" in a circle
      WithPenAndBrush(dc, kNavy, 1, kBlue, [&] { Ellipse(dc, x + 1, y + 1, x + 15, y + 15); });
      Fill(dc, x + 7, y + 4, 2, 2, kWhite);
      Fill(dc, x + 7, y + 7, 2, 5, kWhite);
      break;
  }
}

HICON GlyphsWin32::CreateStateIcon(RecorderState state) {
  constexpr int kSize = 16;
  HDC screen = GetDC(nullptr);
  HDC colourDc = CreateCompatibleDC(screen);
  HDC maskDc = CreateCompatibleDC(screen);
  HBITMAP colour = CreateCompatibleBitmap(screen, kSize, kSize);
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
  ReleaseDC(nullptr, screen);
  HICON icon = nullptr;
  if (colourDc && maskDc && colour && mask) {
    HGDIOBJ oldColour = SelectObject(colourDc, colour);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    Fill(colourDc, 0, 0, kSize, kSize, kClear);
    switch (state) {
      case RecorderState::Idle:  // grey camera
        DrawCamera(colourDc, RGB(0xA0, 0xA0, 0xA0));
        break;
      case RecorderState::Recording:  // camera with a red dot
        DrawCamera(colourDc, RGB(0x40, 0x40, 0x40));
        WithPenAndBrush(colourDc, kWhite, 1, kRed, [&] { Ellipse(colourDc, 3, 5, 10, 12); });
        break;
      case RecorderState::Paused:  // camera with two yellow bars
        DrawCamera(colourDc, RGB(0x40, 0x40, 0x40));
        Fill(colourDc, 4, 6, 2, 5, kYellow);
        Fill(colourDc, 7, 6, 2, 5, kYellow);
        break;
    }
    // The mask is set where the picture is clear; those pixels become black in the colour
    // bitmap, so that the icon shows the background through them.
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const bool clear = GetPixel(colourDc, x, y) == kClear;
        SetPixel(maskDc, x, y, clear ? kWhite : kBlack);
        if (clear) SetPixel(colourDc, x, y, kBlack);
      }
    }
    SelectObject(colourDc, oldColour);
    SelectObject(maskDc, oldMask);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    icon = CreateIconIndirect(&info);  // copies both bitmaps
  }
  if (colour) DeleteObject(colour);
  if (mask) DeleteObject(mask);
  if (colourDc) DeleteDC(colourDc);
  if (maskDc) DeleteDC(maskDc);
  return icon;
}

}  // namespace quorvane
