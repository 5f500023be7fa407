// The status poll and the echo test through the real main window, its "Com2" on the device model:
// ticks are WM_TIMER messages sent to the window, clicks are the button's WM_COMMAND.
#include "MainWindowFixture.h"

#include <QElapsedTimer>

#include "device/StatusText.h"

#include <QAbstractButton>
#include <QObject>
#include <QProgressBar>
#include <QString>

#include <bit>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char* kTemplateCaption = "QK6120 Manager";
constexpr auto kTimerPeriod = std::chrono::milliseconds(300);  // the window's poll timer

// The clock as the title should show it `secondsAgo` seconds before now.
std::string ClockNow(int secondsAgo = 0)
{
    const std::time_t now = std::time(nullptr) - secondsAgo;
    std::tm local{};
    localtime_r(&now, &local);
    return ClockText(local.tm_hour, local.tm_min, local.tm_sec).str();
}

// Returns early in a second, so that what follows has most of that second to itself.
void WaitForNextSecond()
{
    const std::string start = ClockNow();
    while (ClockNow() == start)
        std::this_thread::sleep_for(2ms);
}

std::string Repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

qk6120::Faults Only(const char* commands, qk6120::Faults faults)
{
    faults.commands = commands;
    return faults;
}

qk6120::Faults Silent()
{
    qk6120::Faults faults;
    faults.silent = true;
    return faults;
}

qk6120::Faults Short(int bytes)
{
    qk6120::Faults faults;
    faults.shortReply = bytes;
    return faults;
}

qk6120::Faults Garbage(qk6120::Bytes bytes)
{
    qk6120::Faults faults;
    faults.garbage = true;
    faults.garbageBytes = std::move(bytes);
    return faults;
}

qk6120::Faults Trickle(std::chrono::milliseconds gap)
{
    qk6120::Faults faults;
    faults.trickle = gap;
    return faults;
}

qk6120::Faults Late(std::chrono::milliseconds delay)
{
    qk6120::Faults faults;
    faults.late = delay;
    return faults;
}

// The main window, recording every title it is given.
class TitleWatchingDlg : public CManagerDlg {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETTEXT)
            titlesSet.emplace_back(reinterpret_cast<const char*>(lParam));
        return CManagerDlg::WindowProc(message, wParam, lParam);
    }

    std::vector<std::string> titlesSet;
};

}  // namespace

class PollWindow : public MainWindowOnModel {
protected:
    std::string Title() const
    {
        CString title;
        m_dlg->GetWindowText(title);
        return title.str();
    }

    std::string Text(UINT id) const
    {
        CString text;
        m_dlg->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text.str();
    }

    std::vector<std::string> Readings() const { return {Text(IDC_T1), Text(IDC_T2), Text(IDC_T3), Text(IDC_T4)}; }

    std::vector<bool> Flags() const
    {
        std::vector<bool> flags;
        for (UINT id : {IDC_FLAG1, IDC_FLAG2, IDC_FLAG3, IDC_FLAG4})
            flags.push_back(m_dlg->GetDlgItem(static_cast<int>(id))->SendMessage(BM_GETCHECK) == BST_CHECKED);
        return flags;
    }

    QProgressBar* Bar() const { return static_cast<QProgressBar*>(Widget(IDC_BATTERY)); }

    std::string Received() const
    {
        const qk6120::Bytes bytes = m_model.Received();
        return std::string(bytes.begin(), bytes.end());
    }

    // A tick of the given phase: the counter is where the rotation would have brought it.
    void TickPhase(int phase)
    {
        PollTickCounter() = static_cast<BYTE>(phase);
        Tick();
    }

    // A tick of the given phase one timer period after the tick before it, as the window's timer
    // delivers them.
    void TickOnTime(int phase)
    {
        std::this_thread::sleep_until(m_nextTick);
        m_nextTick = std::chrono::steady_clock::now() + kTimerPeriod;
        TickPhase(phase);
    }

    void Rotation()
    {
        for (int phase = 0; phase < 4; ++phase)
            TickPhase(phase);
    }

    long long TickMs()
    {
        const auto start = std::chrono::steady_clock::now();
        Tick();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }

    void ClickTest() { m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST, BN_CLICKED), 0); }
    void UserClicksFlag1() { static_cast<QAbstractButton*>(Widget(IDC_FLAG1))->click(); }

    std::chrono::steady_clock::time_point m_nextTick{};
};

TEST_F(PollWindow, FirstTickShowsTheTimeAndAsksForTheReadings)
{
    Open();
    ASSERT_EQ(Title(), kTemplateCaption);
    const std::string before = ClockNow();
    Tick();
    const std::string after = ClockNow();
    EXPECT_TRUE(Title() == before || Title() == after) << Title() << " at " << before;
    EXPECT_EQ(Received(), "t");
    EXPECT_EQ(Readings(), (std::vector<std::string>{"T1 = 23.5", "T2 = 5.0", "T3 = 123.5", "T4 = -0.0"}));
    EXPECT_EQ(PollTickCounter(), 1);
}

// The window's own timer, as OnInitDialog starts it, drives the poll.
TEST_F(PollWindow, TheWindowsTimerDrivesThePoll)
{
    Open(true);
    QElapsedTimer waited;
    waited.start();
    while (Received().size() < 2 && waited.elapsed() < 5000)
        Pump(20);
    EXPECT_EQ(Received().substr(0, 2), "tl");
    // The last tick came at most a period ago.
    EXPECT_TRUE(Title() == ClockNow() || Title() == ClockNow(1)) << Title();
    EXPECT_EQ(Text(IDC_T1), "T1 = 23.5");
}

TEST_F(PollWindow, PhasesTakeTheFourQueriesInTurnAndRunOnThroughTheWrap)
{
    Open();
    const char* expected[4] = {"t", "tl", "tlb", "tlbV"};
    for (const char* sent : expected) {
        Tick();
        EXPECT_EQ(Received(), sent);
    }
    // Each tick filled the fields of its own query.
    EXPECT_EQ(Text(IDC_T1), "T1 = 23.5");
    EXPECT_EQ(Flags(), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(Text(IDC_VOLTAGE), "2.50V");
    EXPECT_EQ(Text(IDC_VERSION), "QK6120 v1.0");

    // 256 ticks bring the 8-bit counter round to 0; the rotation goes on without a break: every
    // tick sends its own phase's query. Ticks here follow one another at once, and on a machine
    // loaded enough to hold a reply past its read time-out, the next tick lets the rest of it pass
    // and sends nothing (at most a few times); it never sends another phase's query.
    int skipped = 0;
    for (int tick = 4; tick < 260; ++tick) {
        const char query = "tlbV"[PollTickCounter() % 4];
        const std::size_t before = Received().size();
        Tick();
        const std::string sent = Received().substr(before);
        if (sent.empty())
            ++skipped;
        else
            EXPECT_EQ(sent, std::string(1, query)) << "tick " << tick;
    }
    EXPECT_EQ(PollTickCounter(), 4);
    EXPECT_LE(skipped, 4);
}

TEST_F(PollWindow, TwoTicksInOneSecondSetTheTitleOnce)
{
    auto& window = Open<TitleWatchingDlg>();
    int titleChanges = 0;
    const auto connection = QObject::connect(Window(), &QWidget::windowTitleChanged, [&] { ++titleChanges; });

    std::string before;
    std::string after;
    for (int attempt = 0; attempt < 5; ++attempt) {
        WaitForNextSecond();
        window.titlesSet.clear();
        titleChanges = 0;
        before = ClockNow();
        Tick();
        Tick();
        after = ClockNow();
        if (before == after)
            break;
    }
    ASSERT_EQ(before, after) << "two ticks never fitted into one second";
    EXPECT_EQ(window.titlesSet, std::vector<std::string>{before});
    EXPECT_EQ(titleChanges, 1);

    // The next second retitles the window again.
    WaitForNextSecond();
    Tick();
    EXPECT_EQ(window.titlesSet.size(), 2u);
    EXPECT_EQ(window.titlesSet.back(), Title());
    EXPECT_EQ(titleChanges, 2);
    QObject::disconnect(connection);
}

TEST_F(PollWindow, ReadingsWithOneDecimalInTheirOwnField)
{
    Open();
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c :
         {Case{23.5f, "T1 = 23.5"}, Case{5.0f, "T1 = 5.0"}, Case{123.456f, "T1 = 123.5"}, Case{-0.04f, "T1 = -0.0"}}) {
        m_model.SetReading(0, c.value);
        TickPhase(0);
        EXPECT_EQ(Text(IDC_T1), c.text) << c.value;
    }
    // The single-precision value is formatted: 99.95f is 99.9499969...
    m_model.SetReadings({-12.25f, 0.0f, 99.95f, 1000.0f});
    TickPhase(0);
    EXPECT_EQ(Readings(), (std::vector<std::string>{"T1 = -12.2", "T2 = 0.0", "T3 = 99.9", "T4 = 1000.0"}));
}

