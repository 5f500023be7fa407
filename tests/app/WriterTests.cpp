// "Запись" through the main window's message map, against the device model on a pseudo-terminal:
// what goes on the line from which file, the four endings with their messages and the state of the
// windows while each message shows, the drain, and the poll kept off the line.
#include "MainWindowFixture.h"
#include "PacedStrayCases.h"

#include <QElapsedTimer>

#include "ScratchDir.h"

#include "app/ProgressDlg.h"
#include "platform/crt/Rand.h"
#include "platform/qt/CloseSignals.h"

#include <QLabel>
#include <QTimer>
#include <QProgressBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using qk6120::Bytes;
using qk6120::Direction;

namespace {

constexpr std::size_t kHeader = 256;
constexpr std::size_t kBlock = 128;
constexpr std::size_t kBlocks = 240;
constexpr std::size_t kSent = kBlock * kBlocks;  // 30720
constexpr std::size_t kRead = 32768;             // what the writer reads after the header
constexpr const char* kNoAnswer = "Прибор не отвечает. Проверьте все соединения.";
constexpr const char* kSuccess = "Запись успешно завершена";
constexpr const char* kFilter = "Код V6120(6120*.cod)|6120*.cod|All files (*.*)|*.*|";

std::uint8_t Sum(const std::uint8_t* block)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        sum += block[i];
    return static_cast<std::uint8_t>(sum);
}

// Random file content; no block of the data part sums to "B" unless asked for.
Bytes MakeCod(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    for (std::size_t start = kHeader; start + kBlock <= size; start += kBlock)
        if (Sum(&bytes[start]) == 'B')
            ++bytes[start];
    return bytes;
}

// Makes block k of a file's data part sum to `sum` by changing its last byte.
void SetBlockSum(Bytes& cod, std::size_t k, std::uint8_t sum)
{
    std::uint8_t* block = &cod[kHeader + k * kBlock];
    block[kBlock - 1] = static_cast<std::uint8_t>(block[kBlock - 1] + (sum - Sum(block)));
}

// Every byte of a write as it crosses the line: "W", the header, each block and its sum.
Bytes LineOf(const Bytes& header, const Bytes& data, std::size_t blocks = kBlocks)
{
    Bytes line;
    line.reserve(1 + header.size() + blocks * (kBlock + 1));
    line.push_back('W');
    line.insert(line.end(), header.begin(), header.end());
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::uint8_t* block = &data[k * kBlock];
        line.insert(line.end(), block, block + kBlock);
        line.push_back(Sum(block));
    }
    return line;
}

// The runtime's generator, followed from its start: finds where crt::rand() stands by drawing a
// few values, so a test knows the filler the next write will draw.
class RandMirror {
public:
    RandMirror()
    {
        int drawn[4];
        for (int& v : drawn)
            v = crt::rand();
        std::uint32_t state = 1;
        int window[4] = {};
        for (long n = 0; n < (1L << 26); ++n) {
            std::rotate(window, window + 1, window + 4);
            window[3] = Next(state);
            if (n >= 3 && std::equal(window, window + 4, drawn)) {
                m_state = state;
                m_found = true;
                return;
            }
        }
    }
    bool Found() const { return m_found; }
    // The low bytes of the next n values of the sequence.
    Bytes Next(std::size_t n) const
    {
        std::uint32_t state = m_state;
        Bytes bytes(n);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(Next(state) & 0xFF);
        return bytes;
    }

private:
    static int Next(std::uint32_t& state)
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    std::uint32_t m_state = 1;
    bool m_found = false;
};

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// What the windows looked like while a message was shown.
struct Seen {
    std::string text;
    UINT type = 0;
    bool progressUp = false;
    bool mainEnabled = false;
    QString progressTitle;
    QString percent;
    int barPos = -1;
};

class WriterTest : public MainWindowOnModel {
protected:
    // At a real line's speed: the writer judges each reply by when it can have come.
    void SetUp() override
    {
        MainWindowOnModel::SetUp();
        m_model.SetPacing(true);
    }

