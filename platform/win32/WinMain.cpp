/*
 * Starts the program: loads the common controls, runs InitInstance, then dispatches messages until
 * WM_QUIT. ExitInstance's return is the exit code only when InitInstance fails; after the loop it
 * is 0.
 */
#include "System.h"

#include "platform/afx/WinApp.h"

int AfxWinMain(int, char**)
{
    w32::InitControls();
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    if (!app->InitInstance())
        return app->ExitInstance();
    while (w32::DispatchNext()) {
    }
    app->ExitInstance();
    return 0;
}
