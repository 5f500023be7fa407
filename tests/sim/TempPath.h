// A file name in the test's temporary folder that no other test process uses at the same time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

inline std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "qk6120_sim_" + std::to_string(getpid()) + "_" + name;
}
