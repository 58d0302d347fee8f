// Windows, text measures and fonts of the common functions, on the in-memory desktop.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/system/cf_system.h"
#include "platform/desktop/dialogs.h"
#include "platform/desktop/surface.h"
#include "platform/desktop/window.h"
#include "platform/os/codepage.h"

namespace merovane {
namespace {

namespace desktop = platform::desktop;

constexpr uint32_t kChildStyles =
    desktop::WS_CHILD | desktop::WS_VISIBLE | desktop::WS_CLIPSIBLINGS | desktop::WS_CLIPCHILDREN;
constexpr uint32_t kFontDialogFlags = 0x101;  // screen fonts, with effects, from the record

CfRect ToCfRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The window's rectangle on the screen.
bool ScreenRect(HWND window, RECT* rect) {
  RECT own;
  if (!desktop::GetWindowRect(window, &own)) return false;
  POINT origin{0, 0};
  const HWND parent = desktop::GetParent(window);
  if (parent != nullptr) desktop::ClientToScreen(parent, &origin);
  *rect = {own.left + origin.x, own.top + origin.y, own.right + origin.x, own.bottom + origin.y};
  return true;
}

}  // namespace

HWND cfCreateWindow(HWND hParent, const char* pClass, const CfRect* pRect, uint32_t dwStyle,
                    uint32_t dwExStyle, void* pParam) {
  if (pClass == nullptr || !desktop::IsWindow(hParent)) return nullptr;
  RECT rect;
  if (pRect != nullptr) {
    rect = {pRect->x, pRect->y, pRect->x + pRect->width, pRect->y + pRect->height};
  } else {
    desktop::GetClientRect(hParent, &rect);
  }
  return desktop::CreateWindowEx(dwExStyle, pClass, "", dwStyle | kChildStyles, rect, hParent,
                                 desktop::InstanceOf(hParent), pParam);
}

bool cfMoveWindow(HWND hWnd, const CfRect* pRect, bool bRepaint) {
  if (pRect == nullptr) return false;
  return desktop::MoveWindow(hWnd, pRect->x, pRect->y, pRect->width, pRect->height, bRepaint);
}

bool cfGetWndRect(HWND hWnd, CfRect* pRect) {
  RECT rect;
  if (pRect == nullptr || desktop::GetParent(hWnd) == nullptr ||
      !desktop::GetWindowRect(hWnd, &rect)) {
    return false;
  }
  *pRect = ToCfRect(rect);
  return true;
}

bool cfCenterRect(HWND hOuter, HWND hInner, CfRect* pRect) {
  RECT outer, inner;
  if (pRect == nullptr || !desktop::GetClientRect(hOuter, &outer) ||
      !desktop::GetWindowRect(hInner, &inner)) {
    return false;
  }
  const int32_t width = inner.right - inner.left, height = inner.bottom - inner.top;
  *pRect = {(outer.right - width) / 2, (outer.bottom - height) / 2, width, height};
  return true;
}

bool cfWndMoveCenter(HWND hWnd, uint8_t byType) {
  const HWND parent = desktop::GetParent(hWnd);
  if (parent == nullptr) return false;
  CfRect place;
  if (!cfCenterRect(byType == 2 ? desktop::DesktopWindow() : parent, hWnd, &place)) return false;
  if (byType == 2) {  // centred on the screen, placed in the parent's coordinates
    POINT origin{0, 0};
    desktop::ClientToScreen(parent, &origin);
    place.x -= origin.x;
    place.y -= origin.y;
  }
  return cfMoveWindow(hWnd, &place, true);
}

bool cfGetDisplayPos(const RECT* pRect, const SIZE* pSize, POINT* pPos, uint8_t byType) {
  if (pRect == nullptr || pSize == nullptr || pPos == nullptr) return false;
  const POINT centred{pRect->left + (pRect->right - pRect->left - pSize->cx) / 2,
                      pRect->top + (pRect->bottom - pRect->top - pSize->cy) / 2};
  switch (byType) {
    case 1: *pPos = {centred.x + 1, centred.y + 1}; return true;
    case 2: *pPos = {0, 0}; return true;
    case 3: *pPos = {0, centred.y}; return true;
    case 4: *pPos = {centred.x + 2, centred.y + 2}; return true;
    default: return false;
  }
}

bool cfIsCursorInWnd(HWND hWnd) {
  RECT rect;
  if (!ScreenRect(hWnd, &rect)) return false;
  const POINT cursor = desktop::GetCursorPos();
  return cursor.x > rect.left && cursor.x < rect.right && cursor.y > rect.top &&
         cursor.y < rect.bottom;
}

bool cfWndGetTextSize(const char* pText, HFONT hFont, SIZE* pSize) {
  if (pText == nullptr || pSize == nullptr) return false;
  *pSize = desktop::TextExtent(hFont, pText);
  return true;
}

int cfGetSpacePosition(HDC hDC, char* pText, const RECT* pRect, int iGap) {
  if (hDC == nullptr || pText == nullptr || pRect == nullptr) return -1;
  const HFONT font = desktop::FontOf(hDC);
  const int32_t room = pRect->right - pRect->left;
  const size_t length = std::strlen(pText);
  int best = -1;
  for (size_t i = 0; i <= length; ++i) {
    const bool line_end = i < length && pText[i] == '\n';
    const bool blank = i == length || pText[i] == ' ' || line_end;
    if (blank) {
      if (desktop::TextExtent(font, std::string_view(pText, i)).cx + iGap > room) break;
      best = static_cast<int>(i);
    }
    if (line_end) {
      pText[i] = ' ';
      break;
    }
    // The second byte of a two-byte character is never a blank.
    if (i + 1 < length && platform::os::cp950::IsLeadByte(static_cast<unsigned char>(pText[i]))) {
      ++i;
    }
  }
  return best;
}

bool cfChooseFont(HWND hOwner, LOGFONTW* pFont) {
  if (pFont == nullptr) return false;
  desktop::FontDialog dialog;
  dialog.owner = hOwner;
  dialog.flags = kFontDialogFlags;
  dialog.font = *pFont;
  if (!desktop::ShowFontDialog(dialog)) return false;
  *pFont = dialog.font;
  return true;
}

bool cfGetLogFont(LOGFONTA* pFont, HDC hDC, const char* pFaceName, int iPoint, bool bBold,
                  bool bItalic, bool bUnderline) {
  if (pFont == nullptr || pFaceName == nullptr) return false;
  const size_t face = std::strlen(pFaceName);
  if (face >= static_cast<size_t>(desktop::kFaceSize)) return false;
  const int32_t dpi = desktop::LogPixelsY(hDC);
  *pFont = {};
  // Rounded as a multiply-then-divide of the host rounds: half away from zero.
  const int64_t scaled = static_cast<int64_t>(iPoint) * dpi;
  pFont->lfHeight = -static_cast<int32_t>((scaled + (scaled >= 0 ? 36 : -36)) / 72);
  pFont->lfWeight = bBold ? desktop::FW_BOLD : desktop::FW_NORMAL;
  pFont->lfItalic = bItalic ? 1 : 0;
  pFont->lfUnderline = bUnderline ? 1 : 0;
  pFont->lfCharSet = desktop::DEFAULT_CHARSET;
  std::copy_n(pFaceName, face + 1, pFont->lfFaceName);
  return true;
}

bool cfGetFontInfo(const LOGFONTW* pFont, int* piHeight, int* piWidth) {
  if (pFont == nullptr || piHeight == nullptr || piWidth == nullptr) return false;
  const HFONT font = desktop::CreateFontIndirectW(*pFont);
  const SIZE extent = desktop::TextExtent(font, "W");
  desktop::DeleteFont(font);
  *piHeight = extent.cy;
  *piWidth = extent.cx;
  return true;
}

}  // namespace merovane