    CManagerDlg& OpenWithWatch()
    {
        CManagerDlg& window = Open();
        m_prompts.onMessage = [this](const ShownMessage& m) {
            Seen s;
            s.text = m.text;
            s.type = m.type;
            CProgressDlg* progress = m_dlg->m_pProgress;
            s.progressUp = progress && progress->m_hWnd && progress->IsWindowVisible();
            s.mainEnabled = m_dlg->IsWindowEnabled() != FALSE;
            if (s.progressUp) {
                s.progressTitle = progress->m_hWnd->widget->windowTitle();
                s.percent = static_cast<QLabel*>(progress->GetDlgItem(IDC_PERCENT)->m_hWnd->widget.data())->text();
                s.barPos =
                    static_cast<QProgressBar*>(progress->GetDlgItem(IDC_PROGRESS)->m_hWnd->widget.data())->value();
            }
            seen.push_back(s);
            if (duringMessage)
                duringMessage();
        };
        return window;
    }

    std::string File(const Bytes& bytes, const char* name = "6120test.cod")
    {
        const std::string path = scratch / name;
        WriteWholeFile(path, Text(bytes));
        return path;
    }

    void ClickWrite(const std::string& path)
    {
        m_prompts.filesToChoose.push_back(path);
        m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WRITE, BN_CLICKED), 0);
    }

    // The state after the handler returned: no progress window, the main window usable.
    void ExpectWindowsBack()
    {
        EXPECT_EQ(m_dlg->m_pProgress ? m_dlg->m_pProgress->m_hWnd : nullptr, nullptr);
        EXPECT_TRUE(m_dlg->IsWindowEnabled());
        EXPECT_FALSE(m_dlg->m_bLineBusy);
    }

    ScratchDir scratch;
    std::vector<Seen> seen;
    std::function<void()> duringMessage;
};

struct ImageCase {
    const char* name;
    std::size_t fileSize;
};

void PrintTo(const ImageCase& c, std::ostream* os)
{
    *os << c.name;
}

const ImageCase kImageCases[] = {
    {"Exact", kHeader + kSent},         {"OneDataByte", kHeader + 1},
    {"Longer", kHeader + kRead + 1000}, {"ReadButNotSent", kHeader + kSent + 1000},
    {"Partial", kHeader + 5000},
};

class ImageTest : public WriterTest, public testing::WithParamInterface<ImageCase> {};

}  // namespace

// The header is the file's first 256 bytes; the blocks carry the file's next 30720 bytes, and
// where the file ends, the runtime's sequence drawn at the click.
TEST_P(ImageTest, SendsTheFileAndFillerAsTheLineCarriesThem)
{
    const ImageCase& c = GetParam();
    OpenWithWatch();
    const Bytes cod = MakeCod(c.fileSize, 7);
    const std::string path = File(cod);
    const RandMirror rand;
    ASSERT_TRUE(rand.Found());
    const Bytes filler = rand.Next(kRead);

    ClickWrite(path);

    Bytes header(kHeader, 0x00);
    std::copy_n(cod.begin(), std::min(cod.size(), kHeader), header.begin());
    Bytes data = filler;
    if (cod.size() > kHeader)
        std::copy_n(cod.begin() + kHeader, std::min(cod.size() - kHeader, kRead), data.begin());
    data.resize(kSent);

    ASSERT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    const auto write = m_model.LastWrite();
    ASSERT_TRUE(write);
    EXPECT_EQ(write->end, qk6120::WriteEnd::Complete);
    EXPECT_TRUE(write->header == header) << "header";
    EXPECT_TRUE(write->data == data) << "blocks";
    // The whole line, byte for byte: nothing else went out, and every sum is right.
    const Bytes received = m_model.Received();
    EXPECT_EQ(received.size(), 1u + 256u + 240u * 129u);
    EXPECT_TRUE(received == LineOf(header, data));
    ExpectWindowsBack();
}

