// The device link on a COM port of the system, against the device model running on the other end
// (scripts/test-windows.sh links the model's pseudo-terminal as COM2 of a Wine prefix and runs
// each suite with the model in the matching mode). The same outcomes as on Linux: the values of a
// clean exchange, the block a write is rejected at, a silent device bounded by the time-outs.
#include "device/Exchanges.h"
#include "device/PortSettings.h"
#include "device/WriteCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string PortName()
{
    const char* name = std::getenv("KOVRA_TEST_PORT");
    return name && *name ? name : "Com2";
}

// The port as the program sets it up: the device's time-outs and line settings.
class ModelLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = CreateFileA(PortName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(port, INVALID_HANDLE_VALUE) << PortFailureText(PortName(), GetLastError());
        COMMTIMEOUTS timeouts = kDeviceTimeouts;
        ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
        DCB dcb;
        ASSERT_TRUE(GetCommState(port, &dcb));
        ApplyDeviceLineSettings(dcb);
        ASSERT_TRUE(SetCommState(port, &dcb)) << PortFailureText(PortName(), GetLastError());
        DrainInput(port);
    }
    void TearDown() override
    {
        if (port != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(port));
        }
    }

    struct Image {
        std::array<BYTE, kHeaderSize> header{};
        std::vector<BYTE> blocks = std::vector<BYTE>(kBlockCount * kBlockSize);
    };
    static Image SomeImage()
    {
        Image image;
        for (std::size_t i = 0; i < image.header.size(); ++i)
            image.header[i] = static_cast<BYTE>(i * 7 + 3);
        for (std::size_t i = 0; i < image.blocks.size(); ++i)
            image.blocks[i] = static_cast<BYTE>((i * 31) ^ (i >> 7));
        return image;
    }
    WriteResult Write(const Image& image, std::vector<int>* announced = nullptr)
    {
        WriteEvents events;
        events.beforeBlock = [announced](int block) {
            if (announced)
                announced->push_back(block);
        };
        return WriteImage(port, image.header,
                          std::span<const BYTE, kBlockCount * kBlockSize>(image.blocks.data(), image.blocks.size()),
                          events);
    }

    HANDLE port = INVALID_HANDLE_VALUE;
    LineRecord line;
};

// qk6120-sim with its defaults.
using CleanModel = ModelLine;

TEST_F(CleanModel, StatusQueriesBringTheDevicesValues)
{
    const Readings readings = QueryReadings(port, line);
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_TRUE(readings[i].has_value()) << i;
    EXPECT_EQ(*readings[0], 23.5f);
    EXPECT_EQ(*readings[1], 5.0f);
    EXPECT_EQ(*readings[2], 123.456f);
    EXPECT_EQ(*readings[3], -0.04f);
    EXPECT_EQ(QueryFlags(port, line), std::optional<BYTE>(0xA0));
    EXPECT_EQ(QueryBattery(port, line), std::optional<WORD>(512));
    EXPECT_TRUE(QueryVersion(port, line).has_value());
    EXPECT_TRUE(EchoTest(port, line));
}

TEST_F(CleanModel, LineSettingsAreThoseAsked)
{
    DCB dcb;
    ASSERT_TRUE(GetCommState(port, &dcb));
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(dcb.fBinary, 1u);
    EXPECT_EQ(dcb.fParity, 0u);
}

TEST_F(CleanModel, APortHeldHereDoesNotOpenTwice)
{
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateFileA(PortName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST_F(CleanModel, WriteCarriesAllBlocks)
{
    std::vector<int> announced;
    const WriteResult result = Write(SomeImage(), &announced);
    EXPECT_EQ(result.outcome, WriteOutcome::Completed);
    ASSERT_EQ(announced.size(), static_cast<std::size_t>(kBlockCount));
    EXPECT_EQ(announced.back(), kBlockCount - 1);
    EXPECT_TRUE(EchoTest(port, line)) << "the line is free again after the write";
}

// qk6120-sim --reject-block 5.
using RejectingModel = ModelLine;

TEST_F(RejectingModel, WriteStopsAtTheRejectedBlock)
{
    std::vector<int> announced;
    const WriteResult result = Write(SomeImage(), &announced);
    EXPECT_EQ(result.outcome, WriteOutcome::Rejected);
    EXPECT_EQ(result.block, 5);
    EXPECT_EQ(announced.size(), 6u);
}

// qk6120-sim --silent.
using SilentModel = ModelLine;

TEST_F(SilentModel, ASilentReadEndsWithinItsTimeOut)
{
    // The first reading's 4 bytes get 100 + 4 x 2 ms; nothing comes, and the exchange ends there,
    // having waited about that long and not much longer.
    const auto start = Clock::now();
    const Readings readings = QueryReadings(port, line);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_FALSE(readings[0].has_value());
    EXPECT_GE(took, 90);
    EXPECT_LT(took, 1000);
}

TEST_F(SilentModel, WriteGetsNoAnswerAndEndsAfterTheCommand)
{
    const auto start = Clock::now();
    const WriteResult result = Write(SomeImage());
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(result.outcome, WriteOutcome::NoAnswer);
    EXPECT_LT(took, 3000);
    EXPECT_FALSE(EchoTest(port, line));
}

}  // namespace
