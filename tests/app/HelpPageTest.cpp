// The help page speaks of the system the program runs on: what a port name opens, where the
// profile is, and why a port may not open; nothing of the other system.
#include "res/Help.h"

#include <gtest/gtest.h>

#include <string>

TEST(HelpPage, SpeaksOfThisSystemOnly)
{
    const std::string help = kHelpHtml;
    struct Mention {
        const char* text;
        bool present;
    };
#ifdef _WIN32
    const Mention mentions[] = {{"%APPDATA%", true}, {"Device Manager", true},   {"dialout", false},
                                {"/dev/tty", false}, {"XDG_CONFIG_HOME", false}, {"[PORTS]", false}};
#else
    const Mention mentions[] = {{"XDG_CONFIG_HOME", true}, {"/dev/ttyS", true},  {"[PORTS]", true},
                                {"dialout", true},         {"%APPDATA%", false}, {"Device Manager", false}};
#endif
    for (const Mention& m : mentions)
        EXPECT_EQ(help.find(m.text) != std::string::npos, m.present) << m.text;
    EXPECT_NE(help.find("<b>Открыть</b>"), std::string::npos) << "the part both systems share";
    // How to write firmware, which the window hides unless asked: both systems.
    EXPECT_NE(help.find("kovra --service"), std::string::npos);
    EXPECT_NE(help.find("<b>Запись</b>"), std::string::npos);
    EXPECT_NE(help.find("kovractl write"), std::string::npos);
}
