// Build-time helper: turns the splash picture, kept as a PNG in the sources,
// into the 24-bit BMP the program shows at start-up. Needs no display.
#include <cstdio>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s input.png output.bmp\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(argv[1]), wxBITMAP_TYPE_PNG))
        return 1;
    // The splash is opaque: no alpha in a 24-bit bitmap.
    image.ClearAlpha();
    image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
    return image.SaveFile(wxString::FromUTF8(argv[2]), wxBITMAP_TYPE_BMP) ? 0 : 1;
}
