// The DCB and termios, without a tty: what each field sets, what is refused, what is kept.
#include "platform/comm/Termios.h"

#include <gtest/gtest.h>

#include <cstring>
#include <termios.h>

namespace {

// These are the three termios parity bits, compared as one group: PARENB turns parity on, and
// PARODD and CMSPAR select odd and mark/space.
constexpr tcflag_t kParityBits = PARENB | PARODD | CMSPAR;

// This is the base every case starts from, the frame the program asks for; cases change one field
// at a time from here.
DCB ProgramDcb()
{
    DCB dcb;
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.StopBits = TWOSTOPBITS;
    return dcb;
}

// Compares every byte, so a change to any flag word, control character or stored speed makes the
// two differ.
bool Same(const termios& a, const termios& b)
{
    return std::memcmp(&a, &b, sizeof(termios)) == 0;
}

// Each rate must give the same termios constant for both output and input, and decoding must
// return the exact number, from 50 up to 4000000.
TEST(CommTermios, MapsRatesBothWays)
{
    const std::pair<DWORD, speed_t> cases[] = {
        {50, B50},       {110, B110},       {1200, B1200},     {9600, B9600},
        {19200, B19200}, {115200, B115200}, {921600, B921600}, {4000000, B4000000},
    };
    for (const auto& [rate, speed] : cases) {
        SCOPED_TRACE(rate);
        termios tio{};
        DCB dcb = ProgramDcb();
        dcb.BaudRate = rate;
        ASSERT_TRUE(comm::EncodeDcb(dcb, tio));
        EXPECT_EQ(cfgetospeed(&tio), speed);
        EXPECT_EQ(cfgetispeed(&tio), speed);
        DCB back;
        comm::DecodeDcb(tio, back);
        EXPECT_EQ(back.BaudRate, rate);
    }
}

struct FrameCase {
    BYTE byteSize;
    BYTE parity;
    BYTE stopBits;
    tcflag_t cflag;  // CSIZE, CSTOPB and parity bits expected
};

// Mark parity sets all three parity bits and space parity sets PARENB|CMSPAR; 5 data bits with
// ONE5STOPBITS encodes to CSTOPB and decodes back as ONE5STOPBITS, so decoding picks the stop-bit
// value from CSIZE as well as CSTOPB.
TEST(CommTermios, EncodesAndDecodesTheFrame)
{
    const FrameCase cases[] = {
        {8, NOPARITY, TWOSTOPBITS, CS8 | CSTOPB},
        {8, NOPARITY, ONESTOPBIT, CS8},
        {7, EVENPARITY, ONESTOPBIT, CS7 | PARENB},
        {8, ODDPARITY, ONESTOPBIT, CS8 | PARENB | PARODD},
        {8, MARKPARITY, TWOSTOPBITS, CS8 | CSTOPB | PARENB | PARODD | CMSPAR},
        {6, SPACEPARITY, ONESTOPBIT, CS6 | PARENB | CMSPAR},
        {5, NOPARITY, ONE5STOPBITS, CS5 | CSTOPB},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.byteSize} << " bits, parity " << int{c.parity} << ", stop "
                                        << int{c.stopBits});
        termios tio{};
        DCB dcb = ProgramDcb();
        dcb.ByteSize = c.byteSize;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stopBits;
        ASSERT_TRUE(comm::EncodeDcb(dcb, tio));
        // The mask drops bits encoding adds beyond the frame, such as CREAD and CLOCAL.
        EXPECT_EQ(tio.c_cflag & (CSIZE | CSTOPB | kParityBits), c.cflag);
        DCB back;
        comm::DecodeDcb(tio, back);
        EXPECT_EQ(back.ByteSize, c.byteSize);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.StopBits, c.stopBits);
    }
}

// The program reads the port's DCB, changes speed, frame and checks, and writes it back; the
// parity the port had, whatever it was, must come through that unchanged.
TEST(CommTermios, GetSetRoundTripKeepsParityBits)
{
    // All eight combinations of the three bits, including PARODD or CMSPAR without PARENB, which
    // no Parity value in the frame table encodes to.
    const tcflag_t cases[] = {
        0, PARODD, PARODD | CMSPAR, CMSPAR, PARENB, PARENB | PARODD, PARENB | CMSPAR, PARENB | PARODD | CMSPAR,
    };
    for (const tcflag_t parity : cases) {
        SCOPED_TRACE(testing::Message() << "parity bits " << std::oct << parity);
        termios tio{};
        cfsetospeed(&tio, B38400);
        cfsetispeed(&tio, B38400);
        // CS7 and INPCK are planted so the test can see encoding replace the size and clear the
        // input check.
        tio.c_cflag |= CS7 | parity;
        tio.c_iflag |= INPCK;
        DCB dcb;
        // Only the fields ConfigureAsProgram sets are overwritten after decoding, so the expected
        // parity bits can only survive if decode and encode together carry them through untouched.
        comm::DecodeDcb(tio, dcb);
        dcb.BaudRate = 9600;
        dcb.ByteSize = 8;
        dcb.StopBits = TWOSTOPBITS;
        dcb.fBinary = 1;
        dcb.fParity = 0;
        dcb.fOutxDsrFlow = 0;
        dcb.fDsrSensitivity = 0;
        ASSERT_TRUE(comm::EncodeDcb(dcb, tio));
        EXPECT_EQ(tio.c_cflag & kParityBits, parity);
        EXPECT_EQ(tio.c_cflag & (CSIZE | CSTOPB), CS8 | CSTOPB);
        EXPECT_EQ(tio.c_iflag & INPCK, 0u);
        EXPECT_EQ(cfgetospeed(&tio), B9600);
    }
}

