// libFuzzer target: the tools' argument parser. The input is split at
// newlines into argv tokens and parsed with the common switches and a set of
// tool switches like the real tools'.
#include "tool_arguments.h"
#include "imaging/tool_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args;
    std::string token;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.push_back(token);
            token.clear();
        } else {
            token += static_cast<char>(data[i]);
        }
    }
    args.push_back(token);

    lmtool::ToolArguments parser;
    bool flag = false;
    double value = 0;
    long a = 0, b = 0;
    std::vector<double> list;
    parser.AddFlag("-V", &flag);
    parser.AddFlag("-90", &flag);
    parser.AddSwitch("-g", [&](lmtool::ArgCursor& c) { value = c.NextDouble(); });
    parser.AddSwitch("-go", [&](lmtool::ArgCursor& c) { value = c.NextDouble(); });
    parser.AddSwitch("-S", [&](lmtool::ArgCursor& c) {
        a = c.NextInt();
        b = c.NextInt();
    });
    parser.AddSwitch("-N", [&](lmtool::ArgCursor& c) { a = c.NextInt(); });
    parser.AddSwitch("-s", [&](lmtool::ArgCursor& c) {
        for (long i = 0; i < a && i < 64; ++i)
            list.push_back(c.NextDouble());
    });
    try {
        const lmtool::CommonOptions o = parser.Parse(args);
        if (o.input.empty())
            __builtin_trap();  // the parser promises an input
    } catch (const lmtool::ToolError& e) {
        if (e.ExitCode() != lmtool::kExitUsage)
            __builtin_trap();
        if (std::string(e.what()).find('\n') != std::string::npos)
            __builtin_trap();  // messages stay on one line
    }
    return 0;
}
