// Command-line parsing shared by the tool programs.
#include "tool_arguments.h"

#include "imaging/tool_error.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace lmtool {

namespace {

// The digits of a number: blanks around it are tolerated (a caller may pass
// a "%6.3f" text as a single argument, padding included) and so is one
// leading '+'. Empty when nothing is left.
std::string NumberText(const std::string& text)
{
    // Only spaces and tabs count as blanks. from_chars accepts no '+', so one is stripped here: "
    // +1.5 " becomes "1.5".
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    std::string t = text.substr(first, last - first + 1);
    if (t[0] == '+')
        t.erase(0, 1);
    // A second sign, as in "++2", leaves nothing valid, so it is refused here.
    if (!t.empty() && t[0] == '+')
        return {};
    return t;
}

}  // namespace

bool ParseDouble(const std::string& text, double& value)
{
    const std::string t = NumberText(text);
    if (t.empty())
        return false;
    double v = 0;
    const char* end = t.data() + t.size();
    // from_chars ignores the locale. The fixed format refuses exponents, so "1e3" stops at 'e' and
    // then fails the end check. An out-of-range value sets ec.
    auto res = std::from_chars(t.data(), end, v, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ParseInt(const std::string& text, long& value)
{
    const std::string t = NumberText(text);
    if (t.empty())
        return false;
    long v = 0;
    const char* end = t.data() + t.size();
    // A value outside the range of long sets ec, and "1.5" stops at the dot, so both fail.
    auto res = std::from_chars(t.data(), end, v, 10);
    if (res.ec != std::errc() || res.ptr != end)
        return false;
    value = v;
    return true;
}

ArgCursor::ArgCursor(const std::vector<std::string>& args, size_t next, std::string switchName)
    : m_args(args), m_next(next), m_switch(std::move(switchName))
{
}

std::string ArgCursor::NextString()
{
    // Each call takes the next token, whatever it looks like; Parse carries on from Position()
    // once the handler returns.
    if (m_next >= m_args.size())
        throw UsageError("missing value after " + m_switch);
    return m_args[m_next++];
}

double ArgCursor::NextDouble()
{
    const std::string text = NextString();
    double v = 0;
    if (!ParseDouble(text, v))
        throw UsageError("the value of " + m_switch + " is not a number: " + Quoted(text));
    return v;
}

long ArgCursor::NextInt()
{
    const std::string text = NextString();
    long v = 0;
    if (!ParseInt(text, v))
        throw UsageError("the value of " + m_switch + " is not a whole number: " + Quoted(text));
    return v;
}

namespace {

// Parse handles these tokens itself before it looks at tool switches, so a tool handler under one
// of these names would never be called.
const char* const kCommonSwitches[] = {"-fB", "-fJ", "-fT", "-fP", "-i", "-o", "-O", "-u"};

bool IsCommon(const std::string& token)
{
    for (const char* s : kCommonSwitches)
        if (token == s)
            return true;
    return false;
}

}  // namespace

void ToolArguments::AddSwitch(const std::string& token, Handler handler)
{
    // Empty tokens, common switches and repeated tokens all throw logic_error, which marks a
    // programming error rather than a usage error.
    if (token.empty() || IsCommon(token) || m_switches.count(token))
        throw std::logic_error("switch defined twice: " + token);
    m_switches[token] = std::move(handler);
}

void ToolArguments::AddFlag(const std::string& token, bool* flag)
{
    // The pointer is copied into the handler, so the flag must still exist when Parse runs.
    AddSwitch(token, [flag](ArgCursor&) { *flag = true; });
}

CommonOptions ToolArguments::Parse(int argc, const char* const* argv) const
{
    std::vector<std::string> args;
    // argv[0], the program name, is skipped. A null entry becomes an empty token, which is then
    // reported as an unexpected argument.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return Parse(args);
}

CommonOptions ToolArguments::Parse(const std::vector<std::string>& args) const
{
    CommonOptions opts;
    bool haveFormat = false, haveInput = false, haveOutFile = false, haveOutDir = false,
         haveProgress = false;

    // Each common switch may appear once. The four format switches share one flag, so "-fB -fJ"
    // fails as the output format given twice.
    auto once = [](bool& seen, const std::string& token) {
        if (seen)
            throw UsageError(token + " given more than once");
        seen = true;
    };

    size_t i = 0;
    while (i < args.size()) {
        const std::string& token = args[i++];
        // The cursor starts just past the switch, and i jumps to its position afterwards, so "-i
        // -x.png" takes "-x.png" as the input value.
        ArgCursor cursor(args, i, token);
        if (token == "-fB" || token == "-fJ" || token == "-fT" || token == "-fP") {
            once(haveFormat, "the output format");
            opts.format = token == "-fB"   ? OutputFormat::Bmp
                          : token == "-fJ" ? OutputFormat::Jpeg
                          : token == "-fT" ? OutputFormat::Tiff
                                           : OutputFormat::Ppm;
        } else if (token == "-i") {
            once(haveInput, token);
            opts.input = cursor.NextString();
        } else if (token == "-o") {
            once(haveOutFile, token);
            opts.outputFile = cursor.NextString();
        } else if (token == "-O") {
            once(haveOutDir, token);
            opts.outputDir = cursor.NextString();
        } else if (token == "-u") {
            once(haveProgress, token);
            opts.progressFile = cursor.NextString();
        } else {
            auto it = m_switches.find(token);
            if (it == m_switches.end()) {
                // A token starting with '-' that no table knows is an unknown switch; any other
                // token, including an empty one, is a stray argument.
                if (!token.empty() && token[0] == '-')
                    throw UsageError("unknown switch " + Quoted(token));
                throw UsageError("unexpected argument " + Quoted(token));
            }
            it->second(cursor);
        }
        i = cursor.Position();
    }

    // An -i with an empty value counts as no input.
    if (!haveInput || opts.input.empty())
        throw UsageError("no input file given (-i)");
    if (haveOutFile && haveOutDir)
        throw UsageError("give either -o or -O, not both");
    if (haveOutFile && opts.outputFile.empty())
        throw UsageError("the output file name (-o) is empty");
    // Only -o selects file mode; -O alone, or neither switch, selects directory mode.
    opts.directoryMode = !haveOutFile;
    return opts;
}

}  // namespace lmtool
