// The program's resources, registered with the framework when the program loads.
#include "Artwork.h"
#include "Dialogs.h"
#include "Help.h"
#include "resource.h"

namespace {

// No string 104: the progress window's default title loads as an empty text.
constexpr AfxStringEntry kStrings[] = {
    {IDS_ABOUTBOX, "&About kovra..."},
};

const AfxImage16 kMainIconImages[] = {kMainIcon32, kMainIcon16};
const AfxIconGroup kIcons[] = {{IDR_MAINFRAME, kMainIconImages}};
const AfxBitmapEntry kBitmaps[] = {{IDB_ABOUT, kAboutBitmap}};

constexpr AfxVersionInfo kVersion = {
    {1, 0, 0, 1},
    {1, 0, 0, 1},
    "040904B0",
    "1, 0, 0, 1",
    "1, 0, 0, 1",
    "",
    "kovra MFC Application",
    "kovra",
    "",
    "kovra.EXE",
    "kovra Application",
};

const AfxResourceTable kTable{
    "kovra", kDialogs, kStrings, kIcons, kBitmaps, &kVersion, kHelpHtml,
};

const AfxResourceRegistration registration(kTable);

}  // namespace
