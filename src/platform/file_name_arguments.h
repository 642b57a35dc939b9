// The program's command-line arguments for the toolkit's start-up. They are
// file names, so they are converted as the toolkit converts file names
// (UTF-8, any byte that is not UTF-8 kept as a stand-in character that turns
// back into the same byte), not by the locale, which drops such a name.
#pragma once

#include <vector>

#include <wx/buffer.h>

class FileNameArguments
{
public:
    FileNameArguments(int argc, char** argv);

    /// argc + 1 entries, the last null; valid while this object lives.
    wchar_t** Argv() { return m_argv.data(); }

private:
    std::vector<wxWCharBuffer> m_converted;
    std::vector<wchar_t*> m_argv;
};
