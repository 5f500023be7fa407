// The poll's one program-wide counter: a tick's phase is its value modulo 4 before the tick
// increments it. Tests set it to start a rotation where they need it.
#pragma once

#include "platform/afx/AfxTypes.h"

BYTE& PollTickCounter();
