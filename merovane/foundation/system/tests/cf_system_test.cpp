/*
 * Exercises the cf functions in groups: paths, files, settings, the clock, windows, text and
 * drawing. The window and drawing tests use the platform's desktop layer, where a test sets the
 * screen size, the cursor and the dialog answers itself and reads pixels and text runs back.
 * Within a test, later checks often rest on what earlier steps left behind, so the steps can't be
 * reordered freely. Dialog handlers, the armed fault and the registry variable outlast the call
 * they serve, so the tests that set them clear them again further down.
 */
#include "foundation/system/cf_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/images.h"
#include "platform/desktop/surface.h"
#include "platform/desktop/tests/image_files.h"
#include "platform/desktop/window.h"
#include "platform/os/clock.h"
#include "platform/os/faults.h"
#include "platform/os/path.h"
#include "platform/os/process.h"
#include "test_dir.h"

namespace merovane {
namespace {

namespace desktop = platform::desktop;
using desktop::RGB;

TEST(CfPaths, CutAndChangeTheirParts) {
  // A nullptr expectation means that the call must fail. With no separator in it, "name" fails all
  // four calls, even the one that asks for its file name. In the last row the only dot belongs to
  // the directory, so there is no extension to cut.
  const struct {
    const char* path;
    const char* change_name;  // after cfPathChangeFileName with "c.ini"
    const char* cut_name;     // nullptr: fails
    const char* cut_ext;
    const char* file_name;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\c.ini", "C:\\a\\", "C:\\a\\b", "b.txt"},
      {"dir/sub/x", "dir/sub/c.ini", "dir/sub/", nullptr, "x"},
      {"name", nullptr, nullptr, nullptr, nullptr},
      {"d.x\\\xA5\x5C", "d.x\\c.ini", "d.x\\", nullptr, "\xA5\x5C"},  // 0x5C ends a character
  };
  for (const auto& c : cases) {
    char path[kMaxPath];
    // The calls edit the path in place, so each one starts from a fresh copy.
    std::strcpy(path, c.path);
    EXPECT_EQ(cfPathChangeFileName(path, kMaxPath, "c.ini"), c.change_name != nullptr) << c.path;
    if (c.change_name != nullptr) {
      EXPECT_STREQ(path, c.change_name);
    }
    std::strcpy(path, c.path);
    EXPECT_EQ(cfPathCutFileName(path), c.cut_name != nullptr) << c.path;
    if (c.cut_name != nullptr) {
      EXPECT_STREQ(path, c.cut_name);
    }
    std::strcpy(path, c.path);
    EXPECT_EQ(cfPathCutExt(path), c.cut_ext != nullptr) << c.path;
    if (c.cut_ext != nullptr) {
      EXPECT_STREQ(path, c.cut_ext);
    }
    std::strcpy(path, c.path);
    EXPECT_EQ(cfPathGetFileName(path), c.file_name != nullptr) << c.path;
    if (c.file_name != nullptr) {
      EXPECT_STREQ(path, c.file_name);
    }
  }
  char path[kMaxPath] = "C:\\a\\b.txt";
  // The cut path has 5 characters and the new name 8, which with a terminator makes 14 bytes
  // against the 8 allowed. The old name is gone by the time the call fails.
  EXPECT_FALSE(cfPathChangeFileName(path, 8, "long.ini"));
  EXPECT_STREQ(path, "C:\\a\\");  // stays cut
  std::strcpy(path, "a\\b.tar.gz");
  EXPECT_TRUE(cfPathCheckExt(path, "GZ"));
  // An extension may span several dots as long as it reaches the end of the path, so "tar.gz"
  // matches and "tar" alone does not.
  EXPECT_TRUE(cfPathCheckExt(path, "tar.gz"));
  EXPECT_FALSE(cfPathCheckExt(path, "tar"));
  ASSERT_TRUE(cfPathChangeExt(path, "zip"));
  EXPECT_STREQ(path, "a\\b.tar.zip");
  // Without an extension to replace, the new one is appended with its dot.
  std::strcpy(path, "noext");
  ASSERT_TRUE(cfPathChangeExt(path, "cdx"));
  EXPECT_STREQ(path, "noext.cdx");
  // Adding ".dbf" would make kMaxPath - 3 + 4 = kMaxPath + 1 characters, even before the
  // terminator.
  std::string longest(kMaxPath - 3, 'x');
  std::strcpy(path, longest.c_str());
  EXPECT_FALSE(cfPathChangeExt(path, "dbf"));  // would pass the path buffer
}

// The second byte of a two-byte character may look like an ASCII letter: it is no letter, so
// an extension of such a character is not another one whose second byte differs in case.
TEST(CfPaths, AnExtensionComparesItsTwoByteCharactersWhole) {
  EXPECT_FALSE(cfPathCheckExt("a\\b.\xA4\x61", "\xA4\x41"));
  // The single-byte x and X do match here, so the trail bytes 0x41 and 0x61 alone make the
  // comparison fail.
  EXPECT_FALSE(cfPathCheckExt("a\\b.x\xA4\x41", "X\xA4\x61"));
  EXPECT_TRUE(cfPathCheckExt("a\\b.x\xA4\x61", "X\xA4\x61"));
}

TEST(CfPaths, CurrentModuleAndFormPaths) {
  const std::string exe_dir =
      std::string(platform::os::DirectoryOf(platform::os::ExecutablePath())) + "/";
  char buffer[kMaxPath];
  // The last argument picks the base: true for the executable's directory, false for the process's
  // current directory.
  ASSERT_TRUE(cfGetCurPath(buffer, kMaxPath, "x.ini", true));
  EXPECT_EQ(std::string(buffer), exe_dir + "x.ini");
  ASSERT_TRUE(cfGetCurPath(buffer, kMaxPath, nullptr, false));
  EXPECT_EQ(std::string(buffer), platform::os::CurrentDirectory() + "/");
  ASSERT_TRUE(cfGetFormPath(buffer, kMaxPath, "main.frm"));
  EXPECT_EQ(std::string(buffer), exe_dir + "Form/main.frm");
  // The smallest size accepted when no file name is given: the directory, the five characters of
  // "Form/" and 20 more. One byte less is refused.
  const int exact = static_cast<int>(exe_dir.size() + 5 + 20);
  EXPECT_TRUE(cfGetFormPath(buffer, exact, nullptr));
  EXPECT_FALSE(cfGetFormPath(buffer, exact - 1, nullptr));
  EXPECT_FALSE(cfGetCurPath(buffer, 3, nullptr, true));
}

TEST(CfFiles, ReadWriteCopySearchAndTimes) {
  TestDir dir;
  const std::string a = dir / "A.txt", b = dir / "b.TXT", c = dir / "c.dat";
  ASSERT_TRUE(cfWriteFile(a.c_str(), "hello", 5));
  EXPECT_EQ(cfGetFileSize(a.c_str()), 5u);
  EXPECT_TRUE(cfIsFileExist((dir / "a.TXT").c_str()));  // names match ignoring case
  EXPECT_FALSE(cfIsFileExist(dir.path().c_str()));      // a directory is no file
  char buffer[8] = {};
  EXPECT_FALSE(cfReadFile(a.c_str(), buffer, 4));  // larger than the buffer
  // The array starts zeroed, so the five bytes read end as a string without cfReadFile having to
  // add a terminator.
  ASSERT_TRUE(cfReadFile(a.c_str(), buffer, 8));
  EXPECT_STREQ(buffer, "hello");

  // The last argument allows overwriting: with false the second copy fails because the target now
  // exists, and with true the one-byte file replaces it.
  ASSERT_TRUE(cfCopyFile(a.c_str(), b.c_str(), false));
  EXPECT_FALSE(cfCopyFile(a.c_str(), b.c_str(), false));
  ASSERT_TRUE(cfWriteFile(c.c_str(), "x", 1));
  ASSERT_TRUE(cfCopyFile(c.c_str(), b.c_str(), true));
  EXPECT_EQ(cfGetFileSize(b.c_str()), 1u);

  // A failed write leaves the old content.
  platform::os::faults::FailNthCall(2);
  EXPECT_FALSE(cfWriteFile(a.c_str(), "changed", 7));
  platform::os::faults::Disarm();
  // Still 5, so the file neither took the 7 new bytes nor was left empty.
  EXPECT_EQ(cfGetFileSize(a.c_str()), 5u);

  const std::string pattern_dir = dir.path() + "\\";
  char name[16];
  // The pattern ignores case, so it finds both A.txt and b.TXT and passes over c.dat.
  void* search = cfGetFirstFile(pattern_dir.c_str(), "*.txt", name, sizeof name);
  ASSERT_NE(search, nullptr);
  EXPECT_STREQ(name, "A.txt");
  ASSERT_TRUE(cfGetNextFile(search, name, sizeof name));
  EXPECT_STREQ(name, "b.TXT");
  EXPECT_FALSE(cfGetNextFile(search, name, sizeof name));  // and the search is closed
  // A search without a match returns null, which leaves no handle to finish or close.
  EXPECT_EQ(cfGetFirstFile(pattern_dir.c_str(), "*.none", name, sizeof name), nullptr);
  EXPECT_EQ(cfGetFirstFile(pattern_dir.c_str(), "?.*", name, 2), nullptr);  // no room

  // Each time is 14 characters and a terminator.
  char created[15], modified[15];
  // A time that isn't wanted may be null, but a call that asks for none of the three fails.
  ASSERT_TRUE(cfGetFileTime(a.c_str(), created, modified, nullptr));
  EXPECT_EQ(std::strlen(modified), 14u);
  const platform::os::SystemTime now = platform::os::LocalNow();
  // Only the year is compared, as the clock has moved on since the file was written.
  EXPECT_EQ(std::string(modified, 4), std::to_string(now.date.year));
  EXPECT_FALSE(cfGetFileTime(a.c_str(), nullptr, nullptr, nullptr));
  EXPECT_FALSE(cfGetFileTime((dir / "none").c_str(), created, nullptr, nullptr));

  EXPECT_TRUE(cfDeleteFile(a.c_str()));
  EXPECT_FALSE(cfDeleteFile(a.c_str()));
  // A missing file reports size 0, just as an empty one would, so the size alone can't tell them
  // apart.
  EXPECT_EQ(cfGetFileSize(a.c_str()), 0u);
  // 0xA4 opens a two-byte character, and here its second byte is absent.
  EXPECT_FALSE(cfIsFileExist("\xA4"));  // not code page 950 text
}

TEST(CfSettings, IniFilesAndTheRegistry) {
  TestDir dir;
  const std::string ini = dir / "yelt.cfg";
  char buffer[16];
  EXPECT_FALSE(cfReadIni(ini.c_str(), "Main", "Version", buffer, sizeof buffer));
  ASSERT_TRUE(cfWriteIni(ini.c_str(), "Main", "Version", "V_1006"));
  // Section and key are found although their case differs from what was written.
  ASSERT_TRUE(cfReadIni(ini.c_str(), "MAIN", "version", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "V_1006");

  std::ofstream(dir / "registry.ini") << "[Software\\Kestrion\\DataTable]\n"
                                         "Log Path=/var/log\n"
                                         "Level=dword:00000003\n";
  // Points the registry functions at the file just written. The variable belongs to the whole
  // process, so it is unset at the end of the test.
  setenv("KESTRION_REGISTRY", (dir / "registry.ini").c_str(), 1);
  const char* key = "Software\\Kestrion\\DataTable";
  // Results: 0 for success, a positive number for the size needed when the buffer is too small, -2
  // for a missing key or value, and -1 for a null value name.
  EXPECT_EQ(cfGetRegistryInfo(key, "Log Path", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "/var/log");
  // "/var/log" has 8 characters, and the terminator makes 9.
  EXPECT_EQ(cfGetRegistryInfo(key, "Log Path", buffer, 4), 9);  // the size it needs
  // A dword is stored as four raw bytes, not as text, so a buffer of 4 is enough and the low byte
  // comes first.
  EXPECT_EQ(cfGetRegistryInfo(key, "Level", buffer, 4), 0);
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(cfGetRegistryInfo(key, "Missing", buffer, sizeof buffer), -2);
  EXPECT_EQ(cfGetRegistryInfo("Software\\None", "Log Path", buffer, sizeof buffer), -2);
  EXPECT_EQ(cfGetRegistryInfo(key, nullptr, buffer, sizeof buffer), -1);
  unsetenv("KESTRION_REGISTRY");
}

TEST(CfClock, TimeTextsAndVersion) {
  // The span from 10:59:59.900 to 11:00:00.100 needs a borrow at every step: 1100 - 900 = 200
  // milliseconds, then 59 - 59 seconds, 59 - 59 minutes and 10 - 10 hours.
  SYSTEMTIME start = {2024, 1, 0, 5, 10, 59, 59, 900};
  SYSTEMTIME end = {2024, 1, 0, 5, 11, 0, 0, 100};
  char text[32];
  ASSERT_TRUE(cfDifferentTime(&start, &end, text));
  EXPECT_STREQ(text, "00 h:00 m:00 s:200 mil");
  EXPECT_EQ(end.wHour, 10);  // the borrows were taken from the end time
  EXPECT_EQ(end.wMinute, 59);

  char today[12];
  // The size has to include the terminator: style 0 writes 8 characters, so 9 is accepted and 8 is
  // not. Style 2 is refused 10 and accepts 11.
  EXPECT_TRUE(cfGetToday(today, 9, 0));
  EXPECT_EQ(std::strlen(today), 8u);
  EXPECT_FALSE(cfGetToday(today, 8, 0));
  EXPECT_TRUE(cfGetToday(today, 11, 1));
  // The styles differ in where the first slash falls: after two characters in style 1, after four
  // in style 2.
  EXPECT_EQ(today[2], '/');
  EXPECT_FALSE(cfGetToday(today, 10, 2));
  EXPECT_TRUE(cfGetToday(today, 11, 2));
  EXPECT_EQ(today[4], '/');
  EXPECT_FALSE(cfGetToday(today, 11, 3));

  ASSERT_TRUE(cfCurrentTime(text, 0));
  EXPECT_EQ(std::strlen(text), 17u);
  EXPECT_EQ(std::string(text + 2, 3), " m:");
  ASSERT_TRUE(cfCurrentTime(text, 1));
  EXPECT_EQ(std::strlen(text), 4u);
  EXPECT_FALSE(cfCurrentTime(text, 2));
  // The weekday follows UTC, so around midnight it can differ from the local one.
  EXPECT_EQ(cfGetDayOfWeek(), platform::os::UtcNow().day_of_week);
  EXPECT_EQ(cfGetWindowVerison(), 0);
}

// A window procedure that does nothing and answers 0 to every message.
desktop::LRESULT Plain(HWND, desktop::UINT, desktop::WPARAM, desktop::LPARAM) { return 0; }

TEST(CfWindows, ClassesPlacesAndTheCursor) {
  const HINSTANCE module = desktop::NewModule("cf windows");
  ASSERT_TRUE(cfRegister(module, "CfPanel", Plain, 2));
  // Class names ignore case, so this counts as a second registration of CfPanel.
  EXPECT_FALSE(cfRegister(module, "cfpanel", Plain, 0));
  // This rectangle is given by its edges, so the window measures 300 - 100 by 250 - 50, or 200 by
  // 200. A CfRect holds a position and a size instead.
  const HWND top =
      desktop::CreateWindowEx(0, "CfPanel", "", 0, {100, 50, 300, 250}, nullptr, module, nullptr);
  ASSERT_NE(top, nullptr);
  // A null place makes the new window fill its parent, and it becomes a child window although no
  // style was asked for.
  const HWND filled = cfCreateWindow(top, "CfPanel", nullptr, 0, 0, nullptr);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(desktop::StyleOf(filled) & desktop::WS_CHILD, desktop::WS_CHILD);
  CfRect place;
  ASSERT_TRUE(cfGetWndRect(filled, &place));
  EXPECT_EQ(place, (CfRect{0, 0, 200, 200}));  // the parent's client area

  const CfRect small{10, 10, 40, 20};
  const HWND inner = cfCreateWindow(top, "CfPanel", &small, 0, 0, nullptr);
  ASSERT_TRUE(cfCenterRect(top, inner, &place));
  // Centred in 200 by 200: (200 - 40) / 2 = 80 and (200 - 20) / 2 = 90.
  EXPECT_EQ(place, (CfRect{80, 90, 40, 20}));
  ASSERT_TRUE(cfWndMoveCenter(inner, 1));
  ASSERT_TRUE(cfGetWndRect(inner, &place));
  EXPECT_EQ(place, (CfRect{80, 90, 40, 20}));
  desktop::SetScreenSize(1000, 800);
  ASSERT_TRUE(cfWndMoveCenter(inner, 2));  // on the screen, in the parent's coordinates
  ASSERT_TRUE(cfGetWndRect(inner, &place));
  // The screen centre puts the window at (1000 - 40) / 2 = 480 and (800 - 20) / 2 = 390. Taking
  // off the parent's corner at 100, 50 gives 380, 340.
  EXPECT_EQ(place, (CfRect{380, 340, 40, 20}));

  desktop::SetCursorPos({100 + 380 + 1, 50 + 340 + 1});
  EXPECT_TRUE(cfIsCursorInWnd(inner));
  desktop::SetCursorPos({100 + 380, 50 + 345});  // on the edge is not inside
  EXPECT_FALSE(cfIsCursorInWnd(inner));

  const RECT area{0, 0, 100, 50};
  const SIZE size{20, 10};
  // Exact centring gives (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20. Type 1 lands one pixel past
  // that in both directions and type 4 two pixels, type 3 keeps to the left edge at the centred
  // height, and type 2 uses the top left corner.
  const struct {
    uint8_t type;
    POINT at;
  } positions[] = {{1, {41, 21}}, {2, {0, 0}}, {3, {0, 20}}, {4, {42, 22}}};
  for (const auto& p : positions) {
    POINT at;
    ASSERT_TRUE(cfGetDisplayPos(&area, &size, &at, p.type));
    EXPECT_EQ(at, p.at) << int{p.type};
  }
  POINT at;
  EXPECT_FALSE(cfGetDisplayPos(&area, &size, &at, 5));

  EXPECT_FALSE(cfUnRegister(module, "CfPanel"));  // windows of it remain
  // The two children go with their parent, so no window of the class is left and it can be
  // unregistered.
  desktop::DestroyWindow(top);
  EXPECT_TRUE(cfUnRegister(module, "CfPanel"));
}

TEST(CfText, MeasuresWrapsAndFonts) {
  SIZE size;
  ASSERT_TRUE(cfWndGetTextSize("ab\xA4\xA4", nullptr, &size));
  EXPECT_EQ(size, (SIZE{32, 16}));  // four cells of the system font

  const HDC screen = desktop::GetDC(nullptr);
  const RECT rect{0, 0, 64, 100};  // eight cells
  char text[] = "one two three";
  // The result is the index of the space to break at: "one two" takes 7 of the 8 cells, and the
  // next word no longer fits.
  EXPECT_EQ(cfGetSpacePosition(screen, text, &rect, 0), 7);  // "one two"
  // Taking 9 off the 64 pixels leaves 55, one short of the 56 that "one two" needs.
  EXPECT_EQ(cfGetSpacePosition(screen, text, &rect, 9), 3);  // the gap leaves room for "one"
  char word[] = "unbreakable";
  // Eleven cells without a space offer nowhere to break, hence -1.
  EXPECT_EQ(cfGetSpacePosition(screen, word, &rect, 0), -1);
  // A line break ends the line at its own index and is overwritten with a space, so the text must
  // be in a writable array.
  char lines[] = "ab\ncd";
  EXPECT_EQ(cfGetSpacePosition(screen, lines, &rect, 0), 2);
  EXPECT_STREQ(lines, "ab cd");

  LOGFONTA font;
  ASSERT_TRUE(cfGetLogFont(&font, nullptr, "Mingliu", 12, true, false, true));
  // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels. The negative sign marks a
  // character height rather than a cell height.
  EXPECT_EQ(font.lfHeight, -16);
  EXPECT_EQ(font.lfWeight, desktop::FW_BOLD);
  EXPECT_EQ(font.lfUnderline, 1);
  // The face name field holds 32 characters including the terminator, so a name of 32 doesn't fit.
  EXPECT_FALSE(cfGetLogFont(&font, nullptr, std::string(32, 'f').c_str(), 12, false, false, false));
  LOGFONTW wide = {};
  wide.lfHeight = -20;
  int height = 0, width = 0;
  ASSERT_TRUE(cfGetFontInfo(&wide, &height, &width));
  EXPECT_EQ(height, 20);
  EXPECT_EQ(width, 10);

  EXPECT_FALSE(cfChooseFont(nullptr, &wide));  // no one to ask: cancelled
  // The handler plays the user: it edits the dialog's data, and returning true confirms the
  // choice.
  desktop::SetFontDialogHandler([](desktop::FontDialog& d) {
    d.font.lfHeight = -30;
    return true;
  });
  EXPECT_TRUE(cfChooseFont(nullptr, &wide));
  EXPECT_EQ(wide.lfHeight, -30);
  desktop::SetFontDialogHandler(nullptr);

  char chosen[32] = "start.dbf";
  // The filter contains zero bytes, so its length is passed as well: 3 + 1 + 3 + 1 = 8. With no
  // handler set, the dialog counts as cancelled.
  EXPECT_FALSE(cfGetFileName(nullptr, "All\0*.*\0", 8, chosen, sizeof chosen, 2));
  std::string seen;
  // Records what the dialog was opened with, so that the title and the starting name can be
  // checked afterwards.
  desktop::SetFileDialogHandler([&](desktop::FileDialog& d) {
    seen = d.title + " " + d.file_name + " " + d.default_extension;
    d.file_name = "chosen.dbf";
    return true;
  });
  EXPECT_TRUE(cfGetFileName(nullptr, "All\0*.*\0", 8, chosen, sizeof chosen, 2));
  EXPECT_EQ(seen, "Open File start.dbf 0");
  EXPECT_STREQ(chosen, "chosen.dbf");
  EXPECT_FALSE(cfGetFileName(nullptr, "All\0*.*\0", 8, chosen, 5, 1));  // the name has no room
  EXPECT_FALSE(cfGetFileName(nullptr, "x", 256, chosen, sizeof chosen, 1));
  desktop::SetFileDialogHandler(nullptr);
  desktop::ReleaseDC(nullptr, screen);
}

TEST(CfDrawing, OnAMemoryContext) {
  const HDC screen = desktop::GetDC(nullptr);
  desktop::SetBrush(screen, RGB(9, 9, 9));
  const HDC dc = cfCreateMemoryDC(screen, 20, 20);
  ASSERT_NE(dc, nullptr);
  desktop::Bitmap* surface = desktop::SurfaceOf(dc);
  EXPECT_EQ(surface->At(19, 19), RGB(9, 9, 9));  // filled with the context's brush

  const COLORREF light = RGB(255, 255, 255), dark = RGB(64, 64, 64), back = RGB(1, 2, 3);
  // Position 2 and size 10 cover pixels 2 to 11, so 11 is the last edge pixel and 12 keeps the old
  // fill.
  const CfRect box{2, 2, 10, 10};
  ASSERT_TRUE(cfDrawRect(dc, &box, &light, &dark, &back, 1));
  EXPECT_EQ(surface->At(2, 5), light);  // left edge
  EXPECT_EQ(surface->At(5, 2), light);  // top edge
  EXPECT_EQ(surface->At(11, 5), dark);  // right edge
  EXPECT_EQ(surface->At(5, 11), dark);  // bottom edge
  EXPECT_EQ(surface->At(6, 6), back);
  EXPECT_EQ(surface->At(12, 12), RGB(9, 9, 9));
  // A RECT excludes its right and bottom edges, so this one paints pixels 15 and 16.
  const RECT patch{15, 15, 17, 17};
  ASSERT_TRUE(cfFillRect(dc, &patch, dark));
  EXPECT_EQ(surface->At(16, 16), dark);
  const COLORREF red = RGB(255, 0, 0);
  ASSERT_TRUE(cfDrawLine(dc, {0, 19}, {19, 19}, &red, 1));
  EXPECT_EQ(surface->At(10, 19), red);
  EXPECT_EQ(cfGetSystemColor(), desktop::kButtonFace);

  const COLORREF blue = RGB(0, 0, 255);
  ASSERT_TRUE(cfTextOut(dc, "hi", 1, 1, &blue, nullptr, nullptr));
  EXPECT_EQ(desktop::TextColorOf(dc), RGB(0, 0, 0));  // restored after drawing
  ASSERT_EQ(surface->runs.size(), 1u);
  EXPECT_EQ(surface->runs[0].colour, blue);

  LPMEM pool;
  ASSERT_EQ(MemCreate(&pool, 4096), 1);
  // Drops the run left by cfTextOut, so that the indexes below start at the new text.
  surface->runs.clear();
  const RECT column{0, 0, 64, 40};  // eight cells wide, two lines of 16
  ASSERT_TRUE(cfTextOutEx(&pool, dc, "one two three four", &column, nullptr, nullptr, nullptr));
  ASSERT_EQ(surface->runs.size(), 2u);  // a third line would pass the bottom edge
  // "three four" would need 10 cells, so "three" stands alone. "four" would run from 32 to 48,
  // past the bottom at 40.
  EXPECT_EQ(surface->runs[0].text, "one two");
  EXPECT_EQ(surface->runs[1].text, "three");
  EXPECT_EQ(surface->runs[1].y, 16);
  // Whatever was taken from the pool while wrapping has been given back.
  EXPECT_EQ(pool.lUsage, 0);
  MemDestroy(pool);

  TestDir dir;
  const auto bmp = desktop::testing::BmpFile({{red, blue}, {blue, red}});
  std::ofstream(dir / "pic.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  SIZE size;
  ASSERT_TRUE(cfGetBmpSize(nullptr, 0, (dir / "pic.bmp").c_str(), &size));
  EXPECT_EQ(size, (SIZE{2, 2}));
  // With a null module the picture comes from the file. Zero width and height keep its own size,
  // so its top right pixel, blue, lands at 5, 4.
  ASSERT_TRUE(cfDrawBmp(dc, nullptr, 0, (dir / "pic.bmp").c_str(), 0, 0, 4, 4));
  EXPECT_EQ(surface->At(5, 4), blue);
  const HINSTANCE module = desktop::NewModule("cf drawing");
  ASSERT_TRUE(desktop::AddBitmapResource(module, 3, bmp));
  // With a null path the picture comes from the module's resource 3. Stretched from 2 by 2 to 4 by
  // 4, each pixel covers a 2 by 2 block, so blue begins at 2, 0, while the red of the corner turns
  // into the window colour.
  ASSERT_TRUE(cfDrawBmp(dc, module, 3, nullptr, 4, 4, 0, 0));  // scaled; its corner made clear
  EXPECT_EQ(surface->At(0, 0), desktop::kWindowColour);
  EXPECT_EQ(surface->At(2, 0), blue);
  ASSERT_TRUE(desktop::AddIconResource(module, 1, desktop::testing::IcoFile({{red}}, {{1}})));
  ASSERT_TRUE(cfDrawIcon(dc, module, 1, nullptr, 0, 0, 18, 0));
  EXPECT_EQ(surface->At(18, 0), red);
  EXPECT_FALSE(cfDrawIcon(dc, module, 2, nullptr, 0, 0, 0, 0));
  EXPECT_FALSE(cfGetBmpSize(nullptr, 0, (dir / "none.bmp").c_str(), &size));

  // Selecting a 1 by 1 bitmap releases the 20 by 20 one for deletion, and the next line deletes
  // the small one. From here on surface must not be used.
  desktop::DeleteBitmap(desktop::SelectBitmap(dc, desktop::CreateBitmap(1, 1)));
  desktop::DeleteBitmap(desktop::SurfaceOf(dc));
  desktop::DeleteDC(dc);
  desktop::ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace merovane
