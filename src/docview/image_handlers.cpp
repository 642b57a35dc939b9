// Image file handlers, TIFF message handlers and load normalisation.
#include "docview/image_handlers.h"

#include "imaging/image_reader.h"
#include "imaging/tiff_options.h"

#include <cstdio>
#include <vector>

#include <tiffio.h>
#include <wx/image.h>
#include <wx/imagtiff.h>
#include <wx/log.h>

namespace {

std::function<bool()>& ShowTIFFMessagesQuery()
{
    static std::function<bool()> query;
    return query;
}

bool ShowTIFFMessages()
{
    const auto& query = ShowTIFFMessagesQuery();
    return query && query();
}

void LogTIFFMessage(const char* module, bool error, const char* format, va_list args)
{
    const wxString text = FormatTIFFMessage(module, error, format, args);
    if (!ShowTIFFMessages())
        wxLogDebug("%s", text);
    else if (error)
        wxLogError("%s", text);
    else
        wxLogWarning("%s", text);
}

// The sentence of a reason from the reader ("truncated BMP data").
wxString Sentence(const std::string& reason)
{
    wxString text = wxString::FromUTF8(reason);
    if (!text.empty())
        text[0] = wxToupper(text[0]);
    return text + ".";
}

// How documents read their pictures: the display's bitmap of 4 bytes a
// pixel must fit beside the picture. A file that ends early is refused, as
// any other the handler cannot read whole.
lmtool::ReadOptions DocumentReadOptions()
{
    lmtool::ReadOptions options;
    options.extraBytesPerPixel = 4;
    options.showWarnings = true;
    return options;
}

}  // namespace

void InitImageHandlers()
{
    lmtool::RegisterImageHandlers();
    // The toolkit's TIFF handler installs its own message handlers when it is
    // created; ours replace them.
    TIFFSetErrorHandler(LogTIFFError);
    TIFFSetWarningHandler(LogTIFFWarning);
}

PictureRead ReadDocumentPicture(wxInputStream& stream, const wxString& mimeType, wxImage& image)
{
    PictureRead read;
    const lmtool::ReadResult result =
        lmtool::LoadImageStream(stream, mimeType, image, DocumentReadOptions(), &read.mimeType);
    read.ok = result.ok;
    if (!result.ok) {
        read.error = Sentence(result.error);
        return read;
    }
    read.metadata = result.metadata;
    read.orientation = result.orientation;
    read.metadataDamage = wxString::FromUTF8(result.metadataDamage);
    NormaliseLoadedImage(image);
    return read;
}

wxString UnableToOpenText(const wxString& path, const wxString& reason)
{
    return "Unable to open file\n" + path + "\n" + reason;
}

wxString FormatTIFFMessage(const char* module, bool error, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
    if (size > 0)
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
    // Library texts and file names are bytes of any encoding: take them as
    // UTF-8 when they are, else byte for byte.
    auto text = [](const char* bytes) {
        wxString s = wxString::FromUTF8(bytes);
        return s.empty() && bytes && *bytes ? wxString(bytes, wxConvISO8859_1) : s;
    };
    return text(module ? module : "") + (error ? ": Error, " : ": Warning, ") +
           text(buffer.data()) + ".";
}

void LogTIFFError(const char* module, const char* format, va_list args)
{
    LogTIFFMessage(module, true, format, args);
}

void LogTIFFWarning(const char* module, const char* format, va_list args)
{
    LogTIFFMessage(module, false, format, args);
}

void SetShowTIFFMessagesQuery(std::function<bool()> query)
{
    ShowTIFFMessagesQuery() = std::move(query);
}

void NormaliseLoadedImage(wxImage& image)
{
    if (!image.IsOk())
        return;
    if (image.HasMask() && !image.HasAlpha())
        image.InitAlpha();  // masked pixels become transparent
    if (image.HasAlpha()) {
        unsigned char* rgb = image.GetData();
        const unsigned char* alpha = image.GetAlpha();
        const size_t pixels = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned a = alpha[i];
            for (int c = 0; c < 3; ++c) {
                unsigned char& v = rgb[i * 3 + c];
                v = static_cast<unsigned char>((v * a + 255u * (255u - a) + 127u) / 255u);
            }
        }
        image.ClearAlpha();
    }
    image.SetMask(false);

    // A grey, bilevel or palette TIFF remembers its layout and compression
    // in the options, and the TIFF writer would use them again for a
    // picture now in colour.
    if (image.HasOption(wxIMAGE_OPTION_TIFF_SAMPLESPERPIXEL) ||
        image.HasOption(wxIMAGE_OPTION_TIFF_BITSPERSAMPLE) ||
        image.HasOption(wxIMAGE_OPTION_TIFF_PHOTOMETRIC) ||
        image.HasOption(wxIMAGE_OPTION_TIFF_COMPRESSION))
        lmimage::SetRgbTiffOptions(image);
    // Likewise the PNG writer keeps a grey format or a bit depth it was given.
    if (image.HasOption(wxIMAGE_OPTION_PNG_FORMAT))
        image.SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_COLOUR);
    if (image.HasOption(wxIMAGE_OPTION_PNG_BITDEPTH))
        image.SetOption(wxIMAGE_OPTION_PNG_BITDEPTH, 8);
}
