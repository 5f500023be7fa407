#pragma once

#include "platform/afx/AfxTypes.h"

// Where a cx x cy icon goes to sit centred in a minimised window's client area. Signed
// arithmetic truncating towards zero, as the icon is drawn there: a client narrower than the
// icon puts it at 0 or left of it.
constexpr POINT IconOrigin(const RECT& client, int cx, int cy)
{
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    return POINT{(width - cx + 1) / 2, (height - cy + 1) / 2};
}
