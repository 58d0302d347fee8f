// The records and handles of the in-memory desktop, shaped as the window and drawing calls of
// the host system expect them. Nothing here reaches a screen: windows are records in a tree,
// drawing lands on pixel surfaces in memory, and text is measured in fixed cells and recorded.
#pragma once

#include <cstdint>

namespace platform::desktop {

struct Window;
struct DeviceContext;
struct Font;
struct Bitmap;
struct Icon;
struct Module;

using HWND = Window*;
using HDC = DeviceContext*;
using HFONT = Font*;
using HBITMAP = Bitmap*;
using HICON = Icon*;
using HINSTANCE = Module*;  // who registers classes and owns resources
using COLORREF = uint32_t;  // 0x00BBGGRR
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr COLORREF RGB(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 |
         static_cast<COLORREF>(blue) << 16;
}

struct POINT {
  int32_t x, y;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
  int32_t cx, cy;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Edges: left and top inside, right and bottom just outside.
struct RECT {
  int32_t left, top, right, bottom;
  friend bool operator==(const RECT&, const RECT&) = default;
};

inline constexpr int kFaceSize = 32;  // face names, with their terminator

struct LOGFONTA {
  int32_t lfHeight;  // negative: the character height in pixels; positive: the cell height
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[kFaceSize];
};

struct LOGFONTW {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char16_t lfFaceName[kFaceSize];
};

inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;
inline constexpr uint8_t DEFAULT_CHARSET = 1;

// Window styles.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t CS_DBLCLKS = 0x0008;

// Messages that the desktop itself sends.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;

// What a class paints its background with.
enum class Background { kButtonFace, kHollow, kWhite, kBlack };

// System colours.
inline constexpr COLORREF kButtonFace = RGB(240, 240, 240);
inline constexpr COLORREF kButtonShadow = RGB(160, 160, 160);
inline constexpr COLORREF kButtonLight = RGB(227, 227, 227);
inline constexpr COLORREF kWindowColour = RGB(255, 255, 255);

inline constexpr int32_t kScreenDpi = 96;

}  // namespace platform::desktop
