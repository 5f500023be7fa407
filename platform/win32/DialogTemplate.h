// A dialog template of the resources as the system's in-memory DLGTEMPLATE: the system makes the
// controls (BUTTON, EDIT, STATIC, COMBOBOX, SysDateTimePick32, msctls_progress32) and converts
// dialog units with the template's font, as it does for a template from a resource file.
#pragma once

#include "platform/afx/Resources.h"

#include <cstdint>
#include <vector>

std::vector<std::uint16_t> BuildDialogTemplate(const AfxDialogTemplate& dialog);
