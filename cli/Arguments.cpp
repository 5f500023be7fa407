#include "Arguments.h"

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

// "--name=value" gives value; "--name" takes the next word.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& option,
               const std::string& inlineValue, bool hasInline, std::string& value, std::string& error)
{
    if (hasInline) {
        value = inlineValue;
    } else if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        error = option + " needs a value";
        return false;
    }
    if (value.empty()) {
        error = option + " needs a value";
        return false;
    }
    return true;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args)
{
    ParsedArguments parsed;
    Arguments& a = parsed.arguments;
    const CommandRule* rule = nullptr;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool isOption = !optionsEnded && word.size() > 1 && word[0] == '-';
        if (!isOption) {
            if (!rule && a.command.empty()) {
                rule = FindRule(word);
                if (!rule)
                    return Fail("unknown command \"" + word + "\"; see kovractl --help");
                a.command = word;
            } else {
                a.operands.push_back(word);
            }
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = word.find('=');
        const bool hasInline = word.rfind("--", 0) == 0 && equals != std::string::npos;
        const std::string name = hasInline ? word.substr(0, equals) : word;
        const std::string inlineValue = hasInline ? word.substr(equals + 1) : std::string();
        const std::string where = rule ? std::string(" for ") + rule->name : std::string();
        std::string error;

        if (name == "--help" || name == "-h") {
            a.help = true;
        } else if (name == "--version" && !rule) {
            a.version = true;
        } else if (name == "--port" && rule && rule->port) {
            std::string port;
            if (!TakeValue(args, i, name, inlineValue, hasInline, port, error))
                return Fail(error);
            if (!rule->manyPorts && !a.ports.empty())
                return Fail("--port is taken once" + where);
            a.ports.push_back(port);
        } else if (name == "--json" && rule && rule->json && !hasInline) {
            a.json = true;
        } else if (name == "--watch" && rule && rule->watch && !hasInline) {
            a.watch = true;
        } else if ((name == "-o" || name == "--output") && rule && rule->output) {
            if (!a.output.empty())
                return Fail(name + " is taken once");
            if (!TakeValue(args, i, name, inlineValue, hasInline, a.output, error))
                return Fail(error);
        } else if (name == "--journal" && rule && rule->journal) {
            if (!a.journal.empty())
                return Fail("--journal is taken once");
            if (!TakeValue(args, i, name, inlineValue, hasInline, a.journal, error))
                return Fail(error);
        } else {
            std::string message = "unknown option " + name;
            message += where;
            message += "; see kovractl ";
            if (rule)
                message += a.command + " ";
            message += "--help";
            return Fail(message);
        }
    }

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
