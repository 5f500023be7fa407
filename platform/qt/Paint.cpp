// Painting a minimised window: its device context and the icon drawn on it.
#include "AfxWindow.h"
#include "Images.h"

#include "platform/afx/Dc.h"

#include <QPainter>

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    if (wnd && wnd->m_hWnd)
        m_hDC = wnd->m_hWnd->painting;
}

CPaintDC::~CPaintDC() = default;

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_hDC || !m_hDC->painter || !icon)
        return FALSE;
    m_hDC->painter->drawPixmap(x, y, icon->large);
    return TRUE;
}
