// The private INI profile: one file of [SECTION] key=value lines. Every call reads or writes the
// file afresh, so a value written by one call is seen by the next and by other processes.
#pragma once

#include "CString.h"

CString AfxProfilePath(const CString& appName);  // $XDG_CONFIG_HOME/<appName>.INI
int AfxReadProfileInt(const CString& path, LPCTSTR section, LPCTSTR entry, int defaultValue);
CString AfxReadProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue);
BOOL AfxWriteProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR value);
