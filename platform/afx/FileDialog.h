// CFileDialog: the platform's open-file dialog, run through AfxPrompts.
#pragma once

#include "CString.h"

class CWnd;

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd* parent = nullptr);

    int DoModal();  // IDOK or IDCANCEL
    CString GetPathName() const { return m_path; }

private:
    CString m_filter;
    DWORD m_flags;
    CString m_path;
};
