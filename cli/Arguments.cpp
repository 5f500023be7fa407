#include "Arguments.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>

namespace {

// What each command takes: its operand count and the options it allows.
struct CommandRule {
    const char* name;
    std::size_t minOperands;
    std::size_t maxOperands;
    bool port;
    bool manyPorts;
    bool json;
    bool watch;
    bool output;
    bool journal;
    const char* operandsText;  // for the message on a wrong count
};

constexpr CommandRule kRules[] = {
    {"ports", 0, 0, false, false, false, false, false, false, "no file"},
    {"status", 0, 0, true, false, true, true, false, false, "no file"},
    {"echo", 0, 0, true, false, false, false, false, false, "no file"},
    {"convert", 1, 1, false, false, false, false, false, false, "one HEX file"},
    {"decode", 1, 1, false, false, false, false, true, false, "one COD file"},
    {"verify", 2, 2, false, false, false, false, false, false, "a COD file and a HEX file"},
    {"write", 1, 1, true, true, true, false, false, true, "one COD or HEX file"},
};

const CommandRule* FindRule(const std::string& name)
{
    for (const CommandRule& rule : kRules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

ParsedArguments Fail(std::string error)
{
    ParsedArguments parsed;
    parsed.error = std::move(error);
    return parsed;
}

// getopt_long's codes: the short forms are their letters; options with a long form only, and
// the long forms of the others, are numbered above every character, so that a fault getopt
// reports tells a short option from a long one.
enum OptionCode : int {
    kWord = 1,  // a word that is no option, in order ("-" at the start of kShortOptions)
    kHelp = 256,
    kVersion,
    kPort,
    kJson,
    kWatch,
    kOutput,
    kJournal,
    kQuiet,
    kVerbose,
};

// "-": every word in order, options and others; ":": a missing value is told apart.
constexpr const char kShortOptions[] = "-:hp:o:qv";

const option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"port", required_argument, nullptr, kPort},
    {"json", no_argument, nullptr, kJson},
    {"watch", no_argument, nullptr, kWatch},
    {"output", required_argument, nullptr, kOutput},
    {"journal", required_argument, nullptr, kJournal},
    {"quiet", no_argument, nullptr, kQuiet},
    {"verbose", no_argument, nullptr, kVerbose},
    {nullptr, 0, nullptr, 0},
};

// The short forms' codes as the long forms', so that each option is handled once.
int Canonical(int code)
{
    switch (code) {
    case 'h':
        return kHelp;
    case 'p':
        return kPort;
    case 'o':
        return kOutput;
    case 'q':
        return kQuiet;
    case 'v':
        return kVerbose;
    default:
        return code;
    }
}

// The option a word names, as typed: "--port" of "--port=x".
std::string LongName(const char* word)
{
    const std::string text = word;
    return text.substr(0, text.find('='));
}

// getopt keeps its place in globals: one parse at a time, and each starts it afresh.
class GetoptRun {
public:
    explicit GetoptRun(const std::vector<std::string>& args)
    {
        m_words.reserve(args.size() + 1);
        m_words.emplace_back("kovractl");
        m_words.insert(m_words.end(), args.begin(), args.end());
        for (std::string& word : m_words)
            m_argv.push_back(word.data());
        m_argv.push_back(nullptr);
        optind = 0;  // a full restart, in glibc and in mingw-w64 alike
        opterr = 0;
    }

    // The next code, with the option's name as typed in name and its value in value.
    int Next(std::string& name, std::string& value)
    {
        int index = -1;
        int code = getopt_long(static_cast<int>(m_argv.size() - 1), m_argv.data(), kShortOptions, kLongOptions, &index);
        value = optarg ? optarg : "";
        if (code == ':' && optind > 0 && optind <= static_cast<int>(m_words.size()) &&
            std::strncmp(m_argv[optind - 1], "--", 2) == 0 && std::strchr(m_argv[optind - 1], '=') != nullptr) {
            // A value given to an option that takes none: mingw-w64 reports it as a missing one.
            code = '?';
        }
        if (code == '?' || code == ':') {
            // The word getopt stopped at; a short option's letter unless a long form was typed.
            const int letter = optopt;
            const char* word = optind > 0 && optind <= static_cast<int>(m_words.size()) ? m_argv[optind - 1] : "";
            const bool longForm = std::strncmp(word, "--", 2) == 0 && (code == ':' || letter == 0 || letter >= 256);
            name = longForm ? LongName(word) : std::string("-") + static_cast<char>(letter);
        } else if (index >= 0) {
            name = std::string("--") + kLongOptions[index].name;
        } else if (code > kWord && code < 256) {
            name = std::string("-") + static_cast<char>(code);
        } else {
            name.clear();
        }
        return code;
    }