INSTANTIATE_TEST_SUITE_P(device, ImageTest, testing::ValuesIn(kImageCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

namespace {

class NotAnImageTest : public WriterTest, public testing::WithParamInterface<ImageCase> {};

}  // namespace

// Mended: a file without a key and at least one byte of data cannot be an image; it used to go out
// as zeros and filler and be reported as written. Now nothing reaches the line, not even "W", and
// no filler is drawn.
TEST_P(NotAnImageTest, IsRefusedAndNothingGoesOnTheLine)
{
    OpenWithWatch();
    const std::string path = File(MakeCod(GetParam().fileSize, 7));
    const RandMirror rand;
    ASSERT_TRUE(rand.Found());
    const std::uint8_t next = rand.Next(1)[0];

    ClickWrite(path);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Файл не является образом прошивки");
    EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_OK));
    EXPECT_FALSE(seen[0].progressUp);
    EXPECT_TRUE(seen[0].mainEnabled);
    ExpectWindowsBack();
    EXPECT_EQ(crt::rand() & 0xFF, next) << "filler was drawn";
    // Whatever a write would have sent would be there by now; the model saw nothing at all.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(m_model.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(device, NotAnImageTest,
                         testing::Values(ImageCase{"HeaderOnly", kHeader}, ImageCase{"ShorterThanHeader", 100},
                                         ImageCase{"OneByte", 1}, ImageCase{"Empty", 0}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(WriterTest, SuccessShowsOverTheProgressWindowThenRefreshesTheControls)
{
    CManagerDlg& window = OpenWithWatch();
    // Set while the message shows: only a refresh after it puts it on the screen.
    duringMessage = [&] { window.m_strVersion = "after"; };

    ClickWrite(File(MakeCod(kHeader + kSent, 3)));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, kSuccess);
    EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_TRUE(seen[0].progressUp);
    EXPECT_FALSE(seen[0].mainEnabled);
    EXPECT_EQ(seen[0].progressTitle, "Запись...");
    EXPECT_EQ(seen[0].percent, "100%");
    EXPECT_EQ(seen[0].barPos, 239);
    ExpectWindowsBack();
    EXPECT_EQ(static_cast<QLabel*>(Widget(IDC_VERSION))->text(), "after");
}

// Before each block the pump runs, then the bar moves: a call that reposts itself runs once per
// block and sees the position the block before it left.
TEST_F(WriterTest, EachBlockMovesTheBarAndThePercentage)
{
    CManagerDlg& window = OpenWithWatch();
    std::vector<std::pair<int, QString>> shown;
    QObject context;  // pending calls die with the test
    std::function<void()> watch = [&] {
        CProgressDlg* progress = window.m_pProgress;
        if (progress->m_hWnd)
            shown.emplace_back(
                static_cast<QProgressBar*>(progress->GetDlgItem(IDC_PROGRESS)->m_hWnd->widget.data())->value(),
                static_cast<QLabel*>(progress->GetDlgItem(IDC_PERCENT)->m_hWnd->widget.data())->text());
        QTimer::singleShot(0, &context, watch);
    };
    QTimer::singleShot(0, &context, watch);

    ClickWrite(File(MakeCod(kHeader + kSent, 16)));

    ASSERT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    ASSERT_EQ(shown.size(), kBlocks);
    EXPECT_EQ(shown[0], std::make_pair(0, QString(" 0 %")));
    for (int i = 1; i < static_cast<int>(kBlocks); ++i)
        EXPECT_EQ(shown[static_cast<std::size_t>(i)], std::make_pair(i - 1, QString::number((i - 1) * 100 / 239) + "%"))
            << "before block " << i;
}

namespace {

struct NoAnswerCase {
    const char* name;
    qk6120::Faults faults;
};

void PrintTo(const NoAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

qk6120::Faults WriteFaults(bool silent, Bytes garbage)
{
    qk6120::Faults f;
    f.commands = "W";
    f.silent = silent;
    f.garbage = !garbage.empty();
    f.garbageBytes = std::move(garbage);
    return f;
}

const NoAnswerCase kNoAnswerCases[] = {
    {"Silent", WriteFaults(true, {})},
    {"OtherByte", WriteFaults(false, {'X'})},
    {"LowerCase", WriteFaults(false, {'w'})},
};

class NoAnswerTest : public WriterTest, public testing::WithParamInterface<NoAnswerCase> {};

}  // namespace

TEST_P(NoAnswerTest, OnlyTheCommandGoesOutAndTheMessageShowsOverTheProgressWindow)
{
    OpenWithWatch();
    m_model.SetFaults(GetParam().faults);

    ClickWrite(File(MakeCod(kHeader + kSent, 4)));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, kNoAnswer);
    EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(seen[0].progressUp);
    EXPECT_FALSE(seen[0].mainEnabled);
    ExpectWindowsBack();
    ASSERT_TRUE(m_model.WaitForRepliesSent(2000ms));
    EXPECT_EQ(Text(m_model.Received()), "W");
}

INSTANTIATE_TEST_SUITE_P(device, NoAnswerTest, testing::ValuesIn(kNoAnswerCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(WriterTest, WithoutAnOpenPortTheDeviceDoesNotAnswer)
{
    CManagerDlg& window = OpenWithWatch();
    CloseHandle(window.m_hComm);
    window.m_hComm = INVALID_HANDLE_VALUE;

    ClickWrite(File(MakeCod(kHeader + kSent, 4)));

    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kNoAnswer});
    ExpectWindowsBack();
    EXPECT_TRUE(m_model.Received().empty());
}

namespace {

class RejectTest : public WriterTest, public testing::WithParamInterface<int> {};

}  // namespace

// The progress window is gone and the main window usable before the message; nothing follows the
// rejected block.
TEST_P(RejectTest, StopsAtTheRejectedBlock)
{
    const int k = GetParam();
    OpenWithWatch();
    qk6120::Faults faults;
    faults.rejectBlock = k;
    m_model.SetFaults(faults);
    const Bytes cod = MakeCod(kHeader + kSent, 5);

    ClickWrite(File(cod));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Запись провалена на " + std::to_string(k) + " блоке");
    EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_OK));
    EXPECT_FALSE(seen[0].progressUp);
    EXPECT_TRUE(seen[0].mainEnabled);
    ExpectWindowsBack();
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    EXPECT_EQ(m_model.LastWrite()->end, qk6120::WriteEnd::Rejected);
    const Bytes header(cod.begin(), cod.begin() + kHeader);
    const Bytes data(cod.begin() + kHeader, cod.end());
    EXPECT_TRUE(m_model.Received() == LineOf(header, data, static_cast<std::size_t>(k) + 1));
}

