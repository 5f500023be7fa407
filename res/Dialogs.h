/*
 * Declares the three dialog templates: about, manager and progress.
 */
#pragma once

#include "platform/afx/Resources.h"

extern const AfxDialogTemplate kDialogs[3];
