// The command line as a plain function: what each command takes, and a clear line for the rest.
#include "cli/Arguments.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::vector<std::string> args;
    std::string error;  // a part of the message; "" when the line is good
};

}  // namespace

TEST(Arguments, GoodLinesGiveWhatTheCommandNeeds)
{
    ParsedArguments p =
        ParseArguments({"write", "fw.cod", "--port", "Com1", "--port=/dev/ttyUSB0", "--json", "--journal", "log.txt"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.command, "write");
    EXPECT_EQ(p.arguments.operands, std::vector<std::string>{"fw.cod"});
    EXPECT_EQ(p.arguments.ports, (std::vector<std::string>{"Com1", "/dev/ttyUSB0"}));
    EXPECT_TRUE(p.arguments.json);
    EXPECT_EQ(p.arguments.journal, "log.txt");

    p = ParseArguments({"status", "--watch", "--port", "Com3"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.arguments.watch);
    EXPECT_FALSE(p.arguments.json);
    EXPECT_EQ(p.arguments.ports, std::vector<std::string>{"Com3"});

    p = ParseArguments({"decode", "-o", "out.bin", "--", "-odd.cod"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.output, "out.bin");
    EXPECT_EQ(p.arguments.operands, std::vector<std::string>{"-odd.cod"});

    p = ParseArguments({"verify", "a.cod", "a.hex"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.operands, (std::vector<std::string>{"a.cod", "a.hex"}));

    p = ParseArguments({"--version"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.arguments.version);
    p = ParseArguments({"write", "--help"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.arguments.help);
    EXPECT_EQ(p.arguments.command, "write");
}

TEST(Arguments, BadLinesAreRefusedWithTheirReason)
{
    const Case cases[] = {
        {{}, "no command"},
        {{"flash", "fw.cod"}, "unknown command \"flash\""},
        {{"convert"}, "convert takes one HEX file"},
        {{"convert", "a.hex", "b.hex"}, "convert takes one HEX file"},
        {{"verify", "a.cod"}, "verify takes a COD file and a HEX file"},
        {{"ports", "x"}, "ports takes no file"},
        {{"status", "--port"}, "--port needs a value"},
        {{"status", "--port="}, "--port needs a value"},
        {{"status", "--port", "Com1", "--port", "Com2"}, "--port is taken once for status"},
        {{"echo", "--json"}, "unknown option --json for echo"},
        {{"convert", "a.hex", "--port", "Com1"}, "unknown option --port for convert"},
        {{"write", "fw.cod", "--watch"}, "unknown option --watch for write"},
        {{"write", "fw.cod", "--json=yes"}, "unknown option --json for write"},
        {{"decode", "a.cod", "-o"}, "-o needs a value"},
        {{"decode", "a.cod", "-o", "x", "-o", "y"}, "-o is taken once"},
        {{"write", "fw.cod", "--journal", "a", "--journal", "b"}, "--journal is taken once"},
        {{"convert", ""}, "an empty file name"},
        {{"--port", "Com1", "status"}, "unknown option --port"},
        {{"status", "--version"}, "unknown option --version for status"},
    };
    for (const Case& c : cases) {
        const ParsedArguments p = ParseArguments(c.args);
        EXPECT_NE(p.error.find(c.error), std::string::npos) << testing::PrintToString(c.args) << ": " << p.error;
    }
}
