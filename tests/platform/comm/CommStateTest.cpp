// Line settings on a real pseudo-terminal: applied, read back, and the port's own bits kept.
#include "CommTestSupport.h"
#include "Pty.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr tcflag_t kParityBits = PARENB | PARODD | CMSPAR;

class CommState : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsOpen());
        // Our own descriptor on the slave, opened before the layer takes the port, to look at
        // (and prepare) the termios the layer works on.
        m_own = open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_own, 0);
    }
    void TearDown() override
    {
        if (m_port != INVALID_HANDLE_VALUE)
            CloseHandle(m_port);
        if (m_own >= 0)
            close(m_own);
    }
    termios Line() const
    {
        termios tio{};
        EXPECT_EQ(tcgetattr(m_own, &tio), 0);
        return tio;
    }
    void OpenPort()
    {
        m_port = OpenAsProgram(m_pty.SlavePath());
        ASSERT_NE(m_port, INVALID_HANDLE_VALUE);
    }

    Pty m_pty;
    int m_own = -1;
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

TEST_F(CommState, ConfiguresTheProgramsLine)
{
    termios start = Line();
    cfsetospeed(&start, B38400);
    cfsetispeed(&start, B38400);
    start.c_cflag &= ~CSTOPB;
    start.c_iflag |= INPCK | ICRNL;
    start.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(m_own, TCSANOW, &start), 0);
    OpenPort();

    EXPECT_TRUE(ConfigureAsProgram(m_port));

    const termios line = Line();
    EXPECT_EQ(cfgetospeed(&line), B9600);
    EXPECT_EQ(cfgetispeed(&line), B9600);
    EXPECT_EQ(line.c_cflag & CSIZE, CS8);
    EXPECT_NE(line.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(line.c_cflag & (CREAD | CLOCAL), CREAD | CLOCAL);
    EXPECT_EQ(line.c_iflag & (INPCK | ICRNL), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(line.c_cc[VMIN], 1);

    DCB dcb;
    ASSERT_TRUE(GetCommState(m_port, &dcb));
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.fParity, 0u);
    EXPECT_EQ(dcb.fBinary, 1u);
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));

    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(m_port, &timeouts));
    const COMMTIMEOUTS applied = ProgramTimeouts();
    EXPECT_EQ(std::memcmp(&timeouts, &applied, sizeof timeouts), 0);
}

// A Linux tty starts as a terminal (canonical, echoing, XON/XOFF on); a port starts binary and
// without software flow control, and keeps its speed and parity until told otherwise.
TEST_F(CommState, FreshPortIsBinaryWithoutSoftwareFlowControl)
{
    termios start = Line();
    cfsetospeed(&start, B38400);
    cfsetispeed(&start, B38400);
    start.c_cflag |= PARODD | CSTOPB;
    start.c_iflag |= IXON | IXOFF | ICRNL;
    start.c_lflag |= ICANON | ECHO | ISIG;
    start.c_oflag |= OPOST;
    ASSERT_EQ(tcsetattr(m_own, TCSANOW, &start), 0);
    OpenPort();

    DCB dcb;
    ASSERT_TRUE(GetCommState(m_port, &dcb));
    EXPECT_EQ(dcb.fOutX, 0u);
    EXPECT_EQ(dcb.fInX, 0u);
    EXPECT_EQ(dcb.BaudRate, 38400u);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    const termios line = Line();
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_cflag & (PARODD | CSTOPB), PARODD | CSTOPB);
    EXPECT_EQ(cfgetospeed(&line), B38400);
}

// A pseudo-terminal forces 8 data bits and drops PARENB, but keeps PARODD and CMSPAR: those
// are the parity bits it can show being kept. Whatever it holds must come through the program's
// Get/Set unchanged, as must the other bits the program leaves alone.
TEST_F(CommState, ProgramsRoundTripKeepsTheParityBits)
{
    termios start = Line();
    start.c_cflag |= PARENB | PARODD | CMSPAR | HUPCL;
    start.c_iflag |= IGNPAR;
    ASSERT_EQ(tcsetattr(m_own, TCSANOW, &start), 0);
    const termios held = Line();
    const tcflag_t heldParity = held.c_cflag & kParityBits;
    ASSERT_NE(heldParity, 0u) << "this pty holds no parity bit, so there is nothing to check";
    OpenPort();

    EXPECT_TRUE(ConfigureAsProgram(m_port));

    const termios after = Line();
    EXPECT_EQ(after.c_cflag & kParityBits, heldParity);
    EXPECT_NE(after.c_cflag & HUPCL, 0u);
    EXPECT_NE(after.c_iflag & IGNPAR, 0u);
    EXPECT_EQ(after.c_cflag & CSTOPB, CSTOPB);
}

