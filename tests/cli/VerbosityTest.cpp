// -q and -v as a script uses them: what the real kovractl says on stderr around the same result.
#include "Kovractl.h"
#include "ModelLine.h"
#include "WriteImages.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

namespace {

// options are added after the port arguments; err is the whole expected stderr.
struct EchoCase {
    std::vector<std::string> options;
    std::string err;  // "PORT" stands for the model's path
};

std::string WithPort(std::string text, const std::string& port)
{
    // Each pass replaces the first remaining "PORT"; 4 is its length.
    for (std::size_t at; (at = text.find("PORT")) != std::string::npos;)
        text.replace(at, 4, port);
    return text;
}

}  // namespace

TEST(Verbosity, VerboseNamesTheDeviceOpenedQuietAndNormalSayNothing)
{
    const EchoCase cases[] = {
        {{}, ""},
        {{"-q"}, ""},
        {{"-v"}, "kovractl: PORT: opened, 9600 8N2\n"},
        {{"--verbose"}, "kovractl: PORT: opened, 9600 8N2\n"},
    };
    for (const EchoCase& c : cases) {
        // Each case gets a model line of its own, and the expected text uses that line's path.
        ModelLine line;
        std::vector<std::string> args = {"echo", "-p", line.Path()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult run = RunKovractl(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "OK\n");
        // Only -v and --verbose write a line: the port opened, at 9600 8N2.
        EXPECT_EQ(run.err, WithPort(c.err, line.Path())) << testing::PrintToString(c.options);
    }
}

TEST(Verbosity, QuietWriteShowsNoProgressOnlyTheResult)
{
    ScratchDir dir;
    WriteWholeFile(dir / "6120fw.cod", MakeCod(13));
    ModelLine line;
    // With -q, stderr carries no progress; stdout still gives the result line.
    const RunResult run = RunKovractl({"write", "-q", dir / "6120fw.cod", "-p", line.Path()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no progress lines";
    EXPECT_EQ(run.out, line.Path() + ": written\n");
}

TEST(Verbosity, UsageErrorsAreOneLineAndExit64)
{
    const RunResult both = RunKovractl({"echo", "-q", "-v"});
    EXPECT_EQ(both.exitCode, 64);
    EXPECT_EQ(both.err, "kovractl: -q and -v exclude each other\n");
    // An empty --port counts as a missing value.
    const RunResult empty = RunKovractl({"echo", "--port", ""});
    EXPECT_EQ(empty.exitCode, 64);
    EXPECT_EQ(empty.err, "kovractl: --port needs a value\n");
}
