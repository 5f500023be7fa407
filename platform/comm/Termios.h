// Line settings between the DCB and a tty's termios. Termios.cpp is the one file that includes
// <termios.h>: its macros (B0, ECHO, CSIZE, PARENB...) stay out of every file that includes
// the framework's headers. Callers that hold a termios include <termios.h> themselves.
#pragma once

#include "Comm.h"

struct termios;

namespace comm {

// Writes the DCB's line settings into tio: speed (input and output), character size, stop
// bits, parity, parity checking, flow control, XON/XOFF characters, and raw mode (no echo, no
// line editing, no signals, no output processing, no input translation; CREAD | CLOCAL;
// VMIN = 1, VTIME = 0 so that poll() wakes on the first byte). Bits the DCB does not decide are
// left as they were: NOPARITY clears PARENB and leaves PARODD and CMSPAR alone, so a port read
// with DecodeDcb and written back keeps its parity bits exactly. Returns false, with tio
// untouched, when the DCB asks for what a tty cannot do: a rate without a termios speed, a
// character size outside 5..8, an unknown parity, 1.5 stop bits with more than 5 data bits or
// 2 with 5, non-binary mode, DSR flow control or sensitivity, DTR handshake, RTS toggle.
bool EncodeDcb(const DCB& dcb, termios& tio);

// Fills the DCB's line settings from tio (the fields EncodeDcb writes). fRtsControl becomes
// RTS_CONTROL_HANDSHAKE under CRTSCTS and is left alone otherwise; the fields a tty has no room
// for are left alone.
void DecodeDcb(const termios& tio, DCB& dcb);

// What a port is like right after it is opened: raw mode as EncodeDcb sets it, and no software
// flow control. A Linux tty starts as a terminal, with IXON on; left so, a 0x11 or 0x13 inside a
// binary reply would be taken as flow control, swallowed, and could stop our output. Serial
// ports elsewhere start without XON/XOFF, and that is what the callers expect of a fresh port.
// Speed, frame, parity and hardware flow control stay as the port had them.
void MakeBinary(termios& tio);

// Whether the tty kept every setting EncodeDcb decides: actual is what tcgetattr gave back
// after wanted was applied.
bool LineTook(const termios& wanted, const termios& actual);

// The line settings of the tty on fd, termios and modem lines, into dcb. False when fd is not
// a tty.
bool ReadLineSettings(int fd, DCB& dcb);

// Applies dcb to the tty on fd, then reads the settings back; false when the DCB cannot be
// encoded (nothing is applied then), when tcsetattr fails, or when the tty did not keep them.
// DTR (and RTS without handshake) are set as asked where the tty has modem lines; a
// pseudo-terminal has none, and that is not a failure.
bool WriteLineSettings(int fd, const DCB& dcb);

// MakeBinary on the tty on fd; a tty that refuses is left as it is, for SetCommState to find.
void MakeBinary(int fd);

// tcdrain, resumed after signals.
bool DrainLine(int fd);

// Throws away what waits in the input and/or output queue.
bool DiscardQueues(int fd, bool input, bool output);

}  // namespace comm
