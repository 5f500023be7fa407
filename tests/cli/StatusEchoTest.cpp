// status and echo as a script runs them: the real kovractl against the device model, its output
// compared with what the model serves, and the exit codes of a silent device.
#include "Kovractl.h"
#include "ModelLine.h"

#include "Pty.h"
#include "ScratchDir.h"

#include "platform/comm/Comm.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Gives the model's values so each has one obvious text: 22.8 shows as "22.8", 870 as 4.25 V.
void ServeKnownValues(qk6120::DeviceModel& model)
{
    // The readings are picked so text and JSON differ: 123.46 prints as "123.5" in kFullText, with
    // one decimal, but stays 123.46 in kFullJson.
    model.SetReadings({22.8f, -5.5f, 123.46f, 0.5f});
    model.SetFlags(0xA0);  // flags 1 and 3
    // The raw value 870 shows as "4.25V" in text, and as both battery_raw 870 and battery_v 4.25
    // in JSON.
    model.SetBattery(870);
    model.SetVersion(std::string_view("\xCF\xF0\xE8\xE1\xEE\xF0 1.2"));  // "Прибор 1.2" in Windows-1251
}

// One row of the status table. name becomes the gtest case name through the lambda at the
// instantiation, faults go to the model before the run, json adds --json, and out must equal
// stdout exactly.
struct StatusCase {
    const char* name;
    qk6120::Faults faults;
    bool json;
    int exitCode;
    std::string out;
};

// Only commands, silent and shortReply are set; every other Faults field keeps its default. In the
// table, "t" affects the readings, "lbV" the flags, battery and version, and "" with silent is the
// case the table expects to fail with exit code 69.
qk6120::Faults Fault(const char* commands, bool silent, int shortReply = -1)
{
    qk6120::Faults faults;
    faults.commands = commands;
    faults.silent = silent;
    faults.shortReply = shortReply;
    return faults;
}

// The expected text: readings with one decimal, flags 0xA0 listed as 1 and 3 on, the battery in
// volts, and the version printed as the UTF-8 text written here.
const std::string kFullText = "T1 = 22.8\nT2 = -5.5\nT3 = 123.5\nT4 = 0.5\nflags: 1 on, 2 off, 3 on, 4 off\n"
                              "battery: 4.25V\nversion: Прибор 1.2\n";
// JSON keeps the readings unrounded and gives the flags as an array in the order 1 to 4. The
// string ends in "\n", so a watch round with its newline restored can be compared to it.
const std::string kFullJson = "{\"t1\":22.8,\"t2\":-5.5,\"t3\":123.46,\"t4\":0.5,\"flags\":[true,false,true,false],"
                              "\"battery_raw\":870,\"battery_v\":4.25,\"version\":\"Прибор 1.2\"}\n";

class StatusOnModel : public testing::TestWithParam<StatusCase> {};

}  // namespace

TEST_P(StatusOnModel, ShowsWhatTheModelServes)
{
    const StatusCase& c = GetParam();
    ModelLine line;
    ServeKnownValues(line.model);
    // Faults are set after the values and before kovractl starts, so every request of the run
    // meets them.
    line.model.SetFaults(c.faults);
    std::vector<std::string> args = {"status", "--port", line.Path()};
    if (c.json)
        args.push_back("--json");
    const RunResult run = RunKovractl(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    // Only failing runs must name the silent device on stderr. Runs where just some fields are
    // silent still exit 0, and their stderr is not checked.
    if (c.exitCode != 0) {
        EXPECT_NE(run.err.find("does not answer"), std::string::npos) << run.err;
    }
}

// Each field group can go silent on its own. It prints "--" in text and null in JSON while the
// rest still shows, and the exit code stays 0. shortReply 6 cuts the readings reply after 6 bytes,
// which keeps t1 and nulls t2 to t4.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusOnModel,
    testing::Values(StatusCase{"Text", {}, false, 0, kFullText}, StatusCase{"Json", {}, true, 0, kFullJson},
                    StatusCase{"ReadingsSilentText", Fault("t", true), false, 0,
                               "T1 = --\nT2 = --\nT3 = --\nT4 = --\nflags: 1 on, 2 off, 3 on, 4 off\nbattery: 4.25V\n"
                               "version: Прибор 1.2\n"},
                    StatusCase{"ReadingsSilentJson", Fault("t", true), true, 0,
                               "{\"t1\":null,\"t2\":null,\"t3\":null,\"t4\":null,\"flags\":[true,false,true,false],"
                               "\"battery_raw\":870,\"battery_v\":4.25,\"version\":\"Прибор 1.2\"}\n"},
                    StatusCase{"ReadingsCutAfterT1", Fault("t", false, 6), true, 0,
                               "{\"t1\":22.8,\"t2\":null,\"t3\":null,\"t4\":null,\"flags\":[true,false,true,false],"
                               "\"battery_raw\":870,\"battery_v\":4.25,\"version\":\"Прибор 1.2\"}\n"},
                    StatusCase{"FlagsBatteryVersionSilent", Fault("lbV", true), true, 0,
                               "{\"t1\":22.8,\"t2\":-5.5,\"t3\":123.46,\"t4\":0.5,\"flags\":null,\"battery_raw\":null,"
                               "\"battery_v\":null,\"version\":null}\n"},
                    StatusCase{"SilentDeviceText", Fault("", true), false, 69, ""},
                    StatusCase{"SilentDeviceJson", Fault("", true), true, 69, ""}),
    [](const testing::TestParamInfo<StatusCase>& p) { return std::string(p.param.name); });

