/*
 * Stores the filter, flags and path; DoModal asks AfxGetPrompts().OpenFile and maps its answer to
 * IDOK or IDCANCEL.
 */
#include "FileDialog.h"

#include "Prompts.h"

CFileDialog::CFileDialog(BOOL, LPCTSTR, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd*)
    : m_filter(filter), m_flags(flags), m_path(fileName)
{}

int CFileDialog::DoModal()
{
    return AfxGetPrompts().OpenFile(m_filter, m_flags, m_path) ? IDOK : IDCANCEL;
}
