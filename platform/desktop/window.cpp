/*
 * Keeps the windows, classes and modules of the desktop in one record for the whole process,
 * guarded by one recursive mutex. A window handle is a plain pointer, looked up in the set of live
 * windows before it is followed. Creating a window links it into the tree under the lock and then
 * sends WM_CREATE; destroying one marks its subtree, sends WM_DESTROY and only then unlinks and
 * frees. SendMessage lets go of its own lock before it runs a procedure, so procedures can call
 * back into these functions.
 */
#include <algorithm>
#include <memory>
#include <unordered_set>

#include "platform/desktop/internal.h"
#include "platform/desktop/window.h"

namespace platform::desktop {
namespace {

// Folds only A to Z, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The sizes are compared first, since std::equal reads as many characters from `b` as `a` has.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

struct Desktop {
  // Classes registered under this module are the fallback for windows of every other module.
  Module process{"process"};
  // Held by pointer, so that an HINSTANCE stays valid when the vector grows.
  std::vector<std::unique_ptr<Module>> modules;
  // Held by value: a pointer from Find lasts only until a class is added or removed, so it is used
  // under the same lock.
  std::vector<WindowClass> classes;
  // The live windows, the root included. Membership is decided by address alone, so a freed handle
  // can be looked up without being read.
  std::unordered_set<HWND> windows;
  // A member rather than an allocated window, so it must never reach the delete in DestroyWindow,
  // which refuses it.
  Window root;
  POINT cursor{0, 0};

  Desktop() {
    root.class_name = "#32769";
    root.instance = &process;
    root.rect = {0, 0, 1024, 768};
    root.style = WS_VISIBLE;
    ResizeSurface(&root.surface, 1024, 768, kButtonFace);
    windows.insert(&root);
  }

