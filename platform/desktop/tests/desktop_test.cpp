/*
 * Exercises the in-memory desktop through its calls: windows and their classes, drawing, image
 * files, and dialogs. Window procedures append to the shared `events` list, so a test that
 * compares it clears it first. The window tests register their classes under a module of their
 * own, which keeps equal names apart. Drawing is checked by reading single pixels of a bitmap
 * selected into a memory context; the context is deleted before that bitmap is.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/images.h"
#include "platform/desktop/surface.h"
#include "platform/desktop/tests/image_files.h"
#include "platform/desktop/window.h"

namespace platform::desktop {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

std::vector<std::string> events;

// Logs creation and destruction by the window's text. TextOf works in both messages because a
// window is entered as live before WM_CREATE and stays so until its WM_DESTROY has returned.
LRESULT Recorder(HWND window, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_CREATE) {
    const auto* params = reinterpret_cast<const CreateParams*>(lparam);
    events.push_back("create " + TextOf(window));
    return params->param != nullptr ? -1 : 0;  // a parameter asks to refuse
  }
  if (message == WM_DESTROY) events.push_back("destroy " + TextOf(window));
  return 0;
}

TEST(DesktopWindows, ClassesAndTheWindowTree) {
  // Classes are looked up by name and module together, so this module's "Panel" cannot meet one of
  // another test.
  const HINSTANCE module = NewModule("tree");
  ASSERT_TRUE(
      RegisterWindowClass({"Panel", module, 0, Recorder, nullptr, nullptr, Background::kWhite}));
  EXPECT_FALSE(RegisterWindowClass({"PANEL", module, 0, Recorder}));  // the name is taken
  events.clear();
  // The rectangle holds edges, not a size: {10, 20, 110, 70} is 100 wide and 50 high. The
  // lower-case class name must find "Panel".
  const HWND top =
      CreateWindowEx(0, "panel", "top", 0, {10, 20, 110, 70}, nullptr, module, nullptr);
  ASSERT_NE(top, nullptr);
  const HWND child =
      CreateWindowEx(0, "Panel", "child", WS_CHILD, {5, 5, 25, 15}, top, module, nullptr);
  ASSERT_NE(child, nullptr);
  int refuse = 1;
  // Only the pointer counts, not the 1 behind it: Recorder returns -1 for a parameter that is not
  // null, and CreateWindowEx then destroys the new window and returns null.
  EXPECT_EQ(CreateWindowEx(0, "Panel", "refused", 0, {0, 0, 1, 1}, top, module, &refuse), nullptr);
  EXPECT_EQ(CreateWindowEx(0, "Nothing", "", 0, {0, 0, 1, 1}, top, module, nullptr), nullptr);

  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetParent(top), DesktopWindow());
  EXPECT_EQ(ChildrenOf(top), std::vector<HWND>{child});
  RECT rect;
  ASSERT_TRUE(GetClientRect(child, &rect));
  // The client area starts at 0, 0 and keeps the size: 25 - 5 = 20 wide, 15 - 5 = 10 high.
  EXPECT_EQ(rect, (RECT{0, 0, 20, 10}));
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(child, &origin));
  // The child's offset plus its parent's: 5 + 10 = 15 and 5 + 20 = 25; the desktop window adds 0.
  EXPECT_EQ(origin, (POINT{15, 25}));
  ASSERT_TRUE(MoveWindow(child, 1, 2, 30, 40, false));
  ASSERT_TRUE(GetWindowRect(child, &rect));
  // MoveWindow takes a size, and the rectangle stores edges: 1 + 30 = 31 and 2 + 40 = 42.
  EXPECT_EQ(rect, (RECT{1, 2, 31, 42}));

  EXPECT_FALSE(UnregisterWindowClass("Panel", module));  // windows of it are still there
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(IsWindow(child));
  // A handle already destroyed is only looked up among the live ones, so a second call reports
  // false.
  EXPECT_FALSE(DestroyWindow(top));
  // The refused window gets its WM_DESTROY while it is being created and leaves its parent's list,
  // so it does not appear again when `top` goes. A parent comes before its child.
  EXPECT_EQ(events, (std::vector<std::string>{"create top", "create child", "create refused",
                                              "destroy refused", "destroy top", "destroy child"}));
  EXPECT_TRUE(UnregisterWindowClass("panel", module));
  EXPECT_FALSE(DestroyWindow(DesktopWindow()));
}

// A procedure that destroys its children, or the window itself, while it is being destroyed.
HWND doomed_child = nullptr;
// Both nested calls meet a window already marked as being destroyed, so they return true without
// sending a message or freeing anything.
LRESULT DestroysInDestroy(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY) {
    events.push_back("destroy " + TextOf(window));
    if (TextOf(window) == "parent") DestroyWindow(doomed_child);
    if (TextOf(window) == "self") DestroyWindow(window);
  }
  return 0;
}

TEST(DesktopWindows, DestroyingAgainWhileDestroyedFreesEachWindowOnce) {
  const HINSTANCE module = NewModule("nested");
  ASSERT_TRUE(RegisterWindowClass({"Nest", module, 0, DestroysInDestroy}));
  events.clear();
  const HWND parent =
      CreateWindowEx(0, "Nest", "parent", 0, {0, 0, 9, 9}, nullptr, module, nullptr);
  // Set before the parent is destroyed, since the procedure reads this global during the parent's
  // WM_DESTROY.
  doomed_child =
      CreateWindowEx(0, "Nest", "child", WS_CHILD, {0, 0, 1, 1}, parent, module, nullptr);
  const HWND self =
      CreateWindowEx(0, "Nest", "self", WS_CHILD, {0, 0, 1, 1}, parent, module, nullptr);
  ASSERT_NE(self, nullptr);
  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_FALSE(IsWindow(parent) || IsWindow(doomed_child) || IsWindow(self));
  // One entry for each window, in the order the outer call collected them: the parent, then its
  // children as they were created.
  EXPECT_EQ(events, (std::vector<std::string>{"destroy parent", "destroy child", "destroy self"}));
  EXPECT_TRUE(UnregisterWindowClass("Nest", module));
}

TEST(DesktopDrawing, LinesRectanglesAndRecordedText) {
  // White all over, so that a pixel which no call has touched can be told from the red, green and
  // blue ones.
  const HBITMAP bitmap = CreateBitmap(8, 8, RGB(255, 255, 255));
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  SelectBitmap(dc, bitmap);
  SetPen(dc, kRed, 1);
  ASSERT_TRUE(DrawLine(dc, {0, 0}, {4, 0}));
  EXPECT_EQ(bitmap->At(3, 0), kRed);
  EXPECT_EQ(bitmap->At(4, 0), RGB(255, 255, 255));   // the end point is not drawn
  ASSERT_TRUE(FillRect(dc, {6, 6, 20, 20}, kBlue));  // clipped to the surface
  EXPECT_EQ(bitmap->At(7, 7), kBlue);
  EXPECT_EQ(bitmap->At(5, 7), RGB(255, 255, 255));

  LOGFONTA log = {};
  // A negative height is the character height, so a cell is 4 high and 2 wide.
  log.lfHeight = -4;
  const HFONT font = CreateFontIndirect(log);
  SelectFont(dc, font);
  SetBkColor(dc, kGreen);
  ASSERT_TRUE(TextOut(dc, 0, 2, "a\xA4\xA4"));  // one narrow and one wide character
  // The narrow character takes 2 pixels and the two-byte one 4, which makes 6. Drawn at (0, 2),
  // the text covers columns 0 to 5 and rows 2 to 5; hence (5, 5) is filled below and (6, 5) is
  // not.
  EXPECT_EQ(TextExtent(font, "a\xA4\xA4"), (SIZE{6, 4}));
  ASSERT_EQ(bitmap->runs.size(), 1u);
  EXPECT_EQ(bitmap->runs[0].text, "a\xA4\xA4");
  EXPECT_EQ(bitmap->At(5, 5), kGreen);  // the opaque background of its cells
  EXPECT_EQ(bitmap->At(6, 5), RGB(255, 255, 255));

  const HBITMAP image = CreateBitmap(2, 1, kRed);
  image->pixels[1] = kBlue;
  // Each source pixel becomes a 2 by 2 block: red in columns 0 and 1, blue in columns 2 and 3, on
  // rows 6 and 7.
  ASSERT_TRUE(DrawBitmap(dc, 0, 6, *image, 4, 2));  // scaled to twice its size
  EXPECT_EQ(bitmap->At(1, 7), kRed);
  EXPECT_EQ(bitmap->At(2, 6), kBlue);

  // The font is taken out of the context before it is deleted, so the context does not keep a
  // freed one.
  SelectFont(dc, nullptr);
  DeleteFont(font);
  DeleteBitmap(image);
  DeleteDC(dc);
  DeleteBitmap(bitmap);
}

// Scaling maps each pixel of the target to one of the source in 64 bits: a side past 46340
// pixels times the other image's side no longer fits 32.
TEST(DesktopDrawing, WideImagesScaleWithoutOverflow) {
  // The last pixel needs 49999 * 50000 = 2499950000, above the 2147483647 that a signed 32-bit
  // number holds.
  constexpr int32_t kWide = 50000;
  const HBITMAP target = CreateBitmap(kWide, 1, RGB(255, 255, 255));
  const HDC dc = CreateCompatibleDC(nullptr);
  SelectBitmap(dc, target);
  const HBITMAP image = CreateBitmap(kWide, 1, kRed);
  // Only the last pixel differs, so a wrong source position at the far end shows as red.
  image->pixels[kWide - 1] = kBlue;
  ASSERT_TRUE(DrawBitmap(dc, 0, 0, *image, kWide, 1));
  EXPECT_EQ(target->At(kWide - 2, 0), kRed);
  EXPECT_EQ(target->At(kWide - 1, 0), kBlue);

  const Icon icon{kWide, 1, image->pixels, std::vector<uint8_t>(kWide, 1)};
  ASSERT_TRUE(DrawIcon(dc, 0, 0, icon, kWide, 1));
  EXPECT_EQ(target->At(kWide - 1, 0), kBlue);

  // The widest bitmap file that loads, stretched when it is loaded.
  std::vector<COLORREF> row(16384, kRed);
  row.back() = kBlue;
  const HINSTANCE module = NewModule("wide");
  ASSERT_TRUE(AddBitmapResource(module, 7, testing::BmpFile({row})));
  LoadOptions options;
  // The last target pixel is 139999 * 16384 / 140000, which rounds down to 16383, the blue end of
  // the row. The product, 2293743616, is again too large for 32 bits.
  options.width = 140000;
  const HBITMAP loaded = LoadBitmapImage(module, 7, nullptr, options);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->At(0, 0), kRed);
  EXPECT_EQ(loaded->At(139999, 0), kBlue);
  DeleteBitmap(loaded);
  DeleteBitmap(image);
  DeleteDC(dc);
  DeleteBitmap(target);
}

TEST(DesktopImages, DecodesBitmapsAndIconsAndRefusesDamage) {
  const auto bmp = testing::BmpFile({{kRed, kGreen, kBlue}, {kBlue, kRed, kGreen}});
  const HBITMAP bitmap = DecodeBitmap(bmp);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, 3);
  EXPECT_EQ(bitmap->At(1, 0), kGreen);
  EXPECT_EQ(bitmap->At(0, 1), kBlue);
  DeleteBitmap(bitmap);

  // Cut after the signature, inside the headers, right after them with no pixels, and one byte
  // short of the end.
  for (size_t cut : {size_t{2}, size_t{20}, size_t{54}, bmp.size() - 1}) {
    EXPECT_EQ(DecodeBitmap(std::span(bmp).first(cut)), nullptr) << cut;
  }
  auto huge = bmp;
  // The width is stored at byte 18, low byte first.
  huge[18] = std::byte{0xFF};
  huge[19] = std::byte{0xFF};  // 65535 pixels wide, with six pixels of data
  EXPECT_EQ(DecodeBitmap(huge), nullptr);
  auto lowest = bmp;  // a top-down height of -2^31, which has no positive counterpart
  // The height is stored at byte 22, low byte first: 00 00 00 80 reads as 0x80000000.
  lowest[22] = lowest[23] = lowest[24] = std::byte{0};
  lowest[25] = std::byte{0x80};
  EXPECT_EQ(DecodeBitmap(lowest), nullptr);

  const auto ico = testing::IcoFile({{kRed, kGreen}, {kBlue, kRed}}, {{1, 0}, {0, 1}});
  const HINSTANCE module = NewModule("images");
  ASSERT_TRUE(AddIconResource(module, 1, ico));
  // A bitmap file is not an icon file, so adding it as one must fail.
  EXPECT_FALSE(AddIconResource(module, 2, bmp));
  const HICON icon = LoadIconImage(module, 1, nullptr, {4, 4});
  ASSERT_NE(icon, nullptr);
  // A colour that the icon does not contain, so uncovered pixels are recognisable.
  const HBITMAP target = CreateBitmap(4, 4, RGB(1, 1, 1));
  const HDC dc = CreateCompatibleDC(nullptr);
  SelectBitmap(dc, target);
  ASSERT_TRUE(DrawIcon(dc, 0, 0, *icon, 4, 4));
  // At twice the size, each icon pixel fills a 2 by 2 block: (3, 0) shows pixel (1, 0), which the
  // mask leaves out, and (3, 3) shows the covered red pixel (1, 1).
  EXPECT_EQ(target->At(0, 0), kRed);
  EXPECT_EQ(target->At(3, 0), RGB(1, 1, 1));  // masked out
  EXPECT_EQ(target->At(3, 3), kRed);
  DeleteDC(dc);
  DeleteBitmap(target);
  DeleteIcon(icon);
  EXPECT_EQ(LoadIconImage(module, 9, nullptr, {}), nullptr);

  // With both flags set, the light grey in the corner is expected to become the window colour and
  // the darker grey the button shadow.
  const HBITMAP keyed = [&] {
    const HINSTANCE m = NewModule("keyed");
    AddBitmapResource(m, 1, testing::BmpFile({{RGB(192, 192, 192), kRed, RGB(128, 128, 128)}}));
    return LoadBitmapImage(m, 1, nullptr, {3, 1, true, true});
  }();
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->At(0, 0), kWindowColour);  // the corner's colour made transparent
  EXPECT_EQ(keyed->At(2, 0), kButtonShadow);
  DeleteBitmap(keyed);
}

TEST(DesktopDialogs, AskTheHandlerOrCountAsCancelled) {
  FileDialog file;
  EXPECT_FALSE(ShowFileDialog(file));
  // The handler is shared by later calls, so it stays in force until it is replaced; it answers by
  // filling in the dialog it is given.
  SetFileDialogHandler([](FileDialog& d) {
    d.file_name = d.title + ".txt";
    return true;
  });
  file.title = "Open File";
  EXPECT_TRUE(ShowFileDialog(file));
  EXPECT_EQ(file.file_name, "Open File.txt");
  // Without a handler the dialog counts as cancelled again, and no handler is left behind for
  // other tests.
  SetFileDialogHandler(nullptr);
  EXPECT_FALSE(ShowFileDialog(file));
  FontDialog font;
  EXPECT_FALSE(ShowFontDialog(font));
}

}  // namespace
}  // namespace platform::desktop
