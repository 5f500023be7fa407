// Painting a minimised window: its device context and the icon drawn on it.
#include "AfxWindow.h"

#include "platform/afx/Dc.h"

int GetSystemMetrics(int index)
{
    return w32::Metric(index);
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    if (wnd && wnd->m_hWnd && wnd->m_hWnd->system) {
        auto* painter = new AfxPainter{w32::BeginPaint(wnd->m_hWnd->system)};
        m_hDC = painter;
    }
}

CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        w32::EndPaint(m_hDC->paint);
        delete m_hDC;
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_hDC || !icon)
        return FALSE;
    return w32::DrawIcon(w32::PaintDc(m_hDC->paint), x, y, AfxSystemIcon(icon, true)) ? TRUE : FALSE;
}
