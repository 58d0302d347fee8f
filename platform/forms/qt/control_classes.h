// The window procedures of the form library's own control classes, exported by name so that a
// program can register the classes itself: "VornTab" (QzTabProc), "VornLabel" (QzLabel),
// "QzButton" (VornButtonProc), "VornFrame" (QzFrameProc), "VornEdit" (EditProc), "QzComboBox"
// (VornComboProc) and the form host "UIFORM" (MDIChildProc).
//
// A window of a control class holds one control of its kind, which fills it; the title it was
// created with is the text of a label, a button and a frame. A button's click posts
// kNotifyCommand to its parent window with the button's window in the high word of wparam.
// A combo box answers kComboEditable as a form's combo box does. Registering "UIFORM" with
// MDIChildProc is RegisterTormel's registration; with any other procedure it is refused.
#pragma once

#include "platform/forms/form_library.h"

extern "C" {
intptr_t QzTabProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t QzLabel(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t VornButtonProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t QzFrameProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t EditProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t VornComboProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t MDIChildProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
}
