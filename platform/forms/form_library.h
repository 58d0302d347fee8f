// The form libraries that a configuration editor drives, loaded at run time.
//
// The form-source library (libkormast.so) opens a form source, a Designer .ui file found by
// its name, and tells the index of each control by its object name: the form itself is 0, its
// named widgets are 1, 2, ... in the order the file lists them. The form library (libzkwin.so)
// shows a source's form in a host window of class "UIFORM" and reaches its controls by index
// through PutData and GetData. It also gives the editor what a desktop gives a program: window
// classes with a procedure, a queue of posted messages, and message boxes.
//
// Texts pass as 8-bit code page 950 text with their length in bytes; texts read back are
// terminated, and cut at a character boundary when the buffer is too small. A box refuses a
// character typed or pasted that code page 950 lacks, so that what it shows is what is read.
//
// Everything runs on the thread that first called ZkStartUi, which fails on any other thread; no
// call is thread-safe.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef intptr_t ZkWindow;  // 0 = none
typedef intptr_t (*ZkWindowProc)(ZkWindow window, uint32_t message, uintptr_t wparam,
                                 intptr_t lparam);
typedef struct ZkMessage {
  ZkWindow window;
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
} ZkMessage;

// An item of a list or combo box: the second word is its 0-based index.
typedef struct FormItemRef {
  int32_t zero;
  int32_t index;
} FormItemRef;

// Form-source library.
typedef intptr_t (*OpenSourceFileFn)(const char* source, int source_length, const char* form,
                                     int form_length);
typedef void (*CloseSourceFileFn)(intptr_t form);
typedef int (*GetControlIndexFn)(intptr_t form, const char* name, int name_length, int, int);

// Form library.
typedef void (*RegisterTormelFn)(void* module);
typedef void (*UnRegisterTormelFn)(void* module);
typedef int (*FormDataFn)(ZkWindow host, int control, int code, intptr_t p1, int len1, intptr_t p2,
                          int len2);
typedef int (*ZkStartUiFn)(char* reason, int reason_size);
typedef int (*ZkRegisterClassFn)(const char* name, ZkWindowProc procedure);
typedef int (*ZkUnregisterClassFn)(const char* name);
typedef ZkWindow (*ZkCreateWindowFn)(const char* class_name, const char* title, uint32_t style,
                                     ZkWindow parent);
typedef void (*ZkShowWindowFn)(ZkWindow window, int show_mode);
typedef void (*ZkDestroyWindowFn)(ZkWindow window);
typedef intptr_t (*ZkSendMessageFn)(ZkWindow window, uint32_t message, uintptr_t wparam,
                                    intptr_t lparam);
typedef intptr_t (*ZkDefWindowProcFn)(ZkWindow window, uint32_t message, uintptr_t wparam,
                                      intptr_t lparam);
typedef void (*ZkPostQuitMessageFn)(int code);
typedef int (*ZkGetMessageFn)(ZkMessage* message);
typedef int (*ZkPeekMessageFn)(ZkMessage* message);
typedef void (*ZkDispatchMessageFn)(const ZkMessage* message);
typedef int (*ZkMessageBoxFn)(ZkWindow owner, const char* text, const char* caption, uint32_t type);

// Answers message boxes instead of showing them, for tests and scripted runs: the hook gets
// what the box would show and returns the button pressed. A null hook shows boxes again.
typedef int (*ZkMessageBoxHook)(void* context, ZkWindow owner, const char* text,
                                const char* caption, uint32_t type);
typedef void (*ZkSetMessageBoxHookFn)(ZkMessageBoxHook hook, void* context);
// Presses a control as a user would (a button's click, a box's toggle, a combo box's choice of
// `item`), so that its notification is posted.
typedef int (*ZkPressControlFn)(ZkWindow host, int control, int item);
// Whether a control is shown (not hidden itself) and can be used; 0 for no such control.
typedef int (*ZkControlStateFn)(ZkWindow host, int control, int* visible, int* enabled);

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
namespace platform::forms {

// Messages. A procedure gets kCreate (lparam: the title) when its window is made, kDestroy
// when it goes, kSize and kSetFocus; kClose when the user closes it, which the default
// procedure answers by destroying the window. ZkGetMessage returns 0 for kQuit.
inline constexpr uint32_t kCreate = 0x0001;
inline constexpr uint32_t kDestroy = 0x0002;
inline constexpr uint32_t kSize = 0x0005;
inline constexpr uint32_t kSetFocus = 0x0007;
inline constexpr uint32_t kClose = 0x0010;
inline constexpr uint32_t kQuit = 0x0012;

// Sent to a host window: wparam the source name, lparam the form name, both terminated.
inline constexpr uint32_t kLoadForm = 0x9712;
inline constexpr char kFormHostClassName[] = "UIFORM";
// Sent to a combo box's own window: lparam 1 lets the user type a value of their own, 0 keeps
// the choice to the listed items.
inline constexpr uint32_t kComboEditable = 0x8D63;

// Posted to the thread's queue, for the host window. Command and change carry the control in
// the high word of wparam; key carries it there too and the key in the low word.
inline constexpr uint32_t kNotifyCommand = 0xA1A1;
inline constexpr uint32_t kNotifyChange = 0xA1C6;
inline constexpr uint32_t kNotifyKey = 0xA1AE;
inline constexpr uint32_t kKeyF1 = 0x70;

// Window styles that the form library honours.
inline constexpr uint32_t kStyleChild = 0x40000000;
inline constexpr uint32_t kStyleThickFrame = 0x00040000;
inline constexpr uint32_t kStyleSystemMenu = 0x00080000;
inline constexpr uint32_t kStyleMinimizeBox = 0x00020000;

// Message box types and answers.
inline constexpr uint32_t kBoxOk = 0x00;
inline constexpr uint32_t kBoxYesNo = 0x04;
inline constexpr uint32_t kIconError = 0x10;
inline constexpr uint32_t kIconQuestion = 0x20;
inline constexpr uint32_t kIconWarning = 0x30;
inline constexpr uint32_t kIconInformation = 0x40;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Data codes of PutData and GetData.
enum FormCode : int {
  kInsertText = 0x91FE,     // text, length, ref or 0: insert an item; no ref: set the text
  kGetText = 0x91FF,        // buffer, size, ref or 0: an item's text or the box's; its length
  kDeleteItem = 0x9201,     // 0, 0, ref or 0: delete an item; no ref: empty the box
  kClearItems = 0x9202,     // remove every item
  kEnable = 0x9203,         // flag, 0, page: enable (1) or disable; page n >= 1 of a tab control
  kShow = 0x9204,           // flag: show (1) or hide
  kFocus = 0x9208,          // focus the control; control 0 is the form
  kGetSelected = 0x9216,    // buffer, 10, ref: ref := the selected item; above 0 when one is
  kItemCount = 0x9223,      // int*, 0, 0, 1: the number of items
  kSelectItem = 0x9229,     // 0, 0, ref: select an item
  kSelectText = 0x922B,     // text, length: select the item with that text; 0 when none
  kFindText = 0x9233,       // int*, 0, text, length: the item's index, or -1
  kSetCheck = 0x8AF3,       // state: a check box or radio button on (1) or off
  kGetCheck = 0x8AF4,       // int*: its state, 1 = on
  kGetEditText = 0x8D5C,    // buffer, size: a combo box's edit text
  kControlWindow = 0xA1C4,  // ZkWindow*, 2, name, length: the control's own window
};

inline constexpr int kItemAfterLast = 10000;

}  // namespace platform::forms
#endif
