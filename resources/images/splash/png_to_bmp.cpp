// Build-time helper: turns the splash picture, kept as a PNG in the sources,
// into the 24-bit BMP the program shows at start-up. Needs no display.
#include <cstdio>
#include <cstdlib>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// A toolkit assertion here is a fault in this helper: fail the build step
// with the message instead of printing it and carrying on.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    std::fprintf(stderr, "%s:%d: assertion \"%s\" failed in %s(): %s\n",
                 static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(func.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s input.png output.bmp\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxSetAssertHandler(FailOnAssert);
    wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(argv[1]), wxBITMAP_TYPE_PNG))
        return 1;
    // The splash is opaque: no alpha in a 24-bit bitmap.
    if (image.HasAlpha())
        image.ClearAlpha();
    image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
    return image.SaveFile(wxString::FromUTF8(argv[2]), wxBITMAP_TYPE_BMP) ? 0 : 1;
}
