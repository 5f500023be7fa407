// The framework's own logic: texts, the profile, message maps and data exchange.
#include "ScratchDir.h"

#include "platform/afx/CString.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Resources.h"
#include "platform/afx/WinApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

TEST(CStringTest, CutsAndFormats)
{
    const CString path("/tmp/fw.hex");
    // The path is 11 characters long, so Left(8) keeps "/tmp/fw." and "bin" is appended to it;
    // Mid(5) skips the five characters of "/tmp/".
    EXPECT_EQ(path.Left(path.GetLength() - 3) + "bin", "/tmp/fw.bin");
    // Out-of-range counts are clamped rather than failing: a negative Left and a Mid past the end
    // both give an empty text.
    EXPECT_EQ(path.Left(-1), "");
    EXPECT_EQ(path.Mid(5), "fw.hex");
    EXPECT_EQ(path.Mid(50), "");
    EXPECT_EQ(path.Right(3), "hex");
    CString text;
    text.Format("%d%c", 42, '%');
    EXPECT_EQ(text, "42%");
    // A 5000-character argument must come back whole, so Format has to size its output to fit.
    text.Format("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(text.GetLength(), 5000) << "no fixed buffer";
    // Compare must return exactly -1 here, not just some negative number.
    EXPECT_EQ(CString("abc").Compare("abd"), -1);
    // A null argument compares equal to an empty text.
    EXPECT_EQ(CString("").Compare(nullptr), 0);
}

TEST(CStringTest, TailOfUtf8ByCharacters)
{
    struct Case {
        const char* text;
        int characters;
        std::size_t bytes;
    };
    // The count is in characters and the result is in bytes. Each Cyrillic letter takes two UTF-8
    // bytes, so three of them make 6. "€" takes three, so "€b" is 4. Asking for more characters
    // than the text holds returns the whole text: "ab" gives 2 and "" gives 0.
    for (const Case& c : {Case{"fw.hex", 3, 3}, Case{"fw.a", 3, 3}, Case{"прошивка.хех", 3, 6}, Case{"ab", 3, 2},
                          Case{"", 3, 0}, Case{"a€b", 2, 4}}) {
        EXPECT_EQ(Utf8TailBytes(c.text, c.characters), c.bytes) << c.text;
    }
}

class ProfileTest : public testing::Test {
protected:
    // The application is built before SetUp runs, yet its profile lands in the scratch folder. The
    // profile path is therefore worked out from the environment at each call.
    void SetUp() override { setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1); }
    ScratchDir m_dir;
    CWinApp m_app{"kovra"};
};

TEST_F(ProfileTest, LivesInTheConfigFolderUnderTheApplicationsName)
{
    EXPECT_EQ(m_app.GetProfilePath().str(), (m_dir.Path() / "kovra.INI").string());
    // GetProfileInt returns UINT, so a stored -1 comes back as an unsigned value and needs the
    // cast when it is read back.
    EXPECT_EQ(m_app.GetProfileInt("DATA", "kovra_port", 1), 1u) << "absent key gives the default";
    ASSERT_TRUE(m_app.WriteProfileInt("DATA", "kovra_port", -1));
    EXPECT_EQ(static_cast<int>(m_app.GetProfileInt("DATA", "kovra_port", 1)), -1);
    ASSERT_TRUE(m_app.WriteProfileInt("DATA", "kovra_port", 3));
    EXPECT_EQ(m_app.GetProfileInt("DATA", "kovra_port", 1), 3u);

    std::ifstream file(m_dir.Path() / "kovra.INI");
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("[DATA]"), std::string::npos);
    EXPECT_NE(content.find("kovra_port=3"), std::string::npos);
}

TEST_F(ProfileTest, ReadsAHandWrittenProfile)
{
    // The file is written before any call, and the reads see it. The profile is read from disk
    // when asked, not loaded once.
    std::ofstream(m_dir.Path() / "kovra.INI") << "[PORTS]\nCom2=/dev/ttyUSB0\n\n[DATA]\nkovra_port=2\n";
    EXPECT_EQ(m_app.GetProfileString("PORTS", "Com2").str(), "/dev/ttyUSB0");
    EXPECT_EQ(m_app.GetProfileInt("DATA", "kovra_port", 1), 2u);
    EXPECT_EQ(m_app.GetProfileString("PORTS", "Com3", "none").str(), "none");
    ASSERT_TRUE(m_app.WriteProfileInt("DATA", "kovra_port", 0));
    EXPECT_EQ(m_app.GetProfileString("PORTS", "Com2").str(), "/dev/ttyUSB0") << "other entries are kept";
}

