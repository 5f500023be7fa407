// The application object: it runs the main window as a modal dialog and ends with it.
#pragma once

#include "platform/afx/WinApp.h"

class CManagerApp : public CWinApp {
public:
    CManagerApp();
    ~CManagerApp() override = default;

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();
    BOOL InitInstance() override;
};

extern CManagerApp theApp;
