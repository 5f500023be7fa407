/*
 * Implements the application object. Each constructed CWinApp becomes the current one and
 * remembers the one before it, which becomes current again when it is destroyed. AfxGetApp and
 * AfxGetAppName read that current object. The profile calls forward to the profile functions,
 * using the path built from the application's name.
 */
#include "WinApp.h"

#include "Profile.h"

#ifdef _WIN32
#include "SystemWin32.h"
#else
#include <unistd.h>
#endif

#include <array>
#include <string>

namespace {

CWinApp* currentApp = nullptr;

// The program file's name without its extension, as the platform names an application that was
// given no name of its own.
CString ProgramName()
{
#ifdef _WIN32
    std::string name = afx_win32::ProgramFilePath();
    // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, so the whole
    // name is kept.
    name = name.substr(name.find_last_of("\\/") + 1);
#else
    std::array<char, 4096> path{};
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string name = n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : "kovra";
    name = name.substr(name.find_last_of('/') + 1);
#endif
    const std::size_t dot = name.find_last_of('.');
    // dot > 0 keeps a name whose only dot comes first, such as ".hidden", whole; "tool.exe"
    // becomes "tool".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return CString(name);
}

}  // namespace

const AFX_MSGMAP* CWinApp::GetThisMessageMap()
{
    static const AFX_MSGMAP map{CCmdTarget::GetThisMessageMap(), {}};
    return &map;
}

CWinApp::CWinApp(LPCTSTR appName) : m_strAppName(appName ? CString(appName) : ProgramName()), m_previous(currentApp)
{
    currentApp = this;
}

CWinApp::~CWinApp()
{
    // Only the current object restores its predecessor; destroying an older object leaves the
    // current one in place.
    if (currentApp == this)
        currentApp = m_previous;
}

CString CWinApp::GetProfilePath() const
{
    return AfxProfilePath(m_strAppName);
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) const
{
    return static_cast<UINT>(AfxReadProfileInt(GetProfilePath(), section, entry, defaultValue));
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) const
{
    return AfxWriteProfileString(GetProfilePath(), section, entry, std::to_string(value).c_str());
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) const
{
    return AfxReadProfileString(GetProfilePath(), section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) const
{
    return AfxWriteProfileString(GetProfilePath(), section, entry, value);
}

CWinApp* AfxGetApp()
{
    return currentApp;
}

LPCTSTR AfxGetAppName()
{
    return currentApp ? static_cast<LPCTSTR>(currentApp->m_strAppName) : "";
}
