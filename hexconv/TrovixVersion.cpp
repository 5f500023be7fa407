// The conversion library's version record, carried by the library itself.
#include "platform/afx/Resources.h"
#include "KovraVersion.h"

namespace {

constexpr AfxVersionInfo kVersion = {
    KOVRA_VERSION_WORDS,
    KOVRA_VERSION_WORDS,
    "040904B0",
    KOVRA_VERSION_RECORD_TEXT,
    KOVRA_VERSION_RECORD_TEXT,
    "",
    "Trovix DLL",
    "Trovix",
    "",
    "Trovix.DLL",
    "Trovix Dynamic Link Library",
};

const AfxResourceTable kTable{"Trovix", {}, {}, {}, {}, &kVersion};

const AfxResourceRegistration registration(kTable);

}  // namespace