INSTANTIATE_TEST_SUITE_P(device, RejectTest, testing::Values(0, 1, 119, 239));

TEST_F(WriterTest, BForABlockThatSumsToBIsAnAcceptance)
{
    OpenWithWatch();
    Bytes cod = MakeCod(kHeader + kSent, 6);
    SetBlockSum(cod, 0, 'B');
    SetBlockSum(cod, 3, 'B');
    // The model answers "B" to block 3 whatever its sum, and its own sum byte "B" to block 0.
    qk6120::Faults faults;
    faults.rejectBlock = 3;
    m_model.SetFaults(faults);

    ClickWrite(File(cod));

    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    const auto write = m_model.LastWrite();
    EXPECT_EQ(write->end, qk6120::WriteEnd::Complete);
    EXPECT_EQ(write->BlockCount(), kBlocks);
    ASSERT_GT(write->replies.size(), 3u);
    EXPECT_EQ(write->replies[3], 'B');
    EXPECT_EQ(write->sums[3], 'B');
}

TEST_F(WriterTest, BForEveryBlockThatSumsToBWhenTheDeviceEchoesSums)
{
    OpenWithWatch();
    Bytes cod = MakeCod(kHeader + kSent, 8);
    for (std::size_t k = 0; k < kBlocks; k += 2)
        SetBlockSum(cod, k, 'B');
    m_model.SetAcceptEchoesSum(true);

    ClickWrite(File(cod));

    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    EXPECT_EQ(m_model.LastWrite()->BlockCount(), kBlocks);
}

// Mended: a device that falls silent after the echo is never reported as written; the block
// whose reply does not come within a second fails.
TEST_F(WriterTest, SilenceAfterTheEchoFailsAtBlockZero)
{
    OpenWithWatch();
    qk6120::Faults faults;
    faults.silentAfterEcho = true;
    m_model.SetFaults(faults);
    const Bytes cod = MakeCod(kHeader + kSent, 9);

    QElapsedTimer clock;
    clock.start();
    ClickWrite(File(cod));
    const qint64 elapsed = clock.elapsed();

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Запись провалена на 0 блоке");
    EXPECT_FALSE(seen[0].progressUp);
    EXPECT_TRUE(seen[0].mainEnabled);
    ExpectWindowsBack();
    const Bytes header(cod.begin(), cod.begin() + kHeader);
    const Bytes data(cod.begin() + kHeader, cod.end());
    ASSERT_TRUE(m_model.WaitForBytesReceived(1 + kHeader + kBlock + 1, 2000ms));
    EXPECT_TRUE(m_model.Received() == LineOf(header, data, 1));
    // The reply is awaited for a second in all, and not much longer.
    EXPECT_GE(elapsed, 1000);
    EXPECT_LT(elapsed, 1000 + 102 + 3000);
}

