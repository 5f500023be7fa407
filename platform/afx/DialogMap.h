// What a binding checks of a dialog's message map against its template when the window is made.
#pragma once

#include "Dialog.h"

#include <functional>
#include <optional>

// The first control id that an entry of the dialog's map names and hasControl says the template
// lacks; nothing when every named control is there.
std::optional<UINT> AfxControlMissingFromTemplate(const CDialog& dialog, const std::function<bool(UINT)>& hasControl);

// Whether the dialog's map, or else the application's, binds the command id. The Help button
// shows only when someone does.
bool AfxCommandIsHandled(const CDialog& dialog, UINT id);
