// CTrovixApp: the conversion library's application object. It holds the path of the conversion
// in progress and turns an Intel HEX file into the BIN image beside it.
#pragma once

#include "platform/afx/WinApp.h"

class CTrovixApp : public CWinApp {
public:
    CTrovixApp();

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Converts the HEX file named by m_strPath. Once that file could be opened, m_strPath is
    // left without its last three characters, and the BIN image is that text followed by "bin".
    void ConvertFile();
    BYTE HexDigitValue(char ch);

    CString m_strPath;
};
