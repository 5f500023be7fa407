// CTrovixApp: the conversion library's application object. It holds the path of the conversion
// in progress and turns an Intel HEX file into the BIN image beside it.
#pragma once

#include "platform/afx/WinApp.h"

#include <vector>

class CTrovixApp : public CWinApp {
public:
    CTrovixApp();

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Converts the HEX file named by m_strPath. Once that file could be opened, m_strPath is
    // left without its last three characters (never more than its file name has), and the BIN
    // image is that text followed by "bin".
    void ConvertFile();
    BYTE HexDigitValue(char ch);

    CString m_strPath;
    // The outcome of the last conversion, for the program: whether it put a complete BIN image
    // under m_strImagePath. An image of that name from an earlier run is not this source's.
    BOOL m_bImageWritten = FALSE;
    CString m_strImagePath;
    // Where the last conversion's reading stopped, for a program that names a line of the file
    // rather than a record: the line (the first is 1; 0 when nothing was read) and, when a
    // character that is no hexadecimal digit spoilt that record, the character. With it,
    // m_misplacedLines: the lines of the records that did not begin with ':', in order.
    DWORD m_nStopLine = 0;
    BOOL m_bBadCharacter = FALSE;
    char m_chBadCharacter = 0;
    std::vector<DWORD> m_misplacedLines;
};