TEST(CommTermios, FlowControlGoesToItsFlags)
{
    struct FlowCase {
        const char* what;
        bool ctsFlow;
        DWORD rtsControl;
        bool outX;
        bool inX;
        tcflag_t cflag;
        tcflag_t iflag;
    };
    const FlowCase cases[] = {
        {"none", false, RTS_CONTROL_ENABLE, false, false, 0, 0},
        {"CTS output flow", true, RTS_CONTROL_ENABLE, false, false, CRTSCTS, 0},
        {"RTS handshake", false, RTS_CONTROL_HANDSHAKE, false, false, CRTSCTS, 0},
        {"XON/XOFF output", false, RTS_CONTROL_DISABLE, true, false, 0, IXON},
        {"XON/XOFF input", false, RTS_CONTROL_DISABLE, false, true, 0, IXOFF},
        {"all", true, RTS_CONTROL_HANDSHAKE, true, true, CRTSCTS, IXON | IXOFF},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        termios tio{};
        tio.c_cflag = CRTSCTS;  // left by an earlier user: the DCB decides
        tio.c_iflag = IXON | IXOFF;
        DCB dcb = ProgramDcb();
        dcb.fOutxCtsFlow = c.ctsFlow;
        // The mask keeps the value within the two bits the RTS_CONTROL_* values span (0 to 3).
        dcb.fRtsControl = c.rtsControl & 3u;
        dcb.fOutX = c.outX;
        dcb.fInX = c.inX;
        ASSERT_TRUE(comm::EncodeDcb(dcb, tio));
        EXPECT_EQ(tio.c_cflag & CRTSCTS, c.cflag);
        // CRTSCTS is in the input-flag mask so that the hardware-flow bit turning up in c_iflag
        // fails the case.
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | CRTSCTS), c.iflag);
        DCB back;
        comm::DecodeDcb(tio, back);
        // One termios bit stands for both CTS output flow and RTS handshake, so "RTS handshake"
        // with ctsFlow false still decodes with fOutxCtsFlow set.
        EXPECT_EQ(back.fOutxCtsFlow != 0, c.cflag != 0);
        EXPECT_EQ(back.fOutX != 0, c.outX);
        EXPECT_EQ(back.fInX != 0, c.inX);
    }
}

// Every cooked input, output and local flag must go, fParity turns into INPCK, and VMIN 1 with
// VTIME 0 makes a read wait for at least one byte with no inter-byte timer.
TEST(CommTermios, SetsRawModeOverACookedLine)
{
    termios tio{};
    tio.c_iflag = ICRNL | INLCR | IGNCR | ISTRIP | IXANY | BRKINT | IGNPAR;
    tio.c_oflag = OPOST | ONLCR;
    tio.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;
    tio.c_cflag = HUPCL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 5;
    DCB dcb = ProgramDcb();
    dcb.fParity = 1;
    dcb.XonChar = 0x21;
    dcb.XoffChar = 0x22;
    ASSERT_TRUE(comm::EncodeDcb(dcb, tio));
    EXPECT_EQ(tio.c_iflag, IGNPAR | INPCK);  // IGNPAR is not the DCB's to decide
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN), 0u);
    // HUPCL survives because the DCB has nothing to say about it; CREAD and CLOCAL are added.
    EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL | HUPCL), CREAD | CLOCAL | HUPCL);
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    EXPECT_EQ(tio.c_cc[VSTART], 0x21);
    EXPECT_EQ(tio.c_cc[VSTOP], 0x22);
}

