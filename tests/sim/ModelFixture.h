// A running model on a new pseudo-terminal, with the program's side opened on its slave.
#pragma once

#include "PtyClient.h"

#include "tools/qk6120-sim/DeviceModel.h"

#include <gtest/gtest.h>

#include <memory>

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_model.OpenPty(&error)) << error;
        ASSERT_TRUE(m_model.Start());
        m_line = std::make_unique<PtyClient>(m_model.SlavePath());
        ASSERT_TRUE(m_line->IsOpen());
    }

    // Sends one command and reads up to `count` reply bytes.
    qk6120::Bytes Ask(std::string_view command, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(2000))
    {
        m_line->Write(command);
        return m_line->Read(count, timeout);
    }

    qk6120::DeviceModel m_model;
    std::unique_ptr<PtyClient> m_line;
};
