// The program's resources, registered with the framework when the program loads.
#include "Artwork.h"
#include "Dialogs.h"
#include "Help.h"
#include "resource.h"
#include "KovraVersion.h"

namespace {

// No string 104: the progress window's default title loads as an empty text.
constexpr AfxStringEntry kStrings[] = {
    {IDS_ABOUTBOX, "&About kovra..."},
};

const AfxImage16 kMainIconImages[] = {kMainIcon32, kMainIcon16};
const AfxIconGroup kIcons[] = {{IDR_MAINFRAME, kMainIconImages}};
const AfxBitmapEntry kBitmaps[] = {{IDB_ABOUT, kAboutBitmap}};

constexpr AfxVersionInfo kVersion = {
    KOVRA_VERSION_WORDS,
    KOVRA_VERSION_WORDS,
    "040904B0",
    KOVRA_VERSION_RECORD_TEXT,
    KOVRA_VERSION_RECORD_TEXT,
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
