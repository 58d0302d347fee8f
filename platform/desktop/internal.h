// The records behind the desktop's handles, shared by its sources.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/surface.h"
#include "platform/desktop/types.h"

namespace platform::desktop {

struct Module {
  std::string name;
};

struct Window {
  std::string class_name;
  HINSTANCE instance = nullptr;
  WNDPROC procedure = nullptr;
  HWND parent = nullptr;
  std::vector<HWND> children;
  RECT rect{};  // in the parent's client coordinates
  uint32_t style = 0, ex_style = 0;
  std::string text;
  COLORREF background = kButtonFace;  // the class's
  Bitmap surface;                     // the client area
  bool destroying = false;            // DestroyWindow has taken it and sends it WM_DESTROY
};

struct DeviceContext {
  HWND window = nullptr;         // a window's context, or null for a memory one
  HBITMAP selected = nullptr;    // a memory context's bitmap
  HBITMAP own_bitmap = nullptr;  // the 1 x 1 bitmap a memory context starts with
  HFONT font = nullptr;
  COLORREF text_colour = RGB(0, 0, 0);
  COLORREF bk_colour = RGB(255, 255, 255);
  bool opaque = true;
  COLORREF pen_colour = RGB(0, 0, 0);
  int32_t pen_width = 1;
  std::optional<COLORREF> brush = RGB(255, 255, 255);
};

// Guards every record of the desktop. Recursive, since a drawing call may look up a window.
std::recursive_mutex& DesktopMutex();
// True while the window exists; call with the mutex held.
bool IsLive(HWND window);
// Gives a surface the size given, cleared to `fill`.
void ResizeSurface(Bitmap* surface, int32_t width, int32_t height, COLORREF fill);

}  // namespace platform::desktop
