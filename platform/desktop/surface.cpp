/*
 * Draws into bitmaps held in memory: a device context resolves to its window's surface or to the
 * bitmap selected into it, and shapes reach it pixel by pixel through one clipped write. Text is
 * not drawn as glyphs but recorded on the surface as runs, over a filled background when the
 * context is opaque. Drawing calls first check that the context has a surface, then hold the
 * desktop mutex while they write. Contexts, bitmaps, icons and fonts are heap objects that the
 * caller gives back, except the shared system font.
 */
#include "platform/desktop/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/desktop/internal.h"
#include "platform/desktop/window.h"
#include "platform/os/codepage.h"

namespace platform::desktop {
namespace {

constexpr int32_t kSystemFontHeight = 16;

// Sets the pixel when it lies on the surface.
void Plot(Bitmap* surface, int32_t x, int32_t y, COLORREF colour) {
  if (x < 0 || y < 0 || x >= surface->width || y >= surface->height) return;
  surface->pixels[static_cast<size_t>(y) * surface->width + x] = colour;
}

void Fill(Bitmap* surface, RECT rect, COLORREF colour) {
  // Clipped before the loops, so a huge rectangle costs no more than the surface; an empty or
  // inverted one draws nothing.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, surface->width);
  rect.bottom = std::min(rect.bottom, surface->height);
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    for (int32_t x = rect.left; x < rect.right; ++x) Plot(surface, x, y, colour);
  }
}

// The cells a text takes: one per byte that is a character of its own, two per two-byte one.
int32_t CellsOf(std::string_view text) {
  int32_t cells = 0;
  for (size_t i = 0; i < text.size(); i += os::cp950::CharacterLength(text, i)) {
    cells += static_cast<int32_t>(os::cp950::CharacterLength(text, i));
  }
  return cells;
}

bool LiveDc(HDC dc) { return dc != nullptr && SurfaceOf(dc) != nullptr; }

}  // namespace

// Maps a position in `to` steps onto `from` steps, rounding down: 15 of 16 onto 32 gives 30. For 0
// <= at < to the result stays below `from`. The product is taken in 64 bits, and `to` must not be
// zero.
int32_t Scaled(int32_t at, int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<int64_t>(at) * from / to);
}

HBITMAP CreateBitmap(int32_t width, int32_t height, COLORREF fill) {
  if (width < 0 || height < 0) return nullptr;
  auto* bitmap = new Bitmap();
  ResizeSurface(bitmap, width, height, fill);
  return bitmap;
}

void DeleteBitmap(HBITMAP bitmap) { delete bitmap; }
void DeleteIcon(HICON icon) { delete icon; }

HFONT CreateFontIndirect(const LOGFONTA& log) { return new Font{log}; }

HFONT CreateFontIndirectW(const LOGFONTW& log) {
  LOGFONTA narrow;
  // Both records have the same fields up to the face name, so that part is copied as bytes; only
  // the name needs converting.
  std::memcpy(&narrow, &log, offsetof(LOGFONTA, lfFaceName));
  const std::u16string_view face(log.lfFaceName,
                                 std::char_traits<char16_t>::length(log.lfFaceName));
  const std::string face8 = os::cp950::ToNarrow(face.substr(0, kFaceSize - 1));
  // Cut a second time because a character can take two bytes in code page 950, so 31 characters
  // could need 62.
  const size_t length = std::min(face8.size(), static_cast<size_t>(kFaceSize - 1));
  std::memcpy(narrow.lfFaceName, face8.data(), length);
  narrow.lfFaceName[length] = '\0';
  return new Font{narrow};
}

void DeleteFont(HFONT font) {
  // SelectFont can hand out the shared system font as the previous one, so a caller may well pass
  // it here.
  if (font != SystemFont()) delete font;
}

HFONT SystemFont() {
  static Font* const font = [] {
    LOGFONTA log = {};
    log.lfHeight = -kSystemFontHeight;
    log.lfWeight = FW_NORMAL;
    log.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(log.lfFaceName, "System");
    return new Font{log};
  }();
  return font;
}