    // The words after "--", once Next has given -1.
    std::vector<std::string> Rest() const
    {
        const std::size_t from = std::min(static_cast<std::size_t>(std::max(optind, 1)), m_words.size());
        return {m_words.begin() + static_cast<std::ptrdiff_t>(from), m_words.end()};
    }

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_argv;
};

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args)
{
    ParsedArguments parsed;
    Arguments& a = parsed.arguments;
    const CommandRule* rule = nullptr;
    bool quiet = false;
    bool verbose = false;

    // A word that is no option: the command first, then the files.
    auto takeWord = [&](const std::string& word) -> std::string {
        if (rule) {
            a.operands.push_back(word);
            return {};
        }
        rule = FindRule(word);
        if (!rule)
            return "unknown command \"" + word + "\"; see kovractl --help";
        a.command = word;
        return {};
    };

    GetoptRun run(args);
    std::string name;
    std::string value;
    for (int code; (code = run.Next(name, value)) != -1;) {
        if (code == kWord) {
            if (std::string error = takeWord(value); !error.empty())
                return Fail(error);
            continue;
        }
        if (code == ':')
            return Fail(name + " needs a value");
        const std::string where = rule ? std::string(" for ") + rule->name : std::string();
        const std::string unknown =
            "unknown option " + name + where + "; see kovractl " + (rule ? a.command + " " : std::string()) + "--help";
        if (code == '?')
            return Fail(unknown);

        switch (Canonical(code)) {
        case kHelp:
            a.help = true;
            break;
        case kVersion:
            if (rule)
                return Fail(unknown);
            a.version = true;
            break;
        case kQuiet:
            quiet = true;
            break;
        case kVerbose:
            verbose = true;
            break;
        case kPort:
            if (!rule || !rule->port)
                return Fail(unknown);
            if (value.empty())
                return Fail(name + " needs a value");
            if (!rule->manyPorts && !a.ports.empty())
                return Fail("--port is taken once" + where);
            a.ports.push_back(value);
            break;
        case kJson:
            if (!rule || !rule->json)
                return Fail(unknown);
            a.json = true;
            break;
        case kWatch:
            if (!rule || !rule->watch)
                return Fail(unknown);
            a.watch = true;
            break;
        case kOutput:
            if (!rule || !rule->output)
                return Fail(unknown);
            if (!a.output.empty())
                return Fail(name + " is taken once");
            if (value.empty())
                return Fail(name + " needs a value");
            a.output = value;
            break;
        case kJournal:
            if (!rule || !rule->journal)
                return Fail(unknown);
            if (!a.journal.empty())
                return Fail(name + " is taken once");
            if (value.empty())
                return Fail(name + " needs a value");
            a.journal = value;
            break;
        default:
            return Fail(unknown);
        }
    }
    for (const std::string& word : run.Rest())
        if (std::string error = takeWord(word); !error.empty())
            return Fail(error);

    if (quiet && verbose)
        return Fail("-q and -v exclude each other");
    a.verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
    if (a.help || a.version)
        return parsed;
    if (!rule)
        return Fail("no command given; see kovractl --help");
    if (a.operands.size() < rule->minOperands || a.operands.size() > rule->maxOperands)
        return Fail(a.command + " takes " + rule->operandsText + "; see kovractl " + a.command + " --help");
    if (std::any_of(a.operands.begin(), a.operands.end(), [](const std::string& s) { return s.empty(); }))
        return Fail("an empty file name");
    return parsed;
}