struct StateCase {
    const char* what;
    DWORD rate;
    BYTE byteSize;
    BYTE parity;
    BYTE stopBits;
    BOOL took;
    bool applied;  // false: refused before anything reached the tty
};

TEST_F(CommState, SetReadsBackWhatThePtyTook)
{
    const StateCase cases[] = {
        {"9600 8N2", 9600, 8, NOPARITY, TWOSTOPBITS, TRUE, true},
        {"115200 8N1", 115200, 8, NOPARITY, ONESTOPBIT, TRUE, true},
        {"7 data bits: a pty forces 8", 9600, 7, NOPARITY, ONESTOPBIT, FALSE, true},
        {"even parity: a pty drops PARENB", 9600, 8, EVENPARITY, ONESTOPBIT, FALSE, true},
        {"14400 has no termios speed", 14400, 8, NOPARITY, ONESTOPBIT, FALSE, false},
        {"1.5 stop bits with 8 data bits", 9600, 8, NOPARITY, ONE5STOPBITS, FALSE, false},
    };
    OpenPort();
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        termios start = Line();
        cfsetospeed(&start, B2400);
        cfsetispeed(&start, B2400);
        start.c_cflag &= ~CSTOPB;
        ASSERT_EQ(tcsetattr(m_own, TCSANOW, &start), 0);
        const termios before = Line();

        DCB dcb;
        ASSERT_TRUE(GetCommState(m_port, &dcb));
        dcb.BaudRate = c.rate;
        dcb.ByteSize = c.byteSize;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stopBits;
        EXPECT_EQ(SetCommState(m_port, &dcb), c.took);

        const termios after = Line();
        if (c.applied) {
            EXPECT_EQ(cfgetospeed(&after), c.rate == 9600 ? B9600 : B115200);
        } else {
            EXPECT_EQ(std::memcmp(&after, &before, sizeof(termios)), 0);
        }
        DCB now;
        ASSERT_TRUE(GetCommState(m_port, &now));
        EXPECT_EQ(now.ByteSize, 8) << "GetCommState reports the port, not the request";
        EXPECT_EQ(now.Parity, NOPARITY);
    }
}

// Fields a tty has no room for are kept with the handle, so a Get after a Set gives them back.
TEST_F(CommState, GetReportsWhatSetApplied)
{
    OpenPort();
    DCB dcb;
    ASSERT_TRUE(GetCommState(m_port, &dcb));
    dcb.BaudRate = 19200;
    dcb.ByteSize = 8;
    dcb.StopBits = ONESTOPBIT;
    dcb.fOutX = 1;
    dcb.fInX = 1;
    dcb.XonChar = 0x05;
    dcb.XoffChar = 0x06;
    dcb.XonLim = 100;
    dcb.XoffLim = 200;
    dcb.EvtChar = 0x7E;
    dcb.fAbortOnError = 1;
    ASSERT_TRUE(SetCommState(m_port, &dcb));

    DCB back;
    ASSERT_TRUE(GetCommState(m_port, &back));
    EXPECT_EQ(back.BaudRate, 19200u);
    EXPECT_EQ(back.StopBits, ONESTOPBIT);
    EXPECT_EQ(back.fOutX, 1u);
    EXPECT_EQ(back.fInX, 1u);
    EXPECT_EQ(back.XonChar, 0x05);
    EXPECT_EQ(back.XoffChar, 0x06);
    EXPECT_EQ(back.XonLim, 100);
    EXPECT_EQ(back.XoffLim, 200);
    EXPECT_EQ(back.EvtChar, 0x7E);
    EXPECT_EQ(back.fAbortOnError, 1u);
    const termios line = Line();
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), IXON | IXOFF);
    EXPECT_EQ(line.c_cc[VSTART], 0x05);
}

}  // namespace
