// The command line as a plain function: what each command takes, and a clear line for the rest.
#include "cli/Arguments.h"

#include <gtest/gtest.h>

namespace {

// One command line and the text its refusal must contain; the tables below hold only refused
// lines.
struct Case {
    std::vector<std::string> args;
    std::string error;  // a part of the message; "" when the line is good
};

}  // namespace

// Checks that a good line fills the parsed fields each command reads, and that options left unset
// keep their defaults.
TEST(Arguments, GoodLinesGiveWhatTheCommandNeeds)
{
    // The port is given twice, once as a separate word and once after "=", and both are kept in
    // the order given. "--journal" takes the next word as its value.
    ParsedArguments p =
        ParseArguments({"write", "fw.cod", "--port", "Com1", "--port=/dev/ttyUSB0", "--json", "--journal", "log.txt"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.command, "write");
    EXPECT_EQ(p.arguments.operands, std::vector<std::string>{"fw.cod"});
    EXPECT_EQ(p.arguments.ports, (std::vector<std::string>{"Com1", "/dev/ttyUSB0"}));
    EXPECT_TRUE(p.arguments.json);
    EXPECT_EQ(p.arguments.journal, "log.txt");

    // "--json" is not given here, so json stays false; status accepts "--watch", which write
    // refuses in the table below.
    p = ParseArguments({"status", "--watch", "--port", "Com3"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.arguments.watch);
    EXPECT_FALSE(p.arguments.json);
    EXPECT_EQ(p.arguments.ports, std::vector<std::string>{"Com3"});

    // "--" ends the options, so "-odd.cod" becomes an operand instead of being read as "-o" with
    // the value "dd.cod".
    p = ParseArguments({"decode", "-o", "out.bin", "--", "-odd.cod"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.output, "out.bin");
    EXPECT_EQ(p.arguments.operands, std::vector<std::string>{"-odd.cod"});

    // verify is the one command here that takes two operands, kept in the order typed.
    p = ParseArguments({"verify", "a.cod", "a.hex"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.operands, (std::vector<std::string>{"a.cod", "a.hex"}));

    // A line with only "--version" needs no command and still parses without an error.
    p = ParseArguments({"--version"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.arguments.version);
    // With "--help", write's missing file is not reported, yet the command is still recorded.
    p = ParseArguments({"write", "--help"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.arguments.help);
    EXPECT_EQ(p.arguments.command, "write");
}

// Each bad line must give an error that names its reason, checked below as a substring of the full
// message.
TEST(Arguments, BadLinesAreRefusedWithTheirReason)
{
    // Only part of each message is given, so these still match when the full text adds a "see
    // kovractl ... --help" tail. The last cases show that global option letters before the command
    // are refused.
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
        // The failing line and the actual message are printed, so a failure shows which case
        // broke.
        EXPECT_NE(p.error.find(c.error), std::string::npos) << testing::PrintToString(c.args) << ": " << p.error;
    }
}

namespace {

// A good line and what it must come to.
struct GoodCase {
    // The words passed to ParseArguments; the fields after it are the values each parsed field
    // must equal.
    std::vector<std::string> args;
    std::string command;
    std::vector<std::string> operands;
    std::vector<std::string> ports;
    std::string output;
    std::string journal;
    bool json;
    // Normal is the default; Quiet comes from "-q" or "--quiet", and Verbose from "-v" or
    // "--verbose".
    Verbosity verbosity;
};

}  // namespace

// Covers the spellings people type: a value attached as in "-pCom2", a value after "=", a short
// option bundled into "-qp", and abbreviated long names such as "--po" and "--js".
TEST(Arguments, OptionsAsPeopleTypeThem)
{
    using enum Verbosity;
    // The cases also show that "-v" is accepted before the command, that a bare "-" is an operand
    // and not an option, and that "--" before the command still takes the next word as the
    // command, leaving "-q" as an operand of convert.
    const GoodCase cases[] = {
        {{"echo", "-p", "Com2"}, "echo", {}, {"Com2"}, "", "", false, Normal},
        {{"echo", "-pCom2"}, "echo", {}, {"Com2"}, "", "", false, Normal},
        {{"echo", "--port=Com2"}, "echo", {}, {"Com2"}, "", "", false, Normal},
        {{"echo", "--port", "Com2"}, "echo", {}, {"Com2"}, "", "", false, Normal},
        {{"write", "-p", "Com1", "fw.cod", "-p/dev/ttyUSB0"},
         "write",
         {"fw.cod"},
         {"Com1", "/dev/ttyUSB0"},
         "",
         "",
         false,
         Normal},
        {{"write", "fw.cod", "-q", "--port", "Com1"}, "write", {"fw.cod"}, {"Com1"}, "", "", false, Quiet},
        {{"write", "--quiet", "fw.cod"}, "write", {"fw.cod"}, {}, "", "", false, Quiet},
        {{"-v", "status", "--json"}, "status", {}, {}, "", "", true, Verbose},
        {{"status", "--verbose"}, "status", {}, {}, "", "", false, Verbose},
        {{"write", "fw.cod", "-qp", "Com4"}, "write", {"fw.cod"}, {"Com4"}, "", "", false, Quiet},
        {{"decode", "a.cod", "-o", "-"}, "decode", {"a.cod"}, {}, "-", "", false, Normal},
        {{"decode", "a.cod", "-oout.bin"}, "decode", {"a.cod"}, {}, "out.bin", "", false, Normal},
        {{"decode", "--output=out.bin", "a.cod"}, "decode", {"a.cod"}, {}, "out.bin", "", false, Normal},
        {{"decode", "--output", "-x.bin", "a.cod"}, "decode", {"a.cod"}, {}, "-x.bin", "", false, Normal},
        {{"decode", "-", "-o", "x.bin"}, "decode", {"-"}, {}, "x.bin", "", false, Normal},
        {{"write", "--journal=j.txt", "--", "-v"}, "write", {"-v"}, {}, "", "j.txt", false, Normal},
        {{"verify", "--", "-a.cod", "--port"}, "verify", {"-a.cod", "--port"}, {}, "", "", false, Normal},
        {{"--", "convert", "-q"}, "convert", {"-q"}, {}, "", "", false, Normal},
        {{"write", "fw.cod", "--po=Com1", "--js"}, "write", {"fw.cod"}, {"Com1"}, "", "", true, Normal},
    };
    // Every field is compared, so a case also proves that options it does not give stay at their
    // defaults.
    for (const GoodCase& c : cases) {
        const ParsedArguments p = ParseArguments(c.args);
        const std::string line = testing::PrintToString(c.args);
        ASSERT_EQ(p.error, "") << line;
        EXPECT_EQ(p.arguments.command, c.command) << line;
        EXPECT_EQ(p.arguments.operands, c.operands) << line;
        EXPECT_EQ(p.arguments.ports, c.ports) << line;
        EXPECT_EQ(p.arguments.output, c.output) << line;
        EXPECT_EQ(p.arguments.journal, c.journal) << line;
        EXPECT_EQ(p.arguments.json, c.json) << line;
        EXPECT_EQ(p.arguments.verbosity, c.verbosity) << line;
    }
}

// Help is accepted with or without a command, after a flag such as "-q", and ahead of an operand.
TEST(Arguments, HelpAndVersionInEveryForm)
{
    // "decode --help a.cod" shows that a word after the help flag is still accepted, with no
    // error.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-h"}, {"--help"}, {"write", "-h"}, {"-q", "--help"}, {"decode", "--help", "a.cod"}}) {
        const ParsedArguments p = ParseArguments(args);
        EXPECT_EQ(p.error, "") << testing::PrintToString(args);
        EXPECT_TRUE(p.arguments.help) << testing::PrintToString(args);
    }
    const ParsedArguments p = ParseArguments({"--version"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.arguments.version);
}

// The whole line each bad command line gets on stderr, after "kovractl: ".
TEST(Arguments, UsageErrorsSayExactlyWhatIsWrong)
{
    // Unlike the first table, these cases must match the whole message. A bad letter inside a
    // cluster such as "-qx" is reported alone as "-x". The message names the command when one is
    // known, and points to the general help when none is.
    const Case cases[] = {
        {{"status", "--port", ""}, "--port needs a value"},
        {{"status", "-p", ""}, "-p needs a value"},
        {{"status", "-p"}, "-p needs a value"},
        {{"write", "fw.cod", "--port="}, "--port needs a value"},
        {{"write", "fw.cod", "--journal", ""}, "--journal needs a value"},
        {{"decode", "a.cod", "--output="}, "--output needs a value"},
        {{"decode", "a.cod", "-o", ""}, "-o needs a value"},
        {{"decode", "a.cod", "--output", "x", "-o", "y"}, "-o is taken once"},
        {{"echo", "-p", "Com1", "--port", "Com2"}, "--port is taken once for echo"},
        {{"echo", "-x"}, "unknown option -x for echo; see kovractl echo --help"},
        {{"echo", "-qx"}, "unknown option -x for echo; see kovractl echo --help"},
        {{"echo", "--bogus=1"}, "unknown option --bogus for echo; see kovractl echo --help"},
        {{"echo", "-o", "x"}, "unknown option -o for echo; see kovractl echo --help"},
        {{"convert", "a.hex", "-p", "Com1"}, "unknown option -p for convert; see kovractl convert --help"},
        {{"write", "fw.cod", "--json=yes"}, "unknown option --json for write; see kovractl write --help"},
        {{"write", "fw.cod", "--help=x"}, "unknown option --help for write; see kovractl write --help"},
        {{"-p", "Com1", "echo"}, "unknown option -p; see kovractl --help"},
        {{"--json", "status"}, "unknown option --json; see kovractl --help"},
        {{"status", "-q", "-v"}, "-q and -v exclude each other"},
        {{"write", "--", "fw.cod", "--port", "Com1"}, "write takes one COD or HEX file; see kovractl write --help"},
        {{"--", "--port"}, "unknown command \"--port\"; see kovractl --help"},
        {{"-q"}, "no command given; see kovractl --help"},
    };
    for (const Case& c : cases) {
        const ParsedArguments p = ParseArguments(c.args);
        // Equality, not find, so any extra or changed wording fails this test.
        EXPECT_EQ(p.error, c.error) << testing::PrintToString(c.args);
    }
}

// getopt keeps its place between calls: each parse starts from the first word again.
TEST(Arguments, EachParseStartsAfresh)
{
    // The first parse fails partway through a cluster of letters. If that position leaked into the
    // next call, the parse that follows would start in the wrong place.
    EXPECT_NE(ParseArguments({"echo", "-xq"}).error, "");  // stopped inside a cluster of letters
    // A plain line right after the failed one must parse from its first word and give exactly one
    // port.
    const ParsedArguments p = ParseArguments({"echo", "-p", "Com3"});
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.ports, std::vector<std::string>{"Com3"});
}
