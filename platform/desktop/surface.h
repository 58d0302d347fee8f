// Drawing on the in-memory desktop: bitmaps as pixel surfaces, device contexts over them, and
// fonts measured in fixed cells.
//
// A window's device context draws on the window's own surface; a memory context on the bitmap
// selected into it. Text is not rasterised: each TextOut records a run (where, what, in which
// colours and font) on the surface and, when the background is opaque, fills the cells it
// covers. A font's cell is as high as its character height and half as wide; a two-byte
// character of code page 950 takes two cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/types.h"

namespace platform::desktop {

struct TextRun {
  std::string text;  // code page 950
  int32_t x, y;
  COLORREF colour, background;
  bool opaque;
  std::string face;
  int32_t height;  // the font's cell height
};

struct Bitmap {
  int32_t width = 0, height = 0;
  std::vector<COLORREF> pixels;  // rows from the top
  std::vector<TextRun> runs;

  COLORREF At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Icon {
  int32_t width = 0, height = 0;
  std::vector<COLORREF> pixels;
  std::vector<uint8_t> opaque;  // 1 where the icon covers what lies below
};

HBITMAP CreateBitmap(int32_t width, int32_t height, COLORREF fill = RGB(0, 0, 0));
void DeleteBitmap(HBITMAP bitmap);
void DeleteIcon(HICON icon);

struct Font {
  LOGFONTA log;
};

HFONT CreateFontIndirect(const LOGFONTA& log);
HFONT CreateFontIndirectW(const LOGFONTW& log);
void DeleteFont(HFONT font);
// The font that a context without one uses: 16 pixels high.
HFONT SystemFont();

struct TextMetrics {
  int32_t height;         // of a cell
  int32_t average_width;  // of a cell
};
TextMetrics MetricsOf(HFONT font);  // null: the system font
SIZE TextExtent(HFONT font, std::string_view text);

// Device contexts. GetDC's is released with ReleaseDC, a memory context's with DeleteDC.
HDC GetDC(HWND window);  // null: the screen, the desktop window's surface
bool ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);
// Selects into the context and returns what was selected before.
HBITMAP SelectBitmap(HDC dc, HBITMAP bitmap);
HFONT SelectFont(HDC dc, HFONT font);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
// The pen draws lines; the brush fills (none: hollow).
void SetPen(HDC dc, COLORREF colour, int32_t width);
void GetPen(HDC dc, COLORREF* colour, int32_t* width);
std::optional<COLORREF> SetBrush(HDC dc, std::optional<COLORREF> colour);
int32_t LogPixelsY(HDC dc);

// The surface a context draws on (never null for a live context).
Bitmap* SurfaceOf(HDC dc);
HFONT FontOf(HDC dc);
COLORREF TextColorOf(HDC dc);

// A line from `from` up to, not including, `to`, with the pen.
bool DrawLine(HDC dc, POINT from, POINT to);
bool FillRect(HDC dc, const RECT& rect, COLORREF colour);
// Fills with the brush (PATCOPY); nothing with a hollow one.
bool PatBlt(HDC dc, const RECT& rect);
bool TextOut(HDC dc, int32_t x, int32_t y, std::string_view text);
// The pixel of a side `from` long that pixel `at` of a side `to` long shows when one is scaled to
// the other; in 64 bits, since the product of two sides may not fit 32.
int32_t Scaled(int32_t at, int32_t from, int32_t to);

// Copies the bitmap to (x, y), scaled to width by height (SRCCOPY).
bool DrawBitmap(HDC dc, int32_t x, int32_t y, const Bitmap& bitmap, int32_t width, int32_t height);
// Draws the icon's covered pixels at (x, y), scaled to width by height.
bool DrawIcon(HDC dc, int32_t x, int32_t y, const Icon& icon, int32_t width, int32_t height);

}  // namespace platform::desktop