TextMetrics MetricsOf(HFONT font) {
  if (font == nullptr) font = SystemFont();
  // The sign of the height is dropped: -16 gives 16, and with no width set, 16 / 2 = 8 for each
  // cell.
  int32_t height = std::abs(font->log.lfHeight);
  if (height == 0) height = kSystemFontHeight;
  const int32_t width = font->log.lfWidth > 0 ? font->log.lfWidth : std::max(height / 2, 1);
  return {height, width};
}

SIZE TextExtent(HFONT font, std::string_view text) {
  const TextMetrics metrics = MetricsOf(font);
  // Four bytes of text in the system font measure 4 * 8 = 32 by 16, whether they are four
  // characters or two two-byte ones.
  return {CellsOf(text) * metrics.average_width, metrics.height};
}

HDC GetDC(HWND window) {
  const std::lock_guard lock(DesktopMutex());
  if (window == nullptr) window = DesktopWindow();
  if (!IsLive(window)) return nullptr;
  auto* dc = new DeviceContext();
  dc->window = window;
  return dc;
}

bool ReleaseDC(HWND window, HDC dc) {
  // Only memory contexts have a bitmap selected; those belong to DeleteDC, which also frees their
  // first bitmap.
  if (dc == nullptr || dc->selected != nullptr) return false;
  delete dc;
  return true;
}

HDC CreateCompatibleDC(HDC dc) {
  auto* memory = new DeviceContext();
  // Remembered apart from `selected`, so that DeleteDC can free it even while another bitmap is
  // selected.
  memory->own_bitmap = CreateBitmap(1, 1);
  memory->selected = memory->own_bitmap;
  return memory;
}

bool DeleteDC(HDC dc) {
  if (dc == nullptr) return false;
  // A bitmap that the caller selected is left alone and remains the caller's. For a window's
  // context this is null, and deleting null does nothing.
  DeleteBitmap(dc->own_bitmap);
  delete dc;
  return true;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
  return CreateBitmap(width, height);
}

HBITMAP SelectBitmap(HDC dc, HBITMAP bitmap) {
  // Window contexts are refused, which keeps their `selected` null, as ReleaseDC expects.
  if (dc == nullptr || dc->window != nullptr || bitmap == nullptr) return nullptr;
  return std::exchange(dc->selected, bitmap);
}

HFONT SelectFont(HDC dc, HFONT font) {
  if (dc == nullptr) return nullptr;
  // A context without a font reports the system font, so the result can be selected again later to
  // restore the state.
  HFONT previous = dc->font != nullptr ? dc->font : SystemFont();
  dc->font = font;
  return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return dc != nullptr ? std::exchange(dc->text_colour, colour) : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return dc != nullptr ? std::exchange(dc->bk_colour, colour) : 0;
}

void SetPen(HDC dc, COLORREF colour, int32_t width) {
  if (dc == nullptr) return;
  dc->pen_colour = colour;
  dc->pen_width = std::max(width, 1);
}

void GetPen(HDC dc, COLORREF* colour, int32_t* width) {
  if (dc == nullptr) return;
  *colour = dc->pen_colour;
  *width = dc->pen_width;
}

// An empty value means no brush, and PatBlt then paints nothing; a null context gives an empty
// value as well.
std::optional<COLORREF> SetBrush(HDC dc, std::optional<COLORREF> colour) {
  return dc != nullptr ? std::exchange(dc->brush, colour) : std::nullopt;
}

int32_t LogPixelsY(HDC dc) { return kScreenDpi; }

Bitmap* SurfaceOf(HDC dc) {
  if (dc == nullptr) return nullptr;
  if (dc->window == nullptr) return dc->selected;
  const std::lock_guard lock(DesktopMutex());
  // Null once the window is gone, so a context that outlives its window stops drawing instead of
  // using a dead surface.
  return IsLive(dc->window) ? &dc->window->surface : nullptr;
}