// MakeBinary clears the terminal settings, including XON/XOFF, but keeps speed, size, stop bits,
// parity, CRTSCTS, HUPCL and INPCK.
TEST(CommTermios, FreshPortLosesOnlyTheTerminalSettings)
{
    termios tio{};
    cfsetospeed(&tio, B19200);
    cfsetispeed(&tio, B19200);
    tio.c_cflag = CS7 | CSTOPB | PARENB | PARODD | CRTSCTS | HUPCL;
    tio.c_iflag = IXON | IXOFF | ICRNL | INPCK;
    tio.c_lflag = ICANON | ECHO | ISIG;
    tio.c_oflag = OPOST;
    // The copy is taken before the call, so the fields reassigned below are the only differences
    // allowed.
    termios expected = tio;
    comm::MakeBinary(tio);

    expected.c_iflag = INPCK;
    expected.c_lflag = 0;
    expected.c_oflag = 0;
    expected.c_cflag |= CREAD | CLOCAL;
    expected.c_cc[VMIN] = 1;
    expected.c_cc[VTIME] = 0;
    EXPECT_TRUE(Same(tio, expected));
}

TEST(CommTermios, RefusesWhatATtyCannotDoAndLeavesTheLine)
{
    struct RefusedCase {
        const char* what;
        void (*change)(DCB&);
    };
    // Rates must match a termios speed exactly (9601 is not rounded), and a stop-bit value is
    // refused when it does not suit the size: 1.5 needs 5 data bits, and 2 with 5 is refused.
    const RefusedCase cases[] = {
        {"rate 0", [](DCB& d) { d.BaudRate = 0; }},
        {"rate 14400 has no termios speed", [](DCB& d) { d.BaudRate = 14400; }},
        {"rate 56000", [](DCB& d) { d.BaudRate = 56000; }},
        {"rate 9601", [](DCB& d) { d.BaudRate = 9601; }},
        {"4 data bits", [](DCB& d) { d.ByteSize = 4; }},
        {"9 data bits", [](DCB& d) { d.ByteSize = 9; }},
        {"parity 5", [](DCB& d) { d.Parity = 5; }},
        {"stop bits 3", [](DCB& d) { d.StopBits = 3; }},
        {"1.5 stop bits with 8 data bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }},
        {"2 stop bits with 5 data bits", [](DCB& d) { d.ByteSize = 5; }},
        {"not binary", [](DCB& d) { d.fBinary = 0; }},
        {"DSR output flow", [](DCB& d) { d.fOutxDsrFlow = 1; }},
        {"DSR sensitivity", [](DCB& d) { d.fDsrSensitivity = 1; }},
        {"DTR handshake", [](DCB& d) { d.fDtrControl = 2; }},
        {"RTS toggle", [](DCB& d) { d.fRtsControl = 3; }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        termios tio{};
        cfsetospeed(&tio, B38400);
        tio.c_cflag |= CS7 | PARENB;
        tio.c_lflag = ICANON | ECHO;
        const termios before = tio;
        DCB dcb = ProgramDcb();
        // The first encode proves the base passes, so a refusal below comes from the single
        // change; tio is then restored, because the successful encode rewrote it.
        ASSERT_TRUE(comm::EncodeDcb(dcb, tio)) << "the unchanged DCB must be fine";
        tio = before;
        c.change(dcb);
        EXPECT_FALSE(comm::EncodeDcb(dcb, tio));
        EXPECT_TRUE(Same(tio, before));
    }
}

// LineTook compares only what the DCB decides, so HUPCL flipping still counts as taken, while any
// speed, frame, flow, mode or VMIN difference does not.
TEST(CommTermios, ReadBackComparesWhatTheDcbDecides)
{
    termios wanted{};
    ASSERT_TRUE(comm::EncodeDcb(ProgramDcb(), wanted));
    struct TookCase {
        const char* what;
        void (*change)(termios&);
        bool took;
    };
    const TookCase cases[] = {
        {"identical", [](termios&) {}, true},
        {"an unrelated bit (HUPCL) differs", [](termios& t) { t.c_cflag ^= HUPCL; }, true},
        {"speed differs", [](termios& t) { cfsetospeed(&t, B4800); }, false},
        {"8 bits became 7", [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS7; }, false},
        {"stop bits dropped", [](termios& t) { t.c_cflag &= ~CSTOPB; }, false},
        {"a kept parity bit dropped", [](termios& t) { t.c_cflag ^= PARODD; }, false},
        {"hardware flow differs", [](termios& t) { t.c_cflag ^= CRTSCTS; }, false},
        {"still canonical", [](termios& t) { t.c_lflag |= ICANON; }, false},
        {"VMIN differs", [](termios& t) { t.c_cc[VMIN] = 0; }, false},
    };
    for (const TookCase& c : cases) {
        SCOPED_TRACE(c.what);
        termios actual = wanted;
        c.change(actual);
        EXPECT_EQ(comm::LineTook(wanted, actual), c.took);
    }
}

}  // namespace