// Bytes a late reply left in the port are thrown away before "W" goes out, so the echo is read
// as the echo.
TEST_F(WriterTest, StaleInputIsDrainedBeforeTheCommand)
{
    CManagerDlg& window = OpenWithWatch();
    Bytes stale(40);
    for (std::size_t i = 0; i < stale.size(); ++i)
        stale[i] = static_cast<std::uint8_t>('a' + i % 26);
    qk6120::Faults late;
    late.commands = "E";
    late.garbage = true;
    late.garbageBytes = stale;
    late.late = 300ms;
    m_model.SetFaults(late);
    // The echo test gives up after 102 ms; its late answer arrives afterwards and waits.
    window.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST, BN_CLICKED), 0);
    ASSERT_TRUE(m_prompts.messages.empty());
    ASSERT_TRUE(m_model.WaitForRepliesSent(3000ms));
    m_model.ClearFaults();
    ASSERT_EQ(m_model.Sent(), stale);

    ClickWrite(File(MakeCod(kHeader + kSent, 10)));

    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    const auto log = m_model.Log();
    const auto w = std::find_if(log.begin(), log.end(), [](const qk6120::LogEntry& e) {
        return e.direction == Direction::Received && e.byte == 'W';
    });
    ASSERT_NE(w, log.end());
    std::size_t staleBefore = 0;
    for (auto e = log.begin(); e != w; ++e)
        staleBefore += e->direction == Direction::Sent ? 1 : 0;
    EXPECT_EQ(staleBefore, stale.size()) << "all stale bytes were on the line before the command";
}