TEST_F(PollWindow, BatteryAsBarAndVoltage)
{
    Open();
    ASSERT_EQ(Bar()->maximum(), 1024);
    struct Case {
        WORD raw;
        const char* voltage;
        int position;
    };
    // In this order, so that every case moves the bar.
    for (const Case& c : {Case{512, "2.50V", 512}, Case{0, "0.00V", 0}, Case{1023, "5.00V", 1023},
                          Case{2000, "9.78V", 1024}, Case{100, "0.49V", 100}, Case{65535, "320.31V", 1024}}) {
        m_model.SetBattery(c.raw);
        TickPhase(2);
        EXPECT_EQ(Text(IDC_VOLTAGE), c.voltage) << c.raw;
        EXPECT_EQ(m_dlg->m_ctlBattery.GetPos(), c.position) << c.raw;
        EXPECT_EQ(Bar()->value(), c.position) << c.raw;
        EXPECT_EQ(Bar()->value() == Bar()->maximum(), c.raw >= 1024) << c.raw << ": full bar";
    }
}

TEST_F(PollWindow, FlagsFromBitsSevenToFour)
{
    Open();
    struct Case {
        BYTE flags;
        std::vector<bool> boxes;
    };
    // In this order, so that every case changes boxes.
    for (const Case& c : {Case{0xF0, {true, true, true, true}}, Case{0x0F, {false, false, false, false}},
                          Case{0xA0, {true, false, true, false}}, Case{0x5F, {false, true, false, true}}}) {
        m_model.SetFlags(c.flags);
        TickPhase(1);
        EXPECT_EQ(Flags(), c.boxes) << int{c.flags};
        EXPECT_EQ((std::vector<bool>{m_dlg->m_bFlag1 == TRUE, m_dlg->m_bFlag2 == TRUE, m_dlg->m_bFlag3 == TRUE,
                                     m_dlg->m_bFlag4 == TRUE}),
                  c.boxes);
    }
}

TEST_F(PollWindow, VersionTextOfAnyLengthDecodedFromWindows1251)
{
    Open();
    std::string ascii255;
    std::string cyrillic255;
    QString cyrillicShown;
    for (int i = 0; i < 255; ++i) {
        ascii255.push_back(static_cast<char>('A' + i % 26));
        // Windows-1251 0xC0..0xFF are А..я, U+0410..U+044F.
        cyrillic255.push_back(static_cast<char>(0xC0 + i % 64));
        cyrillicShown += QChar(0x0410 + i % 64);
    }
    struct Case {
        const char* name;
        std::string sent;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"three characters", "v12", "v12"},
        {"empty", "", ""},
        {"255 characters", ascii255, ascii255},
        {"Cyrillic", "\xC2\xE5\xF0\xF1\xE8\xFF 1.2", "Версия 1.2"},
        {"255 Cyrillic letters", cyrillic255, cyrillicShown.toStdString()},
    };
    for (const Case& c : cases) {
        m_model.SetVersion(std::string_view(c.sent));
        TickPhase(3);
        EXPECT_EQ(Text(IDC_VERSION), c.shown) << c.name;
        EXPECT_EQ(m_dlg->m_strVersion.str(), c.shown) << c.name;
    }
}

