// "write FILE [--port P]...": the COD image into every device named, at once, one writer thread
// per port, each on a handle of its own. A HEX source is converted in a scratch folder first.
//
// The image, random filler included, is made once, on this thread, before any writer starts:
// the runtime's sequence is one for the process and not guarded, and every device is to get the
// same bytes. For one port they are exactly the bytes "Запись" would send after "Открыть".
#include "Commands.h"
#include "Console.h"
#include "Conversion.h"
#include "DevicePort.h"
#include "FileClash.h"
#include "Journal.h"
#include "PortWriter.h"
#include "ProgressView.h"
#include "SystemSeam.h"

#include "device/FirmwareImage.h"
#include "platform/afx/File.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <thread>

namespace {

bool IsHexSource(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".hex";
}

// Reads the COD image at codPath as "Запись" does; a file shorter than its key is no image.
ExitCode LoadImage(const std::string& codPath, const std::string& shownName, FirmwareImage& image)
{
    if (SystemSeam::HoldsOtherThanAFile(codPath)) {
        Console::Error(shownName + ": not a regular file");
        return ExitCode::NoInput;
    }
    CFile file;
    if (!file.Open(codPath.c_str(), CFile::modeRead)) {
        Console::Error(shownName + ": " + ErrorReason(GetLastError()).str());
        return ExitCode::NoInput;
    }
    if (file.GetLength() < static_cast<std::uint64_t>(kHeaderSize)) {
        Console::Error(shownName + ": not a COD image: " + std::to_string(file.GetLength()) +
                       " bytes, shorter than its 256-byte key");
        return ExitCode::BadInput;
    }
    image = LoadFirmwareImage(file);
    if (file.Failed()) {
        Console::Error(shownName + ": " + ErrorReason(GetLastError()).str() + " while reading");
        return ExitCode::NoInput;
    }
    return ExitCode::Ok;
}

// The bytes of the file the user named, for the journal's record of which image went out.
bool ReadWhole(const std::string& path, std::vector<BYTE>& bytes)
{
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead))
        return false;
    bytes.resize(static_cast<std::size_t>(file.GetLength()));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const UINT piece = static_cast<UINT>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
        const UINT read = file.Read(bytes.data() + got, piece);
        if (read == 0)
            break;
        got += read;
    }
    bytes.resize(got);
    return !file.Failed();
}

// The signal that asked the write to stop; the writers finish the block on the line first.
std::atomic<int> g_stopSignal{0};

void AskToStop(int signal)
{
    g_stopSignal = signal;
}

// Two names for one device would have two writers fight over it; the second open would fail
// as busy anyway, but the user meant something else.
std::string RepeatedPort(const std::vector<std::string>& ports)
{
    std::vector<std::string> devices;
    for (const std::string& port : ports) {
        const std::string device = CommDevicePath(port);
        if (!device.empty() && std::find(devices.begin(), devices.end(), device) != devices.end())
            return port;
        devices.push_back(device);
    }
    return {};
}

}  // namespace

ExitCode RunWrite(const Arguments& arguments)
{
    if (const ExitCode clash = CheckFileClash({{"the image", arguments.operands.front()}}, WriteOutputs(arguments));
        clash != ExitCode::Ok)
        return clash;
    std::vector<std::string> ports = arguments.ports;
    if (ports.empty()) {
        const std::string remembered = ChosenPort(arguments);
        if (remembered.empty())
            return ExitCode::Usage;
        ports.push_back(remembered);
    }
    if (const std::string repeated = RepeatedPort(ports); !repeated.empty()) {
        Console::Error("--port " + repeated + " names a device already named");
        return ExitCode::Usage;
    }

    // From here on a signal ends the write in order: the scratch folder goes, the journal and the
    // JSON get their ending.
    SystemSeam::CatchStopSignals(AskToStop);
    const std::string& source = arguments.operands.front();
    ScratchFolder scratch;
    std::string codPath = source;
    if (IsHexSource(source)) {
        std::vector<BYTE> bin;
        if (const ExitCode converted = ConvertInScratch(source, scratch, bin, &codPath); converted != ExitCode::Ok)
            return converted;
    }
    FirmwareImage image;
    if (const ExitCode loaded = LoadImage(codPath, source, image); loaded != ExitCode::Ok)
        return loaded;

    Journal journal;
    std::vector<BYTE> bytes;
    if (!arguments.journal.empty()) {
        if (!ReadWhole(source, bytes)) {
            Console::Error(source + ": " + ErrorReason(GetLastError()).str() + " while reading");
            return ExitCode::NoInput;
        }
        if (!journal.Open(arguments.journal))
            return ExitCode::CannotCreate;
    }
    if (const int signal = g_stopSignal.load(); signal != 0) {
        Console::Error("interrupted before the write began");
        return StopSignalCode(signal);
    }
    if (journal.IsOpen())
        journal.Append(JournalRunLine(SystemSeam::LocalTimeStamp(), source, bytes.size(),
                                      SystemSeam::Sha256Hex(bytes.data(), bytes.size()), ports));

    const ProgressMode mode = arguments.json                ? ProgressMode::Json
                              : Console::StderrIsTerminal() ? ProgressMode::Bars
                                                            : ProgressMode::Lines;
    ProgressView view(mode, ports, Console::StderrColumns());
    std::vector<PortResult> results(ports.size());
    std::vector<DevicePort> lines(ports.size());
    std::vector<std::thread> writers;
    // The port's row stops, and its journal gets its last line.
    const auto finish = [&view, &journal](std::size_t index, const PortResult& result) {
        view.Finished(index, result);
        if (journal.IsOpen())
            journal.Append(JournalResultLine(result, view.Seconds(index), SystemSeam::LocalTimeStamp()));
    };
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (!lines[i].Open(ports[i])) {
            results[i] = {ports[i], lines[i].FailureCode(), -1, lines[i].FailureText(), WriteEnding::NotOpened};
            finish(i, results[i]);
            continue;
        }
        PortWriteJob job;
        job.index = i;
        job.port = ports[i];
        job.line = lines[i].Handle();
        job.image = &image;
        job.view = &view;
        job.journal = journal.IsOpen() ? &journal : nullptr;
        job.stopSignal = &g_stopSignal;
        view.Started(i, CommDevicePath(ports[i]), source);
        writers.emplace_back([job, &results, &finish] {
            results[job.index] = RunPortWrite(job);
            finish(job.index, results[job.index]);
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    journal.Flush();

    // Each outcome is said once: the written ports on stdout, every failure on stderr.
    if (mode != ProgressMode::Json) {
        std::string report;
        for (const PortResult& result : results)
            if (result.code == ExitCode::Ok)
                report += ResultLine(result) + "\n";
        if (!report.empty())
            Console::Out(report);
    }
    for (const PortResult& result : results)
        if (result.code != ExitCode::Ok)
            Console::Error(result.port + ": " + result.message);
    const ExitCode overall = OverallCode(results);
    if (journal.Failed()) {
        Console::Error(journal.Path() + ": lines of the journal could not be written: " + journal.FailureReason());
        if (overall == ExitCode::Ok)
            return ExitCode::Io;
    }
    return overall;
}