namespace {

struct OpenErrorCase {
    const char* name;
    std::string path;
};

void PrintTo(const OpenErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenErrorTest : public WriterTest, public testing::WithParamInterface<OpenErrorCase> {};

}  // namespace

TEST_P(OpenErrorTest, FileOpenErrorAndNothingSent)
{
    OpenWithWatch();

    ClickWrite(GetParam().path);

    ASSERT_EQ(m_prompts.filters.size(), 1u);
    EXPECT_EQ(m_prompts.filters[0], kFilter);
    EXPECT_EQ(m_prompts.dialogFlags[0], static_cast<DWORD>(OFN_HIDEREADONLY));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "File open error");
    EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_OK));
    EXPECT_FALSE(seen[0].progressUp);
    EXPECT_TRUE(seen[0].mainEnabled);
    ExpectWindowsBack();
    EXPECT_TRUE(m_model.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(device, OpenErrorTest,
                         testing::Values(OpenErrorCase{"Cancelled", ""},
                                         OpenErrorCase{"Missing", "/nonexistent-kovra/6120.cod"},
                                         OpenErrorCase{"Folder", "/tmp"}, OpenErrorCase{"Device", "/dev/zero"}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Mended: a named pipe is refused like a file that cannot be opened, at once; opening it used to
// wait, window and all, for something to write into it.
TEST_F(WriterTest, NamedPipeIsRefusedWithoutWaiting)
{
    OpenWithWatch();
    const std::string pipe = scratch / "6120.cod";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread guard([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(50ms);
        if (done)
            return;
        released = true;
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });
    ClickWrite(pipe);
    done = true;
    guard.join();

    EXPECT_FALSE(released) << "the open waited for a writer";
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"File open error"});
    ExpectWindowsBack();
    EXPECT_TRUE(m_model.Received().empty());
}

// The line closing in the middle of a write: the block whose reply cannot come fails.
TEST_F(WriterTest, LineClosingMidWriteFailsAtTheBlockAfterTheLastAnswer)
{
    OpenWithWatch();
    qk6120::Faults faults;
    faults.hangUpAfterBlocks = 5;
    m_model.SetFaults(faults);

    ClickWrite(File(MakeCod(kHeader + kSent, 14)));

    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Запись провалена на 5 блоке"});
    ExpectWindowsBack();
    EXPECT_TRUE(m_model.IsHungUp());
}

// The main window is disabled while the write runs: its close box does nothing then, as a
// disabled window takes no input.
TEST_F(WriterTest, MainWindowCannotBeClosedWhileTheWriteRuns)
{
    m_dlg = std::make_unique<CManagerDlg>();
    theApp.m_pMainWnd = m_dlg.get();
    const std::string path = File(MakeCod(kHeader + kSent, 15));
    QObject context;  // pending calls die with the test
    bool closeTried = false;
    bool enabledAtClose = true;
    bool runningAfterWrite = false;
    QTimer::singleShot(0, &context, [&] {
        // Runs inside the first block's SetBarPos.
        QTimer::singleShot(0, &context, [&] {
            closeTried = true;
            enabledAtClose = m_dlg->IsWindowEnabled() != FALSE;
            Window()->close();
        });
        ClickWrite(path);
        QTimer::singleShot(200, &context, [&] {
            runningAfterWrite = true;
            m_dlg->EndDialog(IDOK);
        });
    });

    const int result = static_cast<int>(m_dlg->DoModal());

    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    EXPECT_TRUE(closeTried);
    EXPECT_FALSE(enabledAtClose);
    EXPECT_TRUE(runningAfterWrite) << "the close box ended the main window";
    EXPECT_EQ(result, IDOK);
}

// A SIGTERM in the middle of a write: there is no command that aborts a write on the device, so
// the write runs to its end, its message box is closed as by its close box, and only then does the
// main window close, through OnDestroy.
TEST_F(WriterTest, TerminationDuringTheWriteWaitsForItThenCloses)
{
    const AfxCloseOnSignals closeOnSignals;
    m_dlg = std::make_unique<CManagerDlg>();
    theApp.m_pMainWnd = m_dlg.get();
    const std::string path = File(MakeCod(kHeader + kSent, 17));
    QObject context;  // pending calls die with the test
    QTimer::singleShot(0, &context, [&] {
        // Runs inside the first block's SetBarPos.
        QTimer::singleShot(0, &context, [&] { raise(SIGTERM); });
        ClickWrite(path);
    });

    const int result = static_cast<int>(m_dlg->DoModal());

    EXPECT_EQ(result, IDCANCEL) << "ended as by the close box";
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    EXPECT_EQ(m_model.LastWrite()->end, qk6120::WriteEnd::Complete);
    EXPECT_EQ(theApp.GetProfileInt("DATA", "kovra_port", -5), 1u) << "OnDestroy stored the choice";
}

namespace {

// A progress window whose creation fails: its window goes again while it is being made.
class UncreatableProgressDlg : public CProgressDlg {
public:
    int attempts = 0;

protected:
    BOOL OnInitDialog() override
    {
        ++attempts;
        CWnd::DestroyWindow();
        return FALSE;
    }
};

}  // namespace

// Mended: without its progress window the write still goes on, and nothing touches a window that
// is not there.
TEST_F(WriterTest, WritesWithoutAProgressWindowWhenItCannotBeMade)
{
    CManagerDlg& window = OpenWithWatch();
    auto* uncreatable = new UncreatableProgressDlg;
    delete window.m_pProgress;
    window.m_pProgress = uncreatable;
    const Bytes cod = MakeCod(kHeader + kSent, 11);

    ClickWrite(File(cod));

    EXPECT_EQ(uncreatable->attempts, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, kSuccess);
    EXPECT_FALSE(seen[0].progressUp);
    EXPECT_TRUE(seen[0].mainEnabled) << "the failed window gave the main window back";
    ExpectWindowsBack();
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    EXPECT_TRUE(m_model.LastWrite()->Image() == cod);
}

TEST_F(WriterTest, WritesWithoutAProgressObject)
{
    CManagerDlg& window = OpenWithWatch();
    delete window.m_pProgress;
    window.m_pProgress = nullptr;
    const Bytes cod = MakeCod(kHeader + kSent, 12);

    ClickWrite(File(cod));

    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    ASSERT_TRUE(m_model.WaitForWritesEnded(1, 2000ms));
    EXPECT_TRUE(m_model.LastWrite()->Image() == cod);
}

namespace {

// Counts the poll timer's ticks and the clock's changes of the main window's title.
class TickCounter : public QObject {
public:
    explicit TickCounter(AfxWindow* window) : m_window(window) { window->widget->installEventFilter(this); }
    ~TickCounter() override
    {
        if (m_window->widget)
            m_window->widget->removeEventFilter(this);
    }
    int ticks = 0;
    int titles = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && m_window->timers.count(static_cast<QTimerEvent*>(event)->timerId()))
            ++ticks;
        if (event->type() == QEvent::WindowTitleChange)
            ++titles;
        return false;
    }

private:
    AfxWindow* m_window;
};