TEST_F(PollWindow, VersionWithoutItsEchoKeepsTheText)
{
    Open();
    m_model.SetVersion(std::string_view("first"));
    TickPhase(3);
    ASSERT_EQ(Text(IDC_VERSION), "first");

    m_model.SetVersion(std::string_view("second"));
    struct Case {
        const char* name;
        qk6120::Faults faults;
    };
    for (const Case& c :
         {Case{"no reply", Silent()}, Case{"wrong echo", Garbage({'X', 6, 's', 'e', 'c', 'o', 'n', 'd'})},
          Case{"lower-case echo", Garbage({'v', 6, 's', 'e', 'c', 'o', 'n', 'd'})}}) {
        m_model.SetFaults(c.faults);
        TickPhase(3);
        EXPECT_EQ(Text(IDC_VERSION), "first") << c.name;
    }
}

// A reply that is short or missing changes nothing it did not bring whole; the fields it did
// bring are renewed.
TEST_F(PollWindow, ShortOrMissingRepliesKeepWhatTheWindowShowed)
{
    Open();
    struct Kept {
        bool t1, t2to4, flags, battery, version;
    };
    struct Case {
        const char* name;
        qk6120::Faults faults;
        Kept kept;
    };
    const std::vector<Case> cases = {
        {"silent device", Silent(), {true, true, true, true, true}},
        {"T1 and half of T2", Only("t", Short(6)), {false, true, false, false, false}},
        {"no flag byte", Only("l", Short(0)), {false, false, true, false, false}},
        {"one battery byte", Only("b", Short(1)), {false, false, false, true, false}},
        {"version echo without length", Only("V", Short(1)), {false, false, false, false, true}},
        {"version cut in its text", Only("V", Short(4)), {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_model.ClearFaults();
        m_model.SetReadings({1.5f, 2.5f, 3.5f, 4.5f});
        m_model.SetFlags(0xF0);
        m_model.SetBattery(512);
        m_model.SetVersion(std::string_view("old"));
        Rotation();
        ASSERT_EQ(Readings(), (std::vector<std::string>{"T1 = 1.5", "T2 = 2.5", "T3 = 3.5", "T4 = 4.5"}));

        m_model.SetReadings({11.5f, 12.5f, 13.5f, 14.5f});
        // Not 0x60 either: the leftover command byte 0x6C must not show as flags 2 and 3.
        m_model.SetFlags(0x90);
        m_model.SetBattery(1000);
        m_model.SetVersion(std::string_view("new version"));
        m_model.SetFaults(c.faults);
        Rotation();

        EXPECT_EQ(Text(IDC_T1), c.kept.t1 ? "T1 = 1.5" : "T1 = 11.5");
        EXPECT_EQ((std::vector<std::string>{Text(IDC_T2), Text(IDC_T3), Text(IDC_T4)}),
                  c.kept.t2to4 ? (std::vector<std::string>{"T2 = 2.5", "T3 = 3.5", "T4 = 4.5"})
                               : (std::vector<std::string>{"T2 = 12.5", "T3 = 13.5", "T4 = 14.5"}));
        EXPECT_EQ(Flags(), c.kept.flags ? (std::vector<bool>{true, true, true, true})
                                        : (std::vector<bool>{true, false, false, true}));
        EXPECT_EQ(Text(IDC_VOLTAGE), c.kept.battery ? "2.50V" : "4.89V");
        EXPECT_EQ(Bar()->value(), c.kept.battery ? 512 : 1000);
        EXPECT_EQ(Text(IDC_VERSION), c.kept.version ? "old" : "new version");
    }
}

TEST_F(PollWindow, VersionWithoutItsLengthEndsAtOnce)
{
    Open();
    m_model.SetVersion(std::string_view("kept"));
    TickPhase(3);
    ASSERT_EQ(Text(IDC_VERSION), "kept");
    m_model.SetFaults(Only("V", Short(1)));  // the echo "V" and nothing more
    PollTickCounter() = 3;
    const long long ms = TickMs();
    EXPECT_EQ(Text(IDC_VERSION), "kept");
    // Two one-byte reads at most; the leftover echo taken as a length would cost 86 more (8.8 s).
    EXPECT_LT(ms, 1000);
}

// A reply 150 ms late comes after its read gave up: no reading shows it in the wrong field. The
// next tick, 300 ms on, finds it waiting and throws it away rather than show its bytes as flags;
// the flags tick after that shows the device's own.
TEST_F(PollWindow, LateReplyNeverShowsInAnotherField)
{
    Open();
    // T1's first byte on the line is 0x50: taken for the flag byte it would tick flags 2 and 4.
    const float t1 = std::bit_cast<float>(std::uint32_t{0x3F800050});
    m_model.SetReadings({t1, 2.0f, 3.0f, 4.0f});
    m_model.SetFlags(0xA0);
    m_model.SetFaults(Only("t", Late(150ms)));
    TickOnTime(0);
    const std::vector<std::string> own = {"T1 = 1.0", "T2 = 2.0", "T3 = 3.0", "T4 = 4.0"};
    const std::vector<std::string> shown = Readings();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(shown[i].empty() || shown[i] == own[i]) << shown[i];

    m_model.ClearFaults();
    const std::vector<bool> none = {false, false, false, false};
    const std::vector<bool> device = {true, false, true, false};
    TickOnTime(1);
    EXPECT_TRUE(Flags() == none || Flags() == device) << "flags from the late readings";
    for (int phase : {2, 3, 0, 1})
        TickOnTime(phase);
    EXPECT_EQ(Flags(), device);
}

// With a silent device each read waits out its time-out: 108 ms for a reading, 102 ms for one
// byte, 104 ms for the battery's two. A reading that does not come ends phase 0 early.
TEST_F(PollWindow, SilentDeviceBoundsEveryTickByItsReadTimeOuts)
{
    Open();
    m_model.SetFaults(Silent());
    constexpr long long kMarginMs = 300;
    const long long bounds[4] = {432, 102, 104, 102};
    for (int phase = 0; phase < 4; ++phase) {
        PollTickCounter() = static_cast<BYTE>(phase);
        EXPECT_LT(TickMs(), bounds[phase] + kMarginMs) << "phase " << phase;
    }
    EXPECT_EQ(Received(), "tlbV");
    EXPECT_EQ(Readings(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(Text(IDC_VOLTAGE), "");
    EXPECT_EQ(Text(IDC_VERSION), "");
}

// The port is held by someone else, so the window has none open; the model stays on the line
// and sees whether anything is sent.
TEST_F(PollWindow, WithoutAPortTicksCostNothingAndStillShowTheClock)
{
    const std::unique_ptr<void, decltype(&CloseHandle)> holder(
        CreateFileA(m_model.SlavePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr),
        &CloseHandle);
    ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
    Open();
    ASSERT_EQ(m_dlg->m_hComm, INVALID_HANDLE_VALUE);
    ASSERT_EQ(m_prompts.Texts(), std::vector<std::string>{"Порт занят, либо не существует!"});

    UserClicksFlag1();
    const std::string before = ClockNow();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 8; ++i)
        Tick();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const std::string after = ClockNow();

    EXPECT_LT(ms, 200) << "eight ticks that waited for no reply";
    EXPECT_TRUE(Title() == before || Title() == after) << Title();
    EXPECT_EQ(PollTickCounter(), 8) << "the phases go on";
    EXPECT_EQ(Flags()[0], false) << "the controls are refreshed";
    ClickTest();
    EXPECT_EQ(m_prompts.messages.size(), 1u) << "no echo test without a port";
    EXPECT_TRUE(m_model.WaitForRepliesSent(1s));
    EXPECT_EQ(Received(), "");
}

// While the firmware writer holds the line a tick shows the clock and refreshes the controls but
// leaves the line alone; its phase is not used up.
TEST_F(PollWindow, LineBusyTicksShowTheClockAndMakeNoExchange)
{
    Open();
    Tick();
    ASSERT_EQ(Received(), "t");

    m_dlg->m_bLineBusy = TRUE;
    m_dlg->SetWindowText("busy");
    UserClicksFlag1();
    const std::string before = ClockNow();
    for (int i = 0; i < 3; ++i)
        Tick();
    const std::string after = ClockNow();
    EXPECT_TRUE(Title() == before || Title() == after) << Title();
    EXPECT_EQ(Flags()[0], false) << "the controls are refreshed";
    EXPECT_EQ(PollTickCounter(), 1);

    m_dlg->m_bLineBusy = FALSE;
    Tick();
    // The model logs bytes in the order they came: anything sent while busy would stand before "l".
    EXPECT_EQ(Received(), "tl");
    EXPECT_EQ(Flags(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(PollWindow, EchoTestSaysOkOnlyWhenTheEchoComesBack)
{
    Open();
    struct Case {
        const char* name;
        qk6120::Faults faults;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"echo", qk6120::Faults{}, true},      {"no reply", Silent(), false},
        {"wrong byte", Garbage({'X'}), false}, {"lower-case echo", Garbage({'e'}), false},
        {"zero byte", Garbage({0}), false},    {"echo after the read gave up", Late(400ms), false},
    };
    for (const Case& c : cases) {
        m_model.SetFaults(c.faults);
        m_prompts.messages.clear();
        m_dlg->m_strT1 = "not shown";
        ClickTest();
        if (c.ok) {
            ASSERT_EQ(m_prompts.messages.size(), 1u) << c.name;
            EXPECT_EQ(m_prompts.messages[0].text, "OK!!!");
            EXPECT_EQ(m_prompts.messages[0].type, UINT{MB_OK});
        } else {
            EXPECT_TRUE(m_prompts.messages.empty()) << c.name;
        }
        EXPECT_EQ(Text(IDC_T1), "") << "the echo test does not refresh the controls";
        // A late echo is gone before the next case, and the user's next click comes after the
        // line has been quiet for a read time-out.
        ASSERT_TRUE(m_model.WaitForRepliesSent(c.faults.late + 2000ms)) << c.name;
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_EQ(Received(), Repeat("E", static_cast<int>(cases.size())));
}

namespace {

struct LeftoverCase {
    const char* name;
    qk6120::Faults faults;  // on the version reply only
};

// The version text: every byte of it is '7' (0x37), which as a flag byte ticks flags 3 and 4 and as
// the battery reading is 0x3737 (69.08V).
const std::string kSevens(8, '7');

}  // namespace

// With ticks at the timer's period, what is left of a version reply (trickling in, late enough to
// land in the next tick's read, a long burst of noise) never shows as flags or battery: the boxes
// and the voltage show the device's values or what they showed before, and the device's values
// once the line is clean again.
TEST_F(PollWindow, LeftoversOfAVersionReplyNeverShowAsOtherValues)
{
    const LeftoverCase cases[] = {
        {"trickling, a byte every 95 ms", Only("V", Trickle(95ms))},
        {"late into the flags tick's read", Only("V", Late(350ms))},
        {"a burst of noise longer than a tick", Only("V", Garbage(qk6120::Bytes(400, '7')))},
    };
    const std::vector<bool> none = {false, false, false, false};
    const std::vector<bool> device = {true, false, false, false};
    for (const LeftoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        m_model.SetPacing(true);
        m_model.SetVersion(std::string_view(kSevens));
        m_model.SetFlags(0x80);
        m_model.SetBattery(512);
        m_model.SetFaults(c.faults);
        TickOnTime(3);
        m_model.ClearFaults();  // the reply already shaped keeps its fault
        for (int tick = 0; tick < 10; ++tick) {
            const int phase = (tick + 1) % 4;
            TickOnTime(phase);
            EXPECT_TRUE(Flags() == none || Flags() == device) << "tick " << tick;
            EXPECT_TRUE(Text(IDC_VOLTAGE).empty() || Text(IDC_VOLTAGE) == "2.50V") << Text(IDC_VOLTAGE);
        }
        EXPECT_EQ(Flags(), device);
        EXPECT_EQ(Text(IDC_VOLTAGE), "2.50V");
        EXPECT_EQ(Text(IDC_VERSION), kSevens);
        Close();
        ASSERT_TRUE(m_model.WaitForRepliesSent(5000ms));
        m_model.ClearLog();
    }
}
