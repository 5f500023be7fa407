// Device contexts, as much of them as painting a minimised window needs.
#pragma once

#include "AfxTypes.h"

class CWnd;
struct AfxPainter;
using HDC = AfxPainter*;

class CDC {
public:
    virtual ~CDC() = default;
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON icon);

protected:
    HDC m_hDC = nullptr;
};

// Paints on the window while it handles WM_PAINT; outside that it draws nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
};

HICON AfxLoadIcon(UINT id);  // the icon group id of the resources, nullptr when there is none