std::uint64_t StatusCommands(const qk6120::Counters& c)
{
    return c.Count('t') + c.Count('l') + c.Count('b') + c.Count('V');
}

}  // namespace

// At the device's own pace a write takes over half a minute; the poll timer keeps ticking through
// it, but no tick reaches the line until the last block is answered.
TEST_F(WriterTest, PacedWriteKeepsThePollOffTheLineAndThePollResumes)
{
    m_model.SetPacing(true);
    m_dlg = std::make_unique<CManagerDlg>();
    theApp.m_pMainWnd = m_dlg.get();
    ASSERT_TRUE(m_dlg->Create(IDD_MANAGER_DIALOG));  // the poll timer runs, as in the program
    m_prompts.onMessage = [this](const ShownMessage& m) {
        Seen s;
        s.text = m.text;
        s.progressUp = m_dlg->m_pProgress->m_hWnd != nullptr;
        seen.push_back(s);
        if (duringMessage)
            duringMessage();
    };
    QElapsedTimer waited;
    waited.start();
    while (StatusCommands(m_model.GetCounters()) < 4 && waited.elapsed() < 5000)
        Pump(50);
    ASSERT_GE(StatusCommands(m_model.GetCounters()), 4u) << "the poll runs before the write";
    const Bytes cod = MakeCod(kHeader + kSent, 13);
    const std::size_t logBefore = m_model.Log().size();

    std::uint64_t statusAtMessage = 0;
    duringMessage = [&] { statusAtMessage = StatusCommands(m_model.GetCounters()); };
    int ticks = 0;
    int titles = 0;
    {
        TickCounter counter(m_dlg->m_hWnd);
        ClickWrite(File(cod));
        ticks = counter.ticks;
        titles = counter.titles;
    }

    ASSERT_EQ(m_prompts.Texts(), std::vector<std::string>{kSuccess});
    EXPECT_GE(ticks, 10) << "ticks are dispatched between blocks";
    EXPECT_GE(titles, 1) << "the clock went on";

    // From "W" to the reply to block 239 the device received the write and nothing else.
    const auto log = m_model.Log();
    ASSERT_GT(log.size(), logBefore);
    auto w =
        std::find_if(log.begin() + static_cast<std::ptrdiff_t>(logBefore), log.end(),
                     [](const qk6120::LogEntry& e) { return e.direction == Direction::Received && e.byte == 'W'; });
    ASSERT_NE(w, log.end());
    Bytes received;
    std::size_t replies = 0;
    for (auto e = w; e != log.end() && replies < 1 + kBlocks; ++e) {
        if (e->direction == Direction::Sent)
            ++replies;
        else
            received.push_back(e->byte);
    }
    EXPECT_EQ(replies, 1 + kBlocks);
    const Bytes header(cod.begin(), cod.begin() + kHeader);
    const Bytes data(cod.begin() + kHeader, cod.end());
    EXPECT_TRUE(received == LineOf(header, data)) << "received " << received.size() << " bytes";

    // Once the handler is done the poll takes the line again.
    waited.restart();
    while (StatusCommands(m_model.GetCounters()) < statusAtMessage + 2 && waited.elapsed() < 5000)
        Pump(50);
    EXPECT_GE(StatusCommands(m_model.GetCounters()), statusAtMessage + 2);
    ExpectWindowsBack();
}

