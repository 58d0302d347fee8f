// The system half of the common functions: files, paths, settings, clock texts and windows.
//
// Texts and paths are 8-bit code page 950 text, as the rest of the kit's; a path is turned into
// a native one as the host's paths are ('\' and '/' both separate, names match whatever their
// ASCII case), and a path that is not valid code page 950 text is refused. Results: false,
// null, 0 or a negative code on failure.
//
// The window and drawing members work on the in-memory desktop: they do not draw on a screen.
// Dialogs ask the handler the host installed there and count as cancelled without one.
//
// Buffers without a size: cfGetFileTime writes 15 bytes to each time it is asked for,
// cfCurrentTime at most 18, cfDifferentTime 25, and the path members that take no size
// (cfPathChangeExt) assume a path buffer of kMaxPath bytes and refuse a result that would not fit
// in it.
#pragma once

#include <cstdint>

#include "foundation/memory/lpmem.h"
#include "platform/desktop/types.h"

namespace merovane {

using platform::desktop::COLORREF;
using platform::desktop::HDC;
using platform::desktop::HFONT;
using platform::desktop::HINSTANCE;
using platform::desktop::HWND;
using platform::desktop::LOGFONTA;
using platform::desktop::LOGFONTW;
using platform::desktop::POINT;
using platform::desktop::RECT;
using platform::desktop::SIZE;
using platform::desktop::WNDPROC;

inline constexpr int kMaxPath = 260;

// A window's place as the kit passes it: its corner and its size.
struct CfRect {
  int32_t x, y, width, height;
  friend bool operator==(const CfRect&, const CfRect&) = default;
};

struct SYSTEMTIME {
  uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

// Files and paths.
bool cfReadFile(const char* pFileName, void* pBuf, uint32_t ulBufSize);
bool cfWriteFile(const char* pFileName, const void* pData, uint32_t ulDataSize);
bool cfGetFileTime(const char* pFilePath, char* pCreateTime, char* pLastModifyTime,
                   char* pLastAccessTime);
uint32_t cfGetFileSize(const char* pFilePath);
bool cfIsFileExist(const char* pFilePath);
bool cfDeleteFile(const char* pFile);
bool cfCopyFile(const char* pExistFile, const char* pNewFile, bool bOverWrite);
// A search of the names in pPath matching the pattern pFileExt ('*' and '?', ignoring ASCII
// case): the first name in pBuf and the search handle, which cfGetNextFile closes when the
// names run out. Null, with nothing left open, when no name matches or the first does not fit.
void* cfGetFirstFile(const char* pPath, const char* pFileExt, char* pBuf, int iBufSize);
bool cfGetNextFile(void* hFind, char* pBuf, int iBufSize);
bool cfGetFileName(HWND hOwner, const char* pFilter, int iFiltSize, char* pBuf, int iBufSize,
                   uint8_t byType);
bool cfPathChangeFileName(char* pPath, int iPathSize, const char* pNewFileName);
bool cfPathCutFileName(char* pPath);
bool cfPathCutExt(char* pPath);
bool cfPathChangeExt(char* pPath, const char* pNewExt);
bool cfPathGetFileName(char* pPath);
bool cfPathCheckExt(const char* pPath, const char* pExt);
bool cfGetCurPath(char* pBuf, int iBufSize, const char* pFile, bool bModuleFile);
// The executable's folder, then "Form/" and pFile when given; false unless pBuf holds that
// and 20 bytes more.
bool cfGetFormPath(char* pBuf, int iBufSize, const char* pFile);

// Settings, the registry and window classes.
bool cfReadIni(const char* pIniPath, const char* pSection, const char* pKey, char* pBuf,
               uint32_t ulSize);
bool cfWriteIni(const char* pIniPath, const char* pSection, const char* pKey, const char* pData);
// 0 when read, the size needed when pBuf is too small, -1 for a missing argument, else the
// negated system error (-2: no such key or value).
int cfGetRegistryInfo(const char* pRegistryPath, const char* pSubKey, char* pBuf, int iBufSize);
bool cfRegister(HINSTANCE hInstance, const char* pClass, WNDPROC WndProc, uint8_t byType);
bool cfUnRegister(HINSTANCE hInstance, const char* pClass);

// Clock texts and the system version.
bool cfCurrentTime(char* pBuf, int iType);
bool cfDifferentTime(const SYSTEMTIME* pStart, SYSTEMTIME* pEnd, char* pBuf);
int cfGetDayOfWeek();
bool cfGetToday(char* pBuf, int iBufSize, int iType);
int cfGetWindowVerison();

// Windows.
HWND cfCreateWindow(HWND hParent, const char* pClass, const CfRect* pRect, uint32_t dwStyle,
                    uint32_t dwExStyle, void* pParam);
bool cfMoveWindow(HWND hWnd, const CfRect* pRect, bool bRepaint);
bool cfGetWndRect(HWND hWnd, CfRect* pRect);
bool cfCenterRect(HWND hOuter, HWND hInner, CfRect* pRect);
bool cfWndMoveCenter(HWND hWnd, uint8_t byType);
bool cfGetDisplayPos(const RECT* pRect, const SIZE* pSize, POINT* pPos, uint8_t byType);
bool cfIsCursorInWnd(HWND hWnd);

// Text and fonts.
bool cfWndGetTextSize(const char* pText, HFONT hFont, SIZE* pSize);
// Replaces the line feed that ends the line, if any, with a blank.
int cfGetSpacePosition(HDC hDC, char* pText, const RECT* pRect, int iGap);
bool cfChooseFont(HWND hOwner, LOGFONTW* pFont);
bool cfGetLogFont(LOGFONTA* pFont, HDC hDC, const char* pFaceName, int iPoint, bool bBold,
                  bool bItalic, bool bUnderline);
bool cfGetFontInfo(const LOGFONTW* pFont, int* piHeight, int* piWidth);

// Drawing. Colours passed by pointer are optional.
HDC cfCreateMemoryDC(HDC hDC, int iWidth, int iHeight);
bool cfDrawLine(HDC hDC, POINT ptStart, POINT ptEnd, const COLORREF* pColor, int iPenWidth);
bool cfTextOut(HDC hDC, const char* pText, int iX, int iY, const COLORREF* pTextColor,
               const COLORREF* pBkColor, HFONT hFont);
bool cfTextOutEx(LPMEM* lpMem, HDC hDC, const char* pText, const RECT* pRect,
                 const COLORREF* pTextColor, const COLORREF* pBkColor, HFONT hFont);
bool cfGetBmpSize(HINSTANCE hInstance, int iIndex, const char* pFileName, SIZE* pSize);
bool cfDrawBmp(HDC hDC, HINSTANCE hInstance, int iIndex, const char* pFileName, int iWidth,
               int iHeight, int iX, int iY);
bool cfDrawIcon(HDC hDC, HINSTANCE hInstance, int iIndex, const char* pFileName, int iWidth,
                int iHeight, int iX, int iY);
bool cfFillRect(HDC hDC, const RECT* pRect, COLORREF color);
COLORREF cfGetSystemColor();
bool cfDrawRect(HDC hDC, const CfRect* pRect, const COLORREF* pLight, const COLORREF* pDark,
                const COLORREF* pBack, int iPenWidth);

}  // namespace merovane
