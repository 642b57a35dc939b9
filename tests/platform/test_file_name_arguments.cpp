// Command-line file names reach the program byte for byte, UTF-8 or not.
#include "platform/file_name_arguments.h"

#include "platform/command_quote.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/strconv.h>

TEST(FileNameArguments, EveryNameComesBackAsItsOwnBytes)
{
    // The toolkit's file-name conversion, as the program has it once started.
    wxMBConvUTF8 fileNames(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxMBConv* const kept = wxConvFileName;
    wxConvFileName = &fileNames;

    const char* names[] = {"lumenade", "/photos/caf\xe9.jpg", "/photos/caf\xc3\xa9.jpg",
                           "/photos/\xff\xfe raw.tif", "-not an option.png", ""};
    FileNameArguments args(6, const_cast<char**>(names));
    ASSERT_EQ(args.Argv()[6], nullptr);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const wxString name(args.Argv()[i]);
        EXPECT_EQ(std::string(name.fn_str()), names[i]);
    }
    // The two spellings of "café" stay two names.
    EXPECT_NE(wxString(args.Argv()[1]), wxString(args.Argv()[2]));

    // And they reach a tool's command line unchanged.
    const wxString command = lumenade::QuoteCommandArgument("/bin/tool") + " -i " +
                             lumenade::QuoteCommandArgument(args.Argv()[1]) + " -o " +
                             lumenade::QuoteCommandArgument(args.Argv()[3]);
    const std::vector<std::string> expected = {"/bin/tool", "-i", names[1], "-o", names[3]};
    EXPECT_EQ(lumenade::CommandArgumentBytes(command), expected);
    wxConvFileName = kept;
}
