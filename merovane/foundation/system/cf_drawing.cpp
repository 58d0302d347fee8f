// Drawing members of the common functions, on the in-memory desktop's surfaces.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/system/cf_system.h"
#include "foundation/system/cf_text.h"
#include "foundation/system/native_path.h"
#include "platform/desktop/images.h"
#include "platform/desktop/surface.h"
#include "platform/os/codepage.h"

namespace merovane {
namespace {

namespace desktop = platform::desktop;

constexpr int32_t kFallbackLineHeight = 15;

// Sets the context's colours and font for one drawing and puts them back afterwards.
class DrawingState {
 public:
  DrawingState(HDC dc, const COLORREF* text, const COLORREF* back, HFONT font) : dc_(dc) {
    if (text != nullptr) old_text_ = desktop::SetTextColor(dc, *text);
    if (back != nullptr) old_back_ = desktop::SetBkColor(dc, *back);
    if (font != nullptr) old_font_ = desktop::SelectFont(dc, font);
    restore_text_ = text != nullptr;
    restore_back_ = back != nullptr;
  }
  ~DrawingState() {
    if (restore_text_) desktop::SetTextColor(dc_, old_text_);
    if (restore_back_) desktop::SetBkColor(dc_, old_back_);
    if (old_font_ != nullptr) desktop::SelectFont(dc_, old_font_);
  }
  DrawingState(const DrawingState&) = delete;
  DrawingState& operator=(const DrawingState&) = delete;

