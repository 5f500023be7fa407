// The conversion library's version record, carried by the library itself.
#include "platform/afx/Resources.h"

namespace {

constexpr AfxVersionInfo kVersion = {
    {1, 0, 0, 1},
    {1, 0, 0, 1},
    "040904B0",
    "1, 0, 0, 1",
    "1, 0, 0, 1",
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
