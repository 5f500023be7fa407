// Port names: "ComN" through the profile's resolver or the default device, paths as given.
#include "CommTestSupport.h"
#include "Pty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_asked;

// As the program's resolver would answer from a PORTS section holding Com2 and Com7 only.
std::string ProfileResolver(const std::string& name)
{
    g_asked.push_back(name);
    if (name == "Com2")
        return "/dev/ttyUSB0";
    if (name == "Com7")
        return "/dev/pts/77";
    return {};
}

std::string g_ptyPath;

std::string PtyResolver(const std::string& name)
{
    return name == "Com3" ? g_ptyPath : std::string();
}

class CommPath : public testing::Test {
protected:
    void SetUp() override { g_asked.clear(); }
    void TearDown() override { SetCommPathResolver(nullptr); }
};

struct NameCase {
    const char* name;
    bool withResolver;
    const char* path;
    const char* askedFor;  // the key the resolver was asked for; nullptr: not asked
};

TEST_F(CommPath, ResolvesPortNames)
{
    const NameCase cases[] = {
        {"Com1", false, "/dev/ttyS0", nullptr},
        {"Com2", false, "/dev/ttyS1", nullptr},
        {"Com4", false, "/dev/ttyS3", nullptr},
        {"Com12", false, "/dev/ttyS11", nullptr},
        {"Com2", true, "/dev/ttyUSB0", "Com2"},
        {"Com7", true, "/dev/pts/77", "Com7"},
        {"Com1", true, "/dev/ttyS0", "Com1"},    // not in the section: the default device
        {"COM2", true, "/dev/ttyUSB0", "Com2"},  // device names ignore case; the key does not
        {"/dev/ttyACM0", true, "/dev/ttyACM0", nullptr},
        {"/dev/pts/3", false, "/dev/pts/3", nullptr},
        {"Com0", true, "", nullptr},
        {"Com0", false, "", nullptr},
        {"Com01", true, "", nullptr},
        {"Com", true, "", nullptr},
        {"Com-1", true, "", nullptr},
        {"Com1x", true, "", nullptr},
        {"Com1000", true, "", nullptr},
        {"LPT1", true, "", nullptr},
        {"ttyS0", true, "", nullptr},
        {"dev/ttyS0", false, "", nullptr},
        {"", true, "", nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withResolver ? " with resolver" : " without resolver"));
        g_asked.clear();
        SetCommPathResolver(c.withResolver ? ProfileResolver : nullptr);
        EXPECT_EQ(CommDevicePath(c.name), c.path);
        if (c.askedFor != nullptr) {
            EXPECT_EQ(g_asked, std::vector<std::string>{c.askedFor});
        } else {
            EXPECT_TRUE(g_asked.empty());
        }
    }
}

TEST_F(CommPath, ComNameOpensTheResolvedPty)
{
    Pty pty;
    ASSERT_TRUE(pty.IsOpen());
    g_ptyPath = pty.SlavePath();
    SetCommPathResolver(PtyResolver);

    const HANDLE port = OpenAsProgram("Com3");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ConfigureAsProgram(port));
    const BYTE command = 'V';
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(port, &command, 1, &written, nullptr));
    EXPECT_EQ(pty.Receive(1, 1000), std::vector<BYTE>{'V'});
    EXPECT_TRUE(CloseHandle(port));

    // The same name without the resolver means /dev/ttyS2, never the pty.
    SetCommPathResolver(nullptr);
    EXPECT_EQ(CommDevicePath("Com3"), "/dev/ttyS2");
}

}  // namespace
