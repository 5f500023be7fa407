/*
 * Translates between a DCB's line settings and a tty's termios, and applies them to a descriptor.
 * EncodeDcb validates the DCB, then writes rate, frame, parity, flow control and raw mode into the
 * termios it is given. DecodeDcb maps them back, and both use the one rate table, so a known speed
 * round-trips. WriteLineSettings reads the current termios, encodes over it, applies it, sets the
 * modem lines and then checks a fresh read-back with LineTook. ReadLineSettings fills DTR and RTS
 * from the modem lines before DecodeDcb, because DecodeDcb consults the fRtsControl already in the
 * DCB.
 */
#include "Termios.h"

#include <array>
#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>
#include <utility>

namespace comm {

namespace {

// Each DCB baud rate paired with its termios speed code; a rate missing from this table makes
// EncodeDcb fail.
constexpr std::array<std::pair<DWORD, speed_t>, 30> kRates{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

// Linear search: 115200 yields B115200 and true; 14400 is not listed, so speed is left as it was
// and the result is false.
bool RateToSpeed(DWORD rate, speed_t& speed)
{
    for (const auto& [known, code] : kRates) {
        if (known == rate) {
            speed = code;
            return true;
        }
    }
    return false;
}

// Reverse lookup; a speed code outside the table, such as B0, gives rate 0.
DWORD SpeedToRate(speed_t speed)
{
    for (const auto& [rate, code] : kRates) {
        if (code == speed)
            return rate;
    }
    return 0;
}

// The raw-mode bits: everything that would translate, echo, edit or interpret the bytes.
constexpr tcflag_t kRawIflagOff = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IMAXBEL | IUCLC;
constexpr tcflag_t kRawLflagOff = ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN;
constexpr tcflag_t kRawOflagOff = OPOST;

// What LineTook compares: the bits EncodeDcb decides, plus the parity bits it keeps, so that a
// tty dropping those is noticed as well.
constexpr tcflag_t kCflagChecked = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS | CREAD | CLOCAL;
constexpr tcflag_t kIflagChecked = kRawIflagOff | INPCK | IXON | IXOFF;

// CREAD turns the receiver on and CLOCAL ignores the modem status lines, so reads do not depend on
// carrier detect.
void SetRaw(termios& tio)
{
    tio.c_iflag &= ~kRawIflagOff;
    tio.c_oflag &= ~kRawOflagOff;
    tio.c_lflag &= ~kRawLflagOff;
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

// Rejects what termios cannot express. Termios has a single CSTOPB bit, meaning 1.5 stop bits with
// CS5 and 2 otherwise, so each stop setting is valid on one side of that split only: ByteSize 8
// with ONE5STOPBITS fails, and so does ByteSize 5 with TWOSTOPBITS.
bool Validate(const DCB& dcb)
{
    if (!dcb.fBinary || dcb.fOutxDsrFlow || dcb.fDsrSensitivity)
        return false;
    if (dcb.fDtrControl > DTR_CONTROL_ENABLE || dcb.fRtsControl > RTS_CONTROL_HANDSHAKE)
        return false;
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY)
        return false;
    switch (dcb.StopBits) {
    case ONESTOPBIT:
        return true;
    case ONE5STOPBITS:
        return dcb.ByteSize == 5;  // CSTOPB with CS5 is 1.5 stop bits
    case TWOSTOPBITS:
        return dcb.ByteSize != 5;
    default:
        return false;
    }
}

// Validate has already limited the size to 5..8, so the default case only ever sees 8.
tcflag_t CharSize(BYTE byteSize)
{
    switch (byteSize) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// CSIZE holds one of four values, so anything that is not CS5, CS6 or CS7 is CS8.
BYTE ByteSize(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

void Set(tcflag_t& flags, tcflag_t bits, bool on)
{
    if (on)
        flags |= bits;
    else
        flags &= ~bits;
}

// PARODD together with CMSPAR means mark and CMSPAR alone means space: MARKPARITY sets PARENB,
// PARODD and CMSPAR, while SPACEPARITY sets PARENB and CMSPAR and clears PARODD.
void EncodeParity(BYTE parity, tcflag_t& cflag)
{
    if (parity == NOPARITY) {
        cflag &= ~PARENB;
        return;
    }
    cflag |= PARENB;
    Set(cflag, PARODD, parity == ODDPARITY || parity == MARKPARITY);
    Set(cflag, CMSPAR, parity == MARKPARITY || parity == SPACEPARITY);
}

BYTE DecodeParity(tcflag_t cflag)
{
    if ((cflag & PARENB) == 0)
        return NOPARITY;
    const bool odd = (cflag & PARODD) != 0;
    if ((cflag & CMSPAR) != 0)
        return odd ? MARKPARITY : SPACEPARITY;
    return odd ? ODDPARITY : EVENPARITY;
}

// Best effort: a pseudo-terminal has no modem lines and answers these with an error.
void SetModemLine(int fd, int line, bool on)
{
    // The ioctl takes a pointer to a bit mask: TIOCMBIS raises the given lines and TIOCMBIC lowers
    // them. Its result is ignored.
    ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

bool EncodeDcb(const DCB& dcb, termios& tio)
{
    speed_t speed = B0;
    if (!Validate(dcb) || !RateToSpeed(dcb.BaudRate, speed))
        return false;
    termios next = tio;
    cfsetispeed(&next, speed);
    cfsetospeed(&next, speed);

    next.c_cflag = (next.c_cflag & ~CSIZE) | CharSize(dcb.ByteSize);
    // Set for both ONE5STOPBITS and TWOSTOPBITS; Validate has already tied each of them to its
    // character size.
    Set(next.c_cflag, CSTOPB, dcb.StopBits != ONESTOPBIT);
    EncodeParity(dcb.Parity, next.c_cflag);
    // Termios has one CRTSCTS bit for both directions, so either CTS output flow or RTS handshake
    // turns on hardware flow control both ways.
    Set(next.c_cflag, CRTSCTS, dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE);

    // INPCK, IXON and IXOFF lie outside the raw-mode mask, so the DCB's values set below are the
    // ones that stay.
    SetRaw(next);
    Set(next.c_iflag, INPCK, dcb.fParity);
    Set(next.c_iflag, IXON, dcb.fOutX);
    Set(next.c_iflag, IXOFF, dcb.fInX);
    next.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    next.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    tio = next;
    return true;
}

void DecodeDcb(const termios& tio, DCB& dcb)
{
    dcb.BaudRate = SpeedToRate(cfgetospeed(&tio));
    dcb.ByteSize = ByteSize(tio.c_cflag);
    dcb.Parity = DecodeParity(tio.c_cflag);
    // With CSTOPB set, 5 data bits read back as 1.5 stop bits and any other size as 2.
    if ((tio.c_cflag & CSTOPB) == 0)
        dcb.StopBits = ONESTOPBIT;
    else
        dcb.StopBits = dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    dcb.fBinary = 1;
    dcb.fParity = (tio.c_iflag & INPCK) != 0;
    const bool handshake = (tio.c_cflag & CRTSCTS) != 0;
    dcb.fOutxCtsFlow = handshake;
    // Without CRTSCTS, a HANDSHAKE value left in the DCB is no longer true, so it becomes ENABLE;
    // DISABLE and ENABLE, as ReadLineSettings set them, are kept.
    if (handshake)
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    else if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
    // A tty has no DSR flow control, and EncodeDcb refuses it, so these read back as off.
    dcb.fOutxDsrFlow = 0;
    dcb.fDsrSensitivity = 0;
    dcb.fOutX = (tio.c_iflag & IXON) != 0;
    dcb.fInX = (tio.c_iflag & IXOFF) != 0;
    dcb.XonChar = static_cast<char>(tio.c_cc[VSTART]);
    dcb.XoffChar = static_cast<char>(tio.c_cc[VSTOP]);
}

// Unlike EncodeDcb, which takes IXON and IXOFF from the DCB, this clears both.
void MakeBinary(termios& tio)
{
    SetRaw(tio);
    tio.c_iflag &= ~(IXON | IXOFF);
}

// Only the masked bits are compared, so bits outside those masks may differ without failing.
bool LineTook(const termios& wanted, const termios& actual)
{
    return cfgetospeed(&wanted) == cfgetospeed(&actual) && cfgetispeed(&wanted) == cfgetispeed(&actual) &&
           (wanted.c_cflag & kCflagChecked) == (actual.c_cflag & kCflagChecked) &&
           (wanted.c_iflag & kIflagChecked) == (actual.c_iflag & kIflagChecked) &&
           (wanted.c_oflag & kRawOflagOff) == (actual.c_oflag & kRawOflagOff) &&
           (wanted.c_lflag & kRawLflagOff) == (actual.c_lflag & kRawLflagOff) &&
           wanted.c_cc[VMIN] == actual.c_cc[VMIN] && wanted.c_cc[VTIME] == actual.c_cc[VTIME] &&
           wanted.c_cc[VSTART] == actual.c_cc[VSTART] && wanted.c_cc[VSTOP] == actual.c_cc[VSTOP];
}

// A failing tcgetattr or tcsetattr leaves the port as it was, and no error is reported.
void MakeBinary(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return;
    MakeBinary(tio);
    tcsetattr(fd, TCSANOW, &tio);
}

bool ReadLineSettings(int fd, DCB& dcb)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    int lines = 0;
    // A pseudo-terminal fails TIOCMGET; both lines are then reported as enabled.
    const bool haveLines = ioctl(fd, TIOCMGET, &lines) == 0;
    dcb.fDtrControl = !haveLines || (lines & TIOCM_DTR) != 0 ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fRtsControl = !haveLines || (lines & TIOCM_RTS) != 0 ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    // Runs after the modem lines so that its RTS rule sees the line state just read.
    DecodeDcb(tio, dcb);
    return true;
}

bool WriteLineSettings(int fd, const DCB& dcb)
{
    termios wanted{};
    // Starts from the current termios, so bits the DCB does not decide keep their values.
    if (tcgetattr(fd, &wanted) != 0 || !EncodeDcb(dcb, wanted))
        return false;
    if (tcsetattr(fd, TCSANOW, &wanted) != 0)
        return false;
    SetModemLine(fd, TIOCM_DTR, dcb.fDtrControl == DTR_CONTROL_ENABLE);
    // Under hardware handshake the tty drives RTS itself, so it is not set by hand.
    if (dcb.fRtsControl != RTS_CONTROL_HANDSHAKE && !dcb.fOutxCtsFlow)
        SetModemLine(fd, TIOCM_RTS, dcb.fRtsControl == RTS_CONTROL_ENABLE);
    // tcsetattr succeeds when any part took; only the read-back tells whether all did.
    termios actual{};
    return tcgetattr(fd, &actual) == 0 && LineTook(wanted, actual);
}

// tcdrain blocks until queued output has been sent; EINTR retries, and any other error returns
// false.
bool DrainLine(int fd)
{
    for (;;) {
        if (tcdrain(fd) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool DiscardQueues(int fd, bool input, bool output)
{
    // With neither queue asked for, nothing is flushed and the call succeeds without touching the
    // tty.
    if (!input && !output)
        return true;
    return tcflush(fd, input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH)) == 0;
}

}  // namespace comm