// Declared here so the watch test can use it; the definition follows that test.
std::string JsonField(const std::string& json, const std::string& key);

TEST(StatusWatch, RepeatsRoundsIntoAPipeUntilInterrupted)
{
    ModelLine line;
    ServeKnownValues(line.model);
    RunOptions options;
    options.interruptAfterMs = 2000;  // Ctrl-C
    const RunResult run = RunKovractl({"status", "--port", line.Path(), "--watch", "--json"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Interrupted at 2 s, the watch must end well before 4 s and exit 0 as an ordinary end.
    EXPECT_LT(run.seconds, 4.0) << "Ctrl-C ends the watch";
    // With --watch --json, each round is one line of stdout.
    const std::vector<std::string> rounds = Lines(run.out);
    // About six rounds in 2 s at 300 ms; each one whole. On a machine loaded enough to hold a
    // reply past its read time-out a round may miss values (null), never show another's.
    EXPECT_GE(rounds.size(), 3u) << run.out;
    // The upper bound catches rounds repeated faster than the pacing allows.
    EXPECT_LE(rounds.size(), 10u) << run.out;
    std::size_t full = 0;
    for (const std::string& round : rounds) {
        // A round counts as full only when it equals kFullJson byte for byte once its newline is
        // put back.
        full += round + "\n" == kFullJson ? 1 : 0;
        for (const char* key : {"t1", "t2", "t3", "t4", "flags", "battery_raw", "battery_v", "version"}) {
            const std::string value = JsonField(round, key);
            // A field may only be the device's value or null. Any other value means a reply was
            // read into the wrong field or round.
            EXPECT_TRUE(value == JsonField(kFullJson, key) || value == "null") << key << ": " << round;
        }
    }
    // At least two complete rounds are needed, so rounds of nothing but nulls cannot pass.
    EXPECT_GE(full, 2u) << run.out;
}

// The value of key in one JSON line of status, as printed: up to the next key or the end.
std::string JsonField(const std::string& json, const std::string& key)
{
    // The quotes and colon make the search match the key itself. For example, "\"t1\":" cannot
    // match inside a longer key.
    const std::string name = "\"" + key + "\":";
    const std::size_t start = json.find(name);
    // "(missing)" never equals a value or "null", so a missing key fails the checks in the tests.
    if (start == std::string::npos)
        return "(missing)";
    const std::size_t from = start + name.size();
    // A value ends where the next key begins, at a comma followed by a quote. Commas inside the
    // flags array are followed by a letter, so "[true,false,true,false]" comes back whole.
    std::size_t end = json.find(",\"", from);
    if (end == std::string::npos)
        end = json.rfind('}');
    return json.substr(from, end - from);
}

// A version reply that trickles in long after its round has ended is never read as a later
// round's readings, flags or battery: each field shows the device's value or null.
TEST(StatusWatch, ATricklingVersionReplyNeverBecomesALaterRoundsValues)
{
    ModelLine line;
    ServeKnownValues(line.model);
    const std::string sevens(16, '7');  // 0x37: flags 3 and 4, a battery of 69.08 V
    // Sixteen '7' characters are the version. If they were read as flags or battery, the values
    // would differ from the device's, and the loop below would catch it.
    line.model.SetVersion(std::string_view(sevens));
    line.model.SetPacing(true);
    qk6120::Faults trickle;
    trickle.commands = "V";
    // Only V replies trickle, with a 95 ms setting. Every other command answers at once, so the
    // readings, flags and battery come from the device.
    trickle.trickle = std::chrono::milliseconds(95);
    line.model.SetFaults(trickle);
    RunOptions options;
    options.interruptAfterMs = 2500;
    const RunResult run = RunKovractl({"status", "--port", line.Path(), "--watch", "--json"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> rounds = Lines(run.out);
    // ASSERT stops the test before rounds[0] is read from output that is too short.
    ASSERT_GE(rounds.size(), 3u) << run.out;
    // The version is listed with its JSON quotes, because JsonField returns a value as printed.
    const std::pair<const char*, const char*> device[] = {
        {"t1", "22.8"},
        {"t2", "-5.5"},
        {"t3", "123.46"},
        {"t4", "0.5"},
        {"flags", "[true,false,true,false]"},
        {"battery_raw", "870"},
        {"battery_v", "4.25"},
        {"version", "\"7777777777777777\""},
    };
    for (std::size_t i = 0; i < rounds.size(); ++i)
        for (const auto& [key, value] : device) {
            const std::string shown = JsonField(rounds[i], key);
            EXPECT_TRUE(shown == value || shown == "null") << "round " << i << " " << key << ": " << shown;
        }
    // No reply can be left over before the first round, so its flags must be present, not just
    // null.
    EXPECT_EQ(JsonField(rounds[0], "flags"), "[true,false,true,false]") << "the first round is clean";
}

struct EchoCase {
    const char* name;
    qk6120::Faults faults;
    int exitCode;
    std::string out;
};

class EchoOnModel : public testing::TestWithParam<EchoCase> {};

TEST_P(EchoOnModel, AnswersOkOnlyToTheEcho)
{
    const EchoCase& c = GetParam();
    ModelLine line;
    // Echo needs no served values; only the faults are set.
    line.model.SetFaults(c.faults);
    const RunResult run = RunKovractl({"echo", "--port", line.Path()});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    // The E must reach the model even when exit code 69 is expected. The failure then comes from
    // the reply, not from a request that never went out.
    EXPECT_TRUE(line.model.WaitForCommand('E', 1, 2s)) << "the echo test went out";
}

// Silence, a wrong byte and a reply 400 ms late all give exit code 69 and empty stdout. Only the
// normal reply prints "OK\n".
INSTANTIATE_TEST_SUITE_P(Cases, EchoOnModel,
                         testing::Values(EchoCase{"Echoes", {}, 0, "OK\n"},
                                         EchoCase{"Silent", Fault("E", true), 69, ""},
                                         EchoCase{"OtherByte",
                                                  [] {
                                                      qk6120::Faults f;
                                                      f.garbage = true;
                                                      // The lowercase 'e' differs from the 'E' that was
                                                      // sent, so it must not count as the echo.
                                                      f.garbageBytes = {'e'};
                                                      return f;
                                                  }(),
                                                  69, ""},
                                         EchoCase{"TooLate",
                                                  [] {
                                                      qk6120::Faults f;
                                                      f.late = std::chrono::milliseconds(400);
                                                      return f;
                                                  }(),
                                                  69, ""}),
                         [](const testing::TestParamInfo<EchoCase>& p) { return std::string(p.param.name); });

TEST(StatusWatch, EndsWhenTheLineIsLost)
{
    // A line nobody answers on, unplugged after a second: closing the master hangs the slave up.
    Pty line;
    ASSERT_TRUE(line.IsOpen());
    RunOptions options;
    // The 10 s limit bounds the run in case kovractl never notices the hang-up.
    options.timeoutSeconds = 10;
    // RunKovractl blocks this thread, so the unplug runs on another. It is joined before line goes
    // out of scope.
    std::thread unplug([&] {
        std::this_thread::sleep_for(1s);
        line.CloseMaster();
    });
    const RunResult run = RunKovractl({"status", "--port", line.SlavePath(), "--watch", "--json"}, options);
    unplug.join();
    // Exit code 74 and "the line was lost" keep a lost line apart from a silent device, which
    // gives 69 and "does not answer".
    EXPECT_EQ(run.exitCode, 74) << run.err;
    EXPECT_NE(run.err.find("the line was lost"), std::string::npos) << run.err;
    EXPECT_GE(Lines(run.out).size(), 1u) << "rounds went on until then";
    // Ending under 4 s shows that the hang-up, 1 s in, ended the run, not the 10 s limit.
    EXPECT_LT(run.seconds, 4.0);
}

// kovractl takes kovra's remembered port by kovra's rules: a profile whose first section stands
// after a UTF-8 byte order mark is read whole; a value that names no port (a number beyond an
// int among them, which once wrapped into one) is a usage error whose line names the value.
TEST(RememberedPort, ReadByKovrasRules)
{
    ScratchDir config;
    ModelLine line;
    ServeKnownValues(line.model);
    const std::string profile = config / "kovra.INI";
    // Com2 names a path that does not exist and Com3 names the model, with CRLF line endings.
    const std::string ports = "[PORTS]\r\nCom2=" + (config / "gone") + "\r\nCom3=" + line.Path() + "\r\n";
    RunOptions options;
    // XDG_CONFIG_HOME points kovractl at the scratch folder that holds kovra.INI.
    options.environment = {"XDG_CONFIG_HOME=" + config.Path().string()};
    struct Case {
        const char* name;
        std::string data;  // the [DATA] section
        bool opensCom3;
        std::string value;
    };
    // 0 to 3 stand for Com1 to Com4, so 2 selects Com3, the model. 4294967298 is 2 more than 2^32;
    // wrapped into 32 bits it would be 2 and open Com3, so it must be refused instead.
    const Case cases[] = {
        {"byte order mark", "\xEF\xBB\xBF[DATA]\r\nkovra_port=2\r\n", true, ""},
        {"past the list", "[DATA]\r\nkovra_port=9\r\n", false, "9"},
        {"nothing selected", "[DATA]\r\nkovra_port=-1\r\n", false, "-1"},
        {"twenty digits", "[DATA]\r\nkovra_port=99999999999999999999\r\n", false, "99999999999999999999"},
        {"2 beyond 2^32", "[DATA]\r\nkovra_port=4294967298\r\n", false, "4294967298"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // [DATA] is written first, so in the first case it is the section that follows the byte
        // order mark.
        WriteWholeFile(profile, c.data + ports);
        // There is no --port, so the port can only come from the profile.
        const RunResult run = RunKovractl({"status", "--json"}, options);
        if (c.opensCom3) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, kFullJson);
        } else {
            EXPECT_EQ(run.exitCode, 64);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "kovractl: kovra_port=" + c.value + " in " + profile +
                                   " names no port (0 to 3 stand for Com1 to Com4); name one with --port\n");
        }
    }
}

TEST(Ports, ComNamesWithTheirDevicesAndWhatOpeningEachGives)
{
    ScratchDir config;
    ModelLine free;
    ModelLine held;
    // Share mode 0 keeps held open for this process alone, so kovractl finds it busy and names
    // this process.
    const HANDLE holder =
        CreateFileA(held.Path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // There is one entry per outcome: one that opens, one held, one path that is gone, and
    // /dev/null.
    WriteWholeFile(config / "kovra.INI", "[PORTS]\nCom1=" + free.Path() + "\nCom2=" + held.Path() +
                                             "\nCom3=" + (config / "gone") + "\nCom4=/dev/null\n");
    RunOptions options;
    options.environment = {"XDG_CONFIG_HOME=" + config.Path().string()};
    const RunResult run = RunKovractl({"ports"}, options);
    // The handle is closed only after the run, so held stays busy the whole time.
    CloseHandle(holder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "Com1  " + free.Path() + "  opens");
    EXPECT_EQ(lines[1], "Com2  " + held.Path() + "  busy: pid " + std::to_string(getpid()) + " (cli_tests)");
    EXPECT_EQ(lines[2], "Com3  " + (config / "gone") + "  missing");
    EXPECT_EQ(lines[3], "Com4  /dev/null  not a serial port");
}
