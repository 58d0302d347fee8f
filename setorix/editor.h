// The configuration window: its start-up, its message loop and its answers to the form.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form_library.h"
#include "platform/forms/loader.h"

namespace setorix {

// Shows the window and runs its loop until it closes; true when a save completed (the flag
// that the last save or machine-list button left).
bool RunEditor(void* module, int show_mode);

// The steps of RunEditor, for a caller that runs the loop itself. StartEditor prints why it
// failed on standard error and leaves nothing to tear down; FinishEditor closes the form,
// releases the libraries and returns the saved flag.
bool StartEditor(void* module, int show_mode);
void RunMessageLoop();
bool FinishEditor(void* module);

intptr_t MainWndProc(ZkWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Acts on the form's F1, command and change notifications; ignores other messages.
void FilterFormMessage(const ZkMessage& message);

// The F1 text of a control, by its index in the form: "No suggestion" for one without help.
const char* HelpTextOf(int control);

// Registers the form library's own control classes for `instance`, with the window procedures
// that `library` exports; the result of the last registration. Not used by the editor, which
// takes its controls from the form.
int RegisterControlClasses(const platform::forms::Library& library, void* instance);
void UnregisterControlClasses(void* instance);
// The window with no module and the normal show mode.
bool RunEditorDefault(void*, void*, void*, void*);

}  // namespace setorix
