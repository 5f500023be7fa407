// The reason of a failure, from errno to the platform's code to the words on stderr.
#include "platform/afx/LastError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

namespace {

TEST(LastError, ErrnoMapsToTheReasonAPortUserNeeds)
{
    // Several errno values fold into one platform code. EACCES and EPERM both become
    // ERROR_ACCESS_DENIED, and the reason text is looked up from that code alone.
    const struct {
        int errnoValue;
        DWORD error;
        const char* reason;
    } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND, "no such file or device"},
        {EACCES, ERROR_ACCESS_DENIED, "permission denied"},
        {EPERM, ERROR_ACCESS_DENIED, "permission denied"},
        {EBUSY, ERROR_SHARING_VIOLATION, "busy: another program holds it"},
        {EWOULDBLOCK, ERROR_SHARING_VIOLATION, "busy: another program holds it"},
        {ENOTTY, ERROR_INVALID_FUNCTION, "not a serial port"},
        {ENXIO, ERROR_DEV_NOT_EXIST, "no device behind it"},
        {ENODEV, ERROR_DEV_NOT_EXIST, "no device behind it"},
        {EISDIR, ERROR_DIRECTORY, "a folder, not a file"},
        {ENOSPC, ERROR_HANDLE_DISK_FULL, "no space left on device"},
        {EPIPE, ERROR_BROKEN_PIPE, "broken pipe: the reading end is closed"},
        {EROFS, ERROR_WRITE_PROTECT, "read-only file system"},
        {EIO, ERROR_GEN_FAILURE, "input/output error"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the errno number of the row being checked.
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(ErrorFromErrno(c.errnoValue), c.error);
        EXPECT_EQ(ErrorReason(c.error).str(), c.reason);
    }
}

TEST(LastError, IsSetFromErrno)
{
    errno = EACCES;
    // One call reads errno, maps it, returns the code and also stores it, as GetLastError then
    // shows.
    EXPECT_EQ(SetLastErrorFromErrno(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A stored code stays until it is replaced, so it is set back to success here.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

}  // namespace
