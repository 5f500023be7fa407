/*
 * Compares the files a command reads and writes by the identity key the system layer gives them,
 * not by name. The first clash becomes a single stderr line and the exit code Usage. Each output
 * is checked against every input and then against every earlier output. After that, standard
 * output is checked against the inputs. A file with no key is left out of every comparison.
 */
#include "FileClash.h"

#include "Console.h"
#include "SystemSeam.h"

namespace {

struct KnownFile {
    // Points into the caller's vector, so a KnownFile is valid only while that vector lives and is
    // not resized.
    const CommandFile* file;
    SystemSeam::FileKey key;
};

// The files whose key can be had; one that cannot be looked at will fail when it is opened.
std::vector<KnownFile> Known(const std::vector<CommandFile>& files)
{
    std::vector<KnownFile> known;
    for (const CommandFile& file : files)
        if (SystemSeam::FileKey key; SystemSeam::KeyOf(file.path, key))
            known.push_back({&file, key});
    return known;
}

std::string Describe(const CommandFile& file)
{
    return file.role + " " + file.path;
}

std::string Clash(const std::string& output, const CommandFile& other)
{
    return output + " is the same file as " + Describe(other) + "; nothing was written";
}

}  // namespace

std::string FileClash(const std::vector<CommandFile>& inputs, const std::vector<CommandFile>& outputs)
{
    const std::vector<KnownFile> in = Known(inputs);
    const std::vector<KnownFile> out = Known(outputs);
    // Comparing output i only with the outputs before it reports each duplicate pair once, naming
    // the later one. For example, with outputs "the BIN image" and "the COD image" sharing one
    // key, the line says the COD image is the same file as the BIN image.
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (const KnownFile& input : in)
            if (out[i].key == input.key)
                return Clash(Describe(*out[i].file), *input.file);
        for (std::size_t j = 0; j < i; ++j)
            if (out[i].key == out[j].key)
                return Clash(Describe(*out[i].file), *out[j].file);
    }
    // Standard output is compared only with the inputs, and only when a key can be had for it.
    if (SystemSeam::FileKey key; SystemSeam::StdoutKey(key))
        for (const KnownFile& input : in)
            if (key == input.key)
                return Clash("standard output", *input.file);
    return {};
}

ExitCode CheckFileClash(const std::vector<CommandFile>& inputs, const std::vector<CommandFile>& outputs)
{
    const std::string clash = FileClash(inputs, outputs);
    if (clash.empty())
        return ExitCode::Ok;
    Console::Error(clash);
    return ExitCode::Usage;
}

std::vector<CommandFile> WriteOutputs(const Arguments& arguments)
{
    // An empty journal path means none was named, so write has no extra output to check.
    if (arguments.journal.empty())
        return {};
    return {{"--journal", arguments.journal}};
}