  WindowClass* Find(std::string_view name, HINSTANCE instance) {
    for (WindowClass& c : classes) {
      if (c.instance == instance && SameName(c.name, name)) return &c;
    }
    return nullptr;
  }
};

Desktop& TheDesktop() {
  // A local static is set up once even when several threads arrive together, so this needs no
  // lock.
  static auto* const desktop = new Desktop();  // Lives as long as the process.
  return *desktop;
}

COLORREF BackgroundColour(Background background) {
  switch (background) {
    case Background::kWhite: return RGB(255, 255, 255);
    case Background::kBlack: return RGB(0, 0, 0);
    case Background::kButtonFace:
    // A hollow class gets the button face too, since a surface needs some colour to be filled
    // with.
    case Background::kHollow: break;
  }
  return kButtonFace;
}

// Takes the window and its subtree for destroying, but for windows that an earlier
// DestroyWindow still under way has taken; the records are deleted by the caller.
void Collect(HWND window, std::vector<HWND>* doomed) {
  if (window->destroying) return;
  // Marked before its children are visited, and listed ahead of them, so WM_DESTROY reaches a
  // parent first. A window already marked is skipped with everything below it.
  window->destroying = true;
  doomed->push_back(window);
  for (HWND child : window->children) Collect(child, doomed);
}

}  // namespace

// Recursive, so a thread that holds it can enter another function here that locks it again.
std::recursive_mutex& DesktopMutex() {
  static auto* const mutex = new std::recursive_mutex();
  return *mutex;
}

// Takes no lock itself: callers hold the mutex, and keep it for as long as they use the window.
bool IsLive(HWND window) { return window != nullptr && TheDesktop().windows.count(window) != 0; }

// Negative sides become 0, which leaves an empty surface. The recorded text goes along with the
// old pixels.
void ResizeSurface(Bitmap* surface, int32_t width, int32_t height, COLORREF fill) {
  surface->width = std::max(width, 0);
  surface->height = std::max(height, 0);
  // Widened before the multiplication, so the product is not formed in 32 bits.
  surface->pixels.assign(static_cast<size_t>(surface->width) * surface->height, fill);
  surface->runs.clear();
}

HINSTANCE NewModule(std::string_view name) {
  const std::lock_guard lock(DesktopMutex());
  auto& modules = TheDesktop().modules;
  modules.push_back(std::make_unique<Module>(Module{std::string(name)}));
  return modules.back().get();
}

bool RegisterWindowClass(const WindowClass& window_class) {
  const std::lock_guard lock(DesktopMutex());
  Desktop& desktop = TheDesktop();
  // The same name may be registered again under another module.
  if (window_class.name.empty() || desktop.Find(window_class.name, window_class.instance))
    return false;
  desktop.classes.push_back(window_class);
  return true;
}

bool UnregisterWindowClass(std::string_view name, HINSTANCE instance) {
  const std::lock_guard lock(DesktopMutex());
  Desktop& desktop = TheDesktop();
  WindowClass* found = desktop.Find(name, instance);
  if (found == nullptr) return false;
  for (HWND window : desktop.windows) {
    // Compares with the class's module, which the window took over when it was created.
    if (window->instance == instance && SameName(window->class_name, name)) return false;
  }
  // Turns the pointer from Find into an index to get the iterator that erase needs.
  desktop.classes.erase(desktop.classes.begin() + (found - desktop.classes.data()));
  return true;
}

// Hands out a copy, which stays usable after the lock is released and the class list changes.
bool FindWindowClass(std::string_view name, HINSTANCE instance, WindowClass* window_class) {
  const std::lock_guard lock(DesktopMutex());
  const WindowClass* found = TheDesktop().Find(name, instance);
  if (found == nullptr) return false;
  *window_class = *found;
  return true;
}

HWND DesktopWindow() { return &TheDesktop().root; }

// Starts the root on a fresh surface, so earlier drawing on it is lost; the windows on it keep
// their rectangles.
void SetScreenSize(int32_t width, int32_t height) {
  const std::lock_guard lock(DesktopMutex());
  Window& root = TheDesktop().root;
  root.rect = {0, 0, width, height};
  ResizeSurface(&root.surface, width, height, kButtonFace);
}

HWND CreateWindowEx(uint32_t ex_style, std::string_view class_name, std::string_view text,
                    uint32_t style, RECT rect, HWND parent, HINSTANCE instance, void* param) {
  HWND window = nullptr;
  {
    // Held only until the window is linked in, so that WM_CREATE is sent without it.
    const std::lock_guard lock(DesktopMutex());
    Desktop& desktop = TheDesktop();
    if (parent == nullptr) parent = &desktop.root;
    if (!IsLive(parent)) return nullptr;
    const WindowClass* window_class = desktop.Find(class_name, instance);
    // The module's own class wins over one of the same name that belongs to the process.
    if (window_class == nullptr) window_class = desktop.Find(class_name, &desktop.process);
    if (window_class == nullptr) return nullptr;
    window = new Window();
    window->class_name = window_class->name;
    // The module of the class, not the one passed in: they differ when the class came from the
    // process.
    window->instance = window_class->instance;
    window->procedure = window_class->procedure;
    window->parent = parent;
    window->rect = rect;
    window->style = style;
    window->ex_style = ex_style;
    window->text = std::string(text);
    window->background = BackgroundColour(window_class->background);
    ResizeSurface(&window->surface, rect.right - rect.left, rect.bottom - rect.top,
                  window->background);
    // Linked and live before WM_CREATE, so the procedure can already ask for its text or parent
    // and create children.
    parent->children.push_back(window);
    desktop.windows.insert(window);
  }
  // Lives on this stack frame, so a procedure may read it only while it handles WM_CREATE.
  CreateParams params{param, parent, rect};
  // Only -1 refuses. The window then goes the normal way, WM_DESTROY included; a window without a
  // procedure answers 0 and is kept.
  if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&params)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

// A procedure may destroy windows while it gets WM_DESTROY, this one or its children among
// them: those the call under way has taken are left to it, so each gets WM_DESTROY and is
// freed once.
bool DestroyWindow(HWND window) {
  std::vector<HWND> doomed;
  {
    const std::lock_guard lock(DesktopMutex());
    if (!IsLive(window) || window == &TheDesktop().root) return false;
    // An outer call has taken it and will free it, so this counts as success.
    if (window->destroying) return true;
    Collect(window, &doomed);
  }
  // Sent without this call's lock and before anything is unlinked, so each procedure still finds
  // its window and the others taken here alive.
  for (HWND w : doomed) SendMessage(w, WM_DESTROY, 0, 0);
  // The window is still valid after the messages, because its mark keeps nested calls from freeing
  // it.
  const std::lock_guard lock(DesktopMutex());
  Desktop& desktop = TheDesktop();
  // The parent may have gone meanwhile, when a procedure destroyed it.
  if (IsLive(window->parent)) {
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  // All leave the set before the first is deleted. The check below then finds only children that
  // survive, never one that this loop has freed or is about to free.
  for (HWND w : doomed) desktop.windows.erase(w);
  for (HWND w : doomed) {
    // Children that this call did not take (an outer call's, or made while the window went)
    // outlive it: they lose their parent rather than keep a freed one.
    for (HWND child : w->children)
      if (desktop.windows.count(child) != 0) child->parent = nullptr;
    delete w;
  }
  return true;
}

bool IsWindow(HWND window) {
  const std::lock_guard lock(DesktopMutex());
  return IsLive(window);
}

HWND GetParent(HWND window) {
  const std::lock_guard lock(DesktopMutex());
  return IsLive(window) ? window->parent : nullptr;
}

// Returns a copy, so a caller can walk it while windows come and go.
std::vector<HWND> ChildrenOf(HWND window) {
  const std::lock_guard lock(DesktopMutex());
  return IsLive(window) ? window->children : std::vector<HWND>();
}

HINSTANCE InstanceOf(HWND window) {
  const std::lock_guard lock(DesktopMutex());
  return IsLive(window) ? window->instance : nullptr;
}

// 0 stands for a dead handle as well as for a window without styles.
uint32_t StyleOf(HWND window) {
  const std::lock_guard lock(DesktopMutex());
  return IsLive(window) ? window->style : 0;
}

std::string TextOf(HWND window) {
  const std::lock_guard lock(DesktopMutex());
  return IsLive(window) ? window->text : std::string();
}

// The rectangle is relative to the parent, not to the screen; ClientToScreen adds up the offsets.
bool GetWindowRect(HWND window, RECT* rect) {
  const std::lock_guard lock(DesktopMutex());
  if (!IsLive(window) || rect == nullptr) return false;
  *rect = window->rect;
  return true;
}

bool GetClientRect(HWND window, RECT* rect) {
  const std::lock_guard lock(DesktopMutex());
  if (!IsLive(window) || rect == nullptr) return false;
  *rect = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return true;
}

bool ClientToScreen(HWND window, POINT* point) {
  const std::lock_guard lock(DesktopMutex());
  if (!IsLive(window) || point == nullptr) return false;
  // Adds each ancestor's offset in place: a child at 5 in a window at 10 turns 0 into 15.
  for (HWND w = window; w != nullptr; w = w->parent) {
    point->x += w->rect.left;
    point->y += w->rect.top;
  }
  return true;
}

// Children need no change, as their rectangles are relative to this window. Moving a 100 by 50
// window without a new size or `repaint` keeps its pixels and recorded text.
bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  const std::lock_guard lock(DesktopMutex());
  if (!IsLive(window) || window == &TheDesktop().root) return false;
  const bool resized = width != window->rect.right - window->rect.left ||
                       height != window->rect.bottom - window->rect.top;
  window->rect = {x, y, x + width, y + height};
  // A new size gives a new surface; what was drawn is kept only when the size stays.
  if (resized || repaint) ResizeSurface(&window->surface, width, height, window->background);
  return true;
}

POINT GetCursorPos() {
  const std::lock_guard lock(DesktopMutex());
  return TheDesktop().cursor;
}

// Only stores the position for GetCursorPos; no window gets a message.
void SetCursorPos(POINT point) {
  const std::lock_guard lock(DesktopMutex());
  TheDesktop().cursor = point;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC procedure = nullptr;
  {
    const std::lock_guard lock(DesktopMutex());
    // A dead handle gives 0, just as a window without a procedure does.
    if (!IsLive(window)) return 0;
    // Copied under the lock and called after it is released, so a long-running procedure does not
    // keep other threads out.
    procedure = window->procedure;
  }
  return procedure != nullptr ? procedure(window, message, wparam, lparam) : 0;
}

}  // namespace platform::desktop
