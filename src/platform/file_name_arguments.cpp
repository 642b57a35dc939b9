// Command-line arguments converted as file names.
#include "platform/file_name_arguments.h"

#include <wx/strconv.h>

FileNameArguments::FileNameArguments(int argc, char** argv)
{
    // Bytes that are not valid UTF-8 become private-use characters, which the same conversion
    // turns back into the original bytes.
    const wxMBConvUTF8 fileNames(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    for (int i = 0; i < argc; ++i) {
        wxWCharBuffer wide = fileNames.cMB2WC(argv[i]);
        // A failed conversion is kept as an empty string, so argc still matches the entries.
        m_converted.push_back(wide.data() ? wide : wxWCharBuffer(L""));
    }
    // The pointers are taken in a second pass, once m_converted has its final size.
    for (wxWCharBuffer& arg : m_converted)
        m_argv.push_back(arg.data());
    // The argv convention requires a null entry after the last argument.
    m_argv.push_back(nullptr);
}