// Mended: a flag reply that comes late and reads as "W" (0x57) once made the writer read every
// block's reply one step late and report success over a rejected block. The poll asks for the
// flags just before the click; the delay is swept from 100 to 252 ms, so the late byte lands in
// the drain, before "W", ahead of the echo or behind it. Drained, it changes nothing and block 3
// is rejected; in the write, it leaves a reply unmatched and the write fails at block 0. Never a
// success, never another block.
TEST_F(WriterTest, LateStatusReplyNeverPassesForAReply)
{
    OpenWithWatch();
    m_model.SetFlags(0x57);
    // A write that ends unmatched leaves the device waiting for the rest of its block; it drops
    // the write once the line has been quiet this long.
    m_model.SetWriteIdleTimeout(200ms);
    const std::string path = File(MakeCod(kHeader + kSent, 21));
    const std::vector<std::string> failedAt0{"Запись провалена на 0 блоке"};
    const std::vector<std::string> rejectedAt3{"Запись провалена на 3 блоке"};
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        qk6120::Faults faults;
        faults.commands = "l";
        faults.late = std::chrono::milliseconds(100 + 8 * run);
        faults.rejectBlock = 3;
        m_model.SetFaults(faults);
        m_prompts.messages.clear();
        PollTickCounter() = 1;
        Tick();  // "l": its reply is not there within the read's 102 ms

        ClickWrite(path);

        const std::vector<std::string> texts = m_prompts.Texts();
        // A machine too loaded to let the echo through in its read time-out ends in "no answer":
        // a failure too, which is all this asks.
        const std::vector<std::string> noAnswer{kNoAnswer};
        EXPECT_TRUE(texts == rejectedAt3 || texts == failedAt0 || texts == noAnswer) << (texts.empty() ? "" : texts[0]);
        ExpectWindowsBack();
        ASSERT_TRUE(m_model.WaitForRepliesSent(3000ms));
        ASSERT_TRUE(m_model.WaitForWritesEnded(static_cast<std::uint64_t>(run) + 1, 3000ms));
    }
}

// A line that never falls silent holds the drain for its whole 2 s bound; the window's messages
// are dispatched meanwhile (the poll's ticks come), and no tick reaches the line.
TEST_F(WriterTest, DrainOfALineThatNeverFallsSilentKeepsTheWindowServed)
{
    m_model.SetVersion(std::string_view(std::string(255, 'v')));
    qk6120::Faults trickle;
    trickle.commands = "V";
    trickle.trickle = 30ms;  // 257 bytes, 7.7 s: within every one-byte read's 102 ms
    m_model.SetFaults(trickle);
    CManagerDlg& window = OpenWithWatch();
    PollTickCounter() = 3;
    Tick();
    window.SetTimer(1, 300, nullptr);
    const std::uint64_t statusBefore = StatusCommands(m_model.GetCounters());
    int ticks = 0;
    QElapsedTimer clock;
    clock.start();
    {
        TickCounter counter(m_dlg->m_hWnd);
        ClickWrite(File(MakeCod(kHeader + kSent, 18)));
        ticks = counter.ticks;
    }
    const qint64 elapsed = clock.elapsed();

    EXPECT_GE(elapsed, 2000) << "the drain kept its bound";
    EXPECT_GE(ticks, 3) << "ticks were dispatched during the drain";
    EXPECT_EQ(StatusCommands(m_model.GetCounters()), statusBefore) << "no tick reached the line";
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{kNoAnswer}) << "the device is still busy with its reply";
    ExpectWindowsBack();
}

namespace {

class PacedStrayTest : public WriterTest, public testing::WithParamInterface<PacedStrayCase> {};

}  // namespace

// On a line at the real speed, one unasked byte anywhere in the write never lets it end in
// success: the message names the block where the stray byte or the rejection was seen, and the
// model's log shows the byte went out where the case put it.
TEST_P(PacedStrayTest, NeverASuccessWhereAStrayByteOrARejectionHappened)
{
    const PacedStrayCase& c = GetParam();
    OpenWithWatch();
    m_model.SetFaults(c.faults);

    ClickWrite(File(MakeCod(kHeader + kSent, 5)));

    ASSERT_EQ(seen.size(), 1u);
    if (c.failedBlock < 0) {
        EXPECT_EQ(seen[0].text, "Запись успешно завершена");
    } else {
        EXPECT_EQ(seen[0].text, "Запись провалена на " + std::to_string(c.failedBlock) + " блоке");
        EXPECT_FALSE(seen[0].progressUp);
    }
    ExpectWindowsBack();
    m_model.WaitForRepliesSent(2000ms);
    const Bytes sent = m_model.Sent();
    ASSERT_GE(sent.size(), c.sentPrefix.size());
    EXPECT_TRUE(std::equal(c.sentPrefix.begin(), c.sentPrefix.end(), sent.begin()));
    const std::vector<qk6120::Note> notes = m_model.Notes();
    EXPECT_EQ(std::any_of(notes.begin(), notes.end(),
                          [](const qk6120::Note& n) { return n.text.find("unasked byte") != std::string::npos; }),
              c.straySent);
}

INSTANTIATE_TEST_SUITE_P(paced, PacedStrayTest, testing::ValuesIn(PacedStrayCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });
