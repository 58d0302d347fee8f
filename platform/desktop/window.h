// Window classes and the window tree of the in-memory desktop.
//
// The desktop window is the root of the tree; its rectangle is the screen. Each window keeps
// its rectangle in its parent's client coordinates and a pixel surface the size of its client
// area, which device contexts draw on (surface.h). Handles are checked: a call on a window that
// was destroyed, or never was, fails. Window procedures are called directly, never with the
// desktop's lock held, so they may call back into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/types.h"

namespace platform::desktop {

// The module of the process itself, and further ones for code that registers its own classes
// and resources. Modules live as long as the process.
HINSTANCE NewModule(std::string_view name);

struct WindowClass {
  std::string name;  // matched ignoring ASCII case within its module
  HINSTANCE instance = nullptr;
  uint32_t style = 0;
  WNDPROC procedure = nullptr;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  Background background = Background::kButtonFace;
};

// False when the module has a class of that name already, or the class has no name.
bool RegisterWindowClass(const WindowClass& window_class);
// False when the module has no class of that name, or windows of it still exist.
bool UnregisterWindowClass(std::string_view name, HINSTANCE instance);
// A copy of the class, or false.
bool FindWindowClass(std::string_view name, HINSTANCE instance, WindowClass* window_class);

HWND DesktopWindow();
void SetScreenSize(int32_t width, int32_t height);

struct CreateParams {
  void* param;  // what the creator passed
  HWND parent;
  RECT rect;  // in the parent's client coordinates
};

// Makes a window of the class (looked for in `instance`, then in the process module) with the
// rectangle in the parent's client coordinates; a null parent means the desktop. The class's
// procedure receives WM_CREATE with a CreateParams* in lParam; -1 from it undoes the window.
// Null when there is no such class or parent.
HWND CreateWindowEx(uint32_t ex_style, std::string_view class_name, std::string_view text,
                    uint32_t style, RECT rect, HWND parent, HINSTANCE instance, void* param);
// Destroys the window and its children (each gets WM_DESTROY); false for no window.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);

HWND GetParent(HWND window);  // null for the desktop and for no window
std::vector<HWND> ChildrenOf(HWND window);
HINSTANCE InstanceOf(HWND window);
uint32_t StyleOf(HWND window);
std::string TextOf(HWND window);

// The window's rectangle in its parent's client coordinates, and its client area ({0, 0,
// width, height}); false for no window.
bool GetWindowRect(HWND window, RECT* rect);
bool GetClientRect(HWND window, RECT* rect);
// Where the window's client origin lies on the screen.
bool ClientToScreen(HWND window, POINT* point);
bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);

POINT GetCursorPos();
void SetCursorPos(POINT point);

// Calls the window's procedure; 0 for a window without one or no window.
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace platform::desktop