 private:
  HDC dc_;
  COLORREF old_text_ = 0, old_back_ = 0;
  HFONT old_font_ = nullptr;
  bool restore_text_ = false, restore_back_ = false;
};

// The load options of the kit's images: their own size when neither side is given, else the
// given size with transparency and the 3-D colours mapped.
desktop::LoadOptions OptionsFor(int width, int height) {
  desktop::LoadOptions options;
  if (width == 0 && height == 0) return options;
  options.width = width;
  options.height = height;
  options.transparent = true;
  options.map_3d_colours = true;
  return options;
}

// The file of an image, when a name is given; false for a name that is no path.
bool ImagePath(const char* file, std::string* path) {
  return file == nullptr || cf_detail::NativeOf(file, path);
}

// A line with the given pen, or the context's when no colour is given.
bool Line(HDC dc, POINT from, POINT to, const COLORREF* colour, int width) {
  COLORREF old_colour = 0;
  int32_t old_width = 1;
  desktop::GetPen(dc, &old_colour, &old_width);
  if (colour != nullptr) desktop::SetPen(dc, *colour, width);
  const bool drawn = desktop::DrawLine(dc, from, to);
  desktop::SetPen(dc, old_colour, old_width);
  return drawn;
}

}  // namespace

HDC cfCreateMemoryDC(HDC hDC, int iWidth, int iHeight) {
  if (hDC == nullptr || iWidth < 0 || iHeight < 0) return nullptr;
  const HDC memory = desktop::CreateCompatibleDC(hDC);
  // The bitmap stays selected for the life of the context; its owner frees both.
  desktop::SelectBitmap(memory, desktop::CreateCompatibleBitmap(hDC, iWidth, iHeight));
  const auto brush = desktop::SetBrush(hDC, std::nullopt);  // read and put back
  desktop::SetBrush(hDC, brush);
  desktop::SetBrush(memory, brush);
  desktop::PatBlt(memory, {0, 0, iWidth, iHeight});
  return memory;
}

bool cfDrawLine(HDC hDC, POINT ptStart, POINT ptEnd, const COLORREF* pColor, int iPenWidth) {
  return hDC != nullptr && Line(hDC, ptStart, ptEnd, pColor, iPenWidth);
}

bool cfTextOut(HDC hDC, const char* pText, int iX, int iY, const COLORREF* pTextColor,
               const COLORREF* pBkColor, HFONT hFont) {
  if (hDC == nullptr || pText == nullptr) return false;
  const DrawingState state(hDC, pTextColor, pBkColor, hFont);
  return desktop::TextOut(hDC, iX, iY, pText);
}

bool cfTextOutEx(LPMEM* lpMem, HDC hDC, const char* pText, const RECT* pRect,
                 const COLORREF* pTextColor, const COLORREF* pBkColor, HFONT hFont) {
  if (lpMem == nullptr || hDC == nullptr || pText == nullptr || pRect == nullptr) return false;
  // A copy of the text, since finding a line's end replaces its line feed.
  char* copy = nullptr;
  if (!cfCreateStr(lpMem, &copy, pText)) return false;
  const DrawingState state(hDC, pTextColor, pBkColor, hFont);
  int32_t line_height = desktop::MetricsOf(desktop::FontOf(hDC)).height;
  if (line_height <= 0) line_height = kFallbackLineHeight;
  const HFONT font = desktop::FontOf(hDC);
  const int32_t room = pRect->right - pRect->left;
  char* line = copy;
  // Lines stop at the rectangle's bottom edge.
  for (int32_t y = pRect->top; *line != '\0' && y + line_height <= pRect->bottom;
       y += line_height) {
    int count = cfGetSpacePosition(hDC, line, pRect, 0);
    if (count <= 0) {
      // A word wider than the rectangle is broken where it stops fitting (one character at
      // least, so that every line moves on).
      const size_t length = std::strlen(line);
      size_t fits = 0;
      while (fits < length) {
        const auto lead = static_cast<unsigned char>(line[fits]);
        const size_t next =
            fits + (platform::os::cp950::IsLeadByte(lead) && fits + 1 < length ? 2 : 1);
        if (fits > 0 && desktop::TextExtent(font, std::string_view(line, next)).cx > room) break;
        fits = next;
      }
      count = static_cast<int>(fits);
    }
    desktop::TextOut(hDC, pRect->left, y, std::string_view(line, static_cast<size_t>(count)));
    line += count;
    while (*line == ' ') ++line;  // the blank the line broke at
  }
  cfFreeStr(lpMem, &copy);
  return true;
}

bool cfGetBmpSize(HINSTANCE hInstance, int iIndex, const char* pFileName, SIZE* pSize) {
  std::string path;
  if (pSize == nullptr || !ImagePath(pFileName, &path)) return false;
  const desktop::HBITMAP bitmap =
      desktop::LoadBitmapImage(hInstance, iIndex, pFileName != nullptr ? &path : nullptr, {});
  if (bitmap == nullptr) return false;
  *pSize = {bitmap->width, bitmap->height};
  desktop::DeleteBitmap(bitmap);
  return true;
}

bool cfDrawBmp(HDC hDC, HINSTANCE hInstance, int iIndex, const char* pFileName, int iWidth,
               int iHeight, int iX, int iY) {
  std::string path;
  if (hDC == nullptr || !ImagePath(pFileName, &path)) return false;
  const desktop::HBITMAP bitmap = desktop::LoadBitmapImage(
      hInstance, iIndex, pFileName != nullptr ? &path : nullptr, OptionsFor(iWidth, iHeight));
  if (bitmap == nullptr) return false;
  const bool drawn = desktop::DrawBitmap(hDC, iX, iY, *bitmap, bitmap->width, bitmap->height);
  desktop::DeleteBitmap(bitmap);
  return drawn;
}

bool cfDrawIcon(HDC hDC, HINSTANCE hInstance, int iIndex, const char* pFileName, int iWidth,
                int iHeight, int iX, int iY) {
  std::string path;
  if (hDC == nullptr || !ImagePath(pFileName, &path)) return false;
  const desktop::HICON icon = desktop::LoadIconImage(
      hInstance, iIndex, pFileName != nullptr ? &path : nullptr, OptionsFor(iWidth, iHeight));
  if (icon == nullptr) return false;
  const bool drawn = desktop::DrawIcon(hDC, iX, iY, *icon, icon->width, icon->height);
  desktop::DeleteIcon(icon);
  return drawn;
}

bool cfFillRect(HDC hDC, const RECT* pRect, COLORREF color) {
  return hDC != nullptr && pRect != nullptr && desktop::FillRect(hDC, *pRect, color);
}

COLORREF cfGetSystemColor() { return desktop::kButtonFace; }

bool cfDrawRect(HDC hDC, const CfRect* pRect, const COLORREF* pLight, const COLORREF* pDark,
                const COLORREF* pBack, int iPenWidth) {
  if (hDC == nullptr || pRect == nullptr) return false;
  const int32_t left = pRect->x, top = pRect->y;
  const int32_t right = left + pRect->width - 1, bottom = top + pRect->height - 1;
  if (pBack != nullptr) {
    desktop::FillRect(hDC, {left, top, left + pRect->width, top + pRect->height}, *pBack);
  }
  if (pLight != nullptr) {
    Line(hDC, {left, bottom}, {left, top}, pLight, iPenWidth);
    Line(hDC, {left, top}, {right, top}, pLight, iPenWidth);
  }
  if (pDark != nullptr) {
    Line(hDC, {right, top}, {right, bottom}, pDark, iPenWidth);
    Line(hDC, {right, bottom}, {left - 1, bottom}, pDark, iPenWidth);
  }
  return true;
}

}  // namespace merovane