TEST_F(ProfileTest, MessageBoxesCarryTheApplicationsName)
{
    struct Recorder : AfxPrompts {
        int MessageBox(const CString& text, const CString& caption, UINT type) override
        {
            seen = caption.str() + "|" + text.str() + "|" + std::to_string(type);
            return IDOK;
        }
        BOOL OpenFile(const CString&, DWORD, CString&) override { return FALSE; }
        std::string seen;
    } recorder;
    // AfxSetPrompts hands back the prompts it replaces. Putting them back right after the call
    // keeps a pointer to this local recorder from outliving it.
    AfxPrompts* previous = AfxSetPrompts(&recorder);
    AfxMessageBox("Порт занят, либо не существует!", MB_ICONHAND);
    AfxSetPrompts(previous);
    // The caption is the name the fixture's CWinApp was built with. The type is passed through as
    // its number: 16 for MB_ICONHAND.
    EXPECT_EQ(recorder.seen, "kovra|Порт занят, либо не существует!|16");
}

TEST(ResourcesTest, ATableRegisteredLaterOverridesAndGoesAway)
{
    static constexpr AfxStringEntry kFirst[] = {{7001, "first"}, {7002, "only here"}};
    static constexpr AfxStringEntry kSecond[] = {{7001, "second"}};
    static const AfxResourceTable first{"a", {}, kFirst, {}, {}};
    static const AfxResourceTable second{"b", {}, kSecond, {}, {}};
    // Registration is scoped: a table is looked up only while its AfxResourceRegistration object
    // lives.
    AfxResourceRegistration a(first);
    {
        AfxResourceRegistration b(second);
        CString text;
        EXPECT_TRUE(text.LoadString(7001));
        EXPECT_EQ(text, "second");
        // 7002 is missing from the newer table, so the lookup falls through to the one registered
        // earlier.
        EXPECT_TRUE(text.LoadString(7002));
        EXPECT_EQ(text, "only here");
    }
    CString text;
    EXPECT_TRUE(text.LoadString(7001));
    EXPECT_EQ(text, "first");
    // The failed load also clears the text, which held "first" before this call.
    EXPECT_FALSE(text.LoadString(7999));
    EXPECT_EQ(text, "") << "a missing string loads as an empty text";
}

namespace {

// A window class with a handler of each kind, to see the typed map deliver them.
class Probe : public CWnd {
public:
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap()
    {
        static const AFX_MSGMAP_ENTRY entries[] = {
            ON_WM_TIMER(&Probe::OnTimer),
            ON_WM_SYSCOMMAND(&Probe::OnSysCommand),
            ON_BN_CLICKED(10, &Probe::OnTen),
            ON_WM_QUERYDRAGICON(&Probe::OnQueryDragIcon),
        };
        // CWnd's map is named as the one above this map.
        static const AFX_MSGMAP map{CWnd::GetThisMessageMap(), entries};
        return &map;
    }
    std::string log;

protected:
    void OnTimer(UINT_PTR id) { log += "timer" + std::to_string(id) + ";"; }
    void OnSysCommand(UINT id, LPARAM) { log += "sys" + std::to_string(id) + ";"; }
    void OnTen() { log += "ten;"; }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(0x1234); }
};

}  // namespace

TEST(MessageMapTest, DeliversEachMessageToItsTypedHandler)
{
    Probe probe;
    probe.SendMessage(WM_TIMER, 1);
    probe.SendMessage(WM_SYSCOMMAND, 0x0010);
    // MAKEWPARAM puts the control id in the low word and the notification code in the high word.
    // Only id 10 together with BN_CLICKED matches ON_BN_CLICKED(10, ...).
    probe.SendMessage(WM_COMMAND, MAKEWPARAM(10, BN_CLICKED));
    probe.SendMessage(WM_COMMAND, MAKEWPARAM(10, CBN_SELCHANGE));  // another notification: not ours
    probe.SendMessage(WM_COMMAND, MAKEWPARAM(11, BN_CLICKED));
    EXPECT_EQ(probe.log, "timer1;sys16;ten;");
    // The handler's return value becomes SendMessage's result.
    EXPECT_EQ(probe.SendMessage(WM_QUERYDRAGICON), 0x1234);
}
