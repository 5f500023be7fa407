// The serial layer on Windows, without a device: which names reach the system, what is refused
// before anything is opened, and how every call treats a handle that is not an open port.
#include "platform/comm/Comm.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CommPath, ComNIsTheSystemsPortAndNothingElseOpens)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"Com1", "\\\\.\\COM1"},
        {"com2", "\\\\.\\COM2"},
        {"COM12", "\\\\.\\COM12"},
        {"Com999", "\\\\.\\COM999"},
        {"\\\\.\\CNCA0", "\\\\.\\CNCA0"},
        {"Com0", ""},
        {"Com01", ""},
        {"Com1000", ""},
        {"Com", ""},
        {"Com2x", ""},
        {"/dev/ttyS1", ""},
        {"kovra.INI", ""},
        {"C:\\kovra.hex", ""},
        {"\\\\.\\", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommDevicePath(c.name), c.path) << c.name;
}

// Zero access or a disposition other than OPEN_EXISTING is refused as a bad parameter, and so is a
// null name. A plain file name gets file-not-found just as a missing port does, and NUL opens as a
// device but is not serial.
TEST(CommOpen, RefusesWhatIsNotAnExistingPort)
{
    const struct {
        const char* name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"Com2", GENERIC_READ | GENERIC_WRITE, 1 /* CREATE_NEW */, ERROR_INVALID_PARAMETER},
        {"Com2", 0, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {nullptr, GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {"comm-test-file.txt", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"Com250", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"\\\\.\\NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_INVALID_FUNCTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // Clearing the error first makes the compared code the one this call left, not one left by
        // an earlier case.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(CreateFileA(c.name, c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The file-name case must have left no file behind in the working directory.
    EXPECT_FALSE(std::filesystem::exists("comm-test-file.txt")) << "a name that is no port creates nothing";
}

TEST(CommInvalidHandle, EveryCallFailsAtOnceAndMovesNothing)
{
    int notAPort = 0;
    // An invalid handle value, a null handle and a pointer to ordinary memory must all be told
    // apart from an open port.
    for (HANDLE handle : {INVALID_HANDLE_VALUE, HANDLE{nullptr}, static_cast<HANDLE>(&notAPort)}) {
        BYTE buffer[4] = {1, 2, 3, 4};
        // The count is preset to 99 and the buffer filled, so the checks can see that the failed
        // read zeroes the count and leaves the buffer as it was.
        DWORD count = 99;
        COMMTIMEOUTS timeouts{};
        DCB dcb;
        EXPECT_FALSE(ReadFile(handle, buffer, 4, &count, nullptr));
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(buffer[0], 1);
        count = 99;
        EXPECT_FALSE(WriteFile(handle, buffer, 4, &count, nullptr));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(GetCommTimeouts(handle, &timeouts));
        EXPECT_FALSE(SetCommTimeouts(handle, &timeouts));
        EXPECT_FALSE(GetCommState(handle, &dcb));
        EXPECT_FALSE(SetCommState(handle, &dcb));
        EXPECT_FALSE(FlushFileBuffers(handle));
        EXPECT_FALSE(PurgeComm(handle, PURGE_RXCLEAR));
        // The last error is checked again after the final call, so CloseHandle too reports the
        // handle as invalid.
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

}  // namespace
