// One status exchange on the line, within one budget: the command's and the reply's time on a
// 9600-baud line plus one read time-out, counted from the moment the exchange begins. In that
// budget it lets what is left of earlier replies pass, sends its command, reads the reply, and
// looks whether anything follows the reply. What it learns of the line goes into the line's record
// for the next exchange.
#pragma once

#include "LineRecord.h"

#include "platform/comm/Comm.h"

#include <chrono>

class StatusExchange {
public:
    using Clock = std::chrono::steady_clock;

    StatusExchange(HANDLE port, LineRecord& line, unsigned replyBytes, DWORD readSize);
    // Marks the line as still talking when bytes of the reply came but no whole reply was taken.
    ~StatusExchange();
    StatusExchange(const StatusExchange&) = delete;
    StatusExchange& operator=(const StatusExchange&) = delete;

    // Sends command once what is left of earlier replies has passed. False, and nothing sent, when
    // no port is open, when the line did not fall quiet within the budget, or when too little of
    // the budget is left for the reply.
    bool Begin(BYTE command);
    // The reply turned out longer (a version text announced its length): the budget grows to it.
    void Extend(unsigned replyBytes, DWORD readSize);
    // count bytes, within one read's time-out and the budget.
    bool ReadExactly(void* buffer, DWORD count);
    // Reads an echo into a cell cleared first, so a missing reply never looks like the echo.
    bool EchoCameBack(BYTE command);
    // Called once the whole reply has been read: true when no byte follows it. A reply with more
    // bytes behind it is not this command's alone (a late reply of an earlier command with this
    // one's behind it, or a burst of noise), so what was read must not be used.
    bool NothingFollows();

private:
    Clock::duration ReadTimeout(DWORD count) const;
    Clock::duration Allowance(unsigned replyBytes, DWORD readSize) const;
    Clock::time_point Until(Clock::time_point wanted) const;
    void Heard();
    // Throws away everything waiting in the input; true when there was anything.
    bool DiscardWaiting();
    // Reads and throws away until nothing has come for one read time-out, or the budget ends.
    bool WaitForQuiet();

    HANDLE m_port;
    LineRecord& m_line;
    COMMTIMEOUTS m_timeouts{};
    bool m_open;
    Clock::time_point m_start;
    Clock::time_point m_deadline;
    unsigned m_replyBytes;
    bool m_sent = false;
    bool m_replyBytesCame = false;
    bool m_whole = false;
};