HFONT FontOf(HDC dc) { return dc != nullptr && dc->font != nullptr ? dc->font : SystemFont(); }
COLORREF TextColorOf(HDC dc) { return dc != nullptr ? dc->text_colour : 0; }

bool DrawLine(HDC dc, POINT from, POINT to) {
  if (!LiveDc(dc)) return false;
  // SurfaceOf locks the same mutex again, which works because it is recursive.
  const std::lock_guard lock(DesktopMutex());
  Bitmap* surface = SurfaceOf(dc);
  // Bresenham's walk; each step stamps a square of the pen's width.
  const int32_t dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
  const int32_t sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
  // A pen of width 3 covers at - 1 to at + 1; one of width 2 covers at and at + 1.
  const int32_t half = (dc->pen_width - 1) / 2;
  int32_t error = dx + dy;
  // Stops on reaching `to` without stamping there: (0,0) to (3,0) with width 1 sets x = 0, 1 and
  // 2, and equal ends draw nothing.
  for (POINT at = from; at.x != to.x || at.y != to.y;) {
    Fill(surface,
         {at.x - half, at.y - half, at.x - half + dc->pen_width, at.y - half + dc->pen_width},
         dc->pen_colour);
    // Both tests use the error from before this step, so both may hold, and the walk then moves
    // diagonally.
    const int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at.x += sx;
    }
    if (twice <= dx) {
      error += dx;
      at.y += sy;
    }
  }
  return true;
}

bool FillRect(HDC dc, const RECT& rect, COLORREF colour) {
  if (!LiveDc(dc)) return false;
  const std::lock_guard lock(DesktopMutex());
  Fill(SurfaceOf(dc), rect, colour);
  return true;
}

bool PatBlt(HDC dc, const RECT& rect) {
  if (!LiveDc(dc)) return false;
  // Without a brush there is nothing to paint, yet the call succeeds.
  if (dc->brush) FillRect(dc, rect, *dc->brush);
  return true;
}

bool TextOut(HDC dc, int32_t x, int32_t y, std::string_view text) {
  if (!LiveDc(dc)) return false;
  const std::lock_guard lock(DesktopMutex());
  Bitmap* surface = SurfaceOf(dc);
  const HFONT font = FontOf(dc);
  const SIZE extent = TextExtent(font, text);
  if (dc->opaque) Fill(surface, {x, y, x + extent.cx, y + extent.cy}, dc->bk_colour);
  // Stored with the colours and font of this moment, so later changes to the context leave earlier
  // text as it was.
  surface->runs.push_back(TextRun{std::string(text), x, y, dc->text_colour, dc->bk_colour,
                                  dc->opaque, font->log.lfFaceName, extent.cy});
  return true;
}

bool DrawBitmap(HDC dc, int32_t x, int32_t y, const Bitmap& bitmap, int32_t width, int32_t height) {
  if (!LiveDc(dc) || width < 0 || height < 0) return false;
  // An empty source has no pixel to read, so this must come before the loops.
  if (bitmap.width == 0 || bitmap.height == 0) return true;
  const std::lock_guard lock(DesktopMutex());
  Bitmap* surface = SurfaceOf(dc);
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      Plot(surface, x + column, y + row,
           bitmap.At(Scaled(column, bitmap.width, width), Scaled(row, bitmap.height, height)));
    }
  }
  return true;
}

bool DrawIcon(HDC dc, int32_t x, int32_t y, const Icon& icon, int32_t width, int32_t height) {
  if (!LiveDc(dc) || width < 0 || height < 0) return false;
  if (icon.width == 0 || icon.height == 0) return true;
  const std::lock_guard lock(DesktopMutex());
  Bitmap* surface = SurfaceOf(dc);
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      const size_t at = static_cast<size_t>(Scaled(row, icon.height, height)) * icon.width +
                        Scaled(column, icon.width, width);
      // Transparent pixels are skipped, which leaves what the surface already shows; `opaque`
      // needs an entry for each pixel of the icon.
      if (icon.opaque[at] != 0) Plot(surface, x + column, y + row, icon.pixels[at]);
    }
  }
  return true;
}

}  // namespace platform::desktop
