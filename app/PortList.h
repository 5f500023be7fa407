// The port list and the choice remembered in the profile.
#pragma once

#include "device/RememberedPort.h"
#include "platform/afx/Controls.h"

// Fills the list with "Com1" to "Com4", selects index (an index outside 0..3 selects nothing)
// and gives the selected entry's name, empty when nothing is selected.
void RestorePortChoice(CComboBox& list, CString& portName, int index);
// The name of the entry selected now, empty when nothing is.
CString SelectedPortName(CComboBox& list);
