// Small pictures for document tests.
#include "docview/image_files.h"

#include "docview/clipboard_image_document.h"
#include "docview/image_document.h"
#include "docview/save_path_chooser.h"

#include <cstdlib>

#include <wx/docview.h>

namespace lumenade_test {

// Each pixel is (x*30, y*40, 200 - 10x - 10y), cast to bytes, which wrap modulo 256. With the
// default 8 by 6 size the largest values are 210, 200 and 200, and the smallest blue is 80, so
// nothing wraps. For example, (1, 2) becomes (30, 80, 170).
wxImage MakeTestImage(int w, int h)
{
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 30), static_cast<unsigned char>(y * 40),
                         static_cast<unsigned char>(200 - x * 10 - y * 10));
    }
    // The corner is overwritten with pure red after the gradient is filled in.
    image.SetRGB(0, 0, 255, 0, 0);
    return image;
}

// The toolkit picks the handler by MIME type, and its result is returned unchanged.
bool WriteImage(const wxImage& image, const std::string& path, const wxString& mimeType)
{
    return image.SaveFile(wxString::FromUTF8(path), mimeType);
}

int MaxPixelDifference(const wxImage& a, const wxImage& b)
{
    // 256 lies above any real byte difference, whose largest value is 255, so it marks images that
    // cannot be compared.
    if (!a.IsOk() || !b.IsOk() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return 256;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    // n counts the three colour bytes of each pixel; any alpha data is not compared.
    const size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    int worst = 0;
    for (size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(int(p[i]) - int(q[i])));
    return worst;
}

double MeanPixelDifference(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return 256;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    const size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(int(p[i]) - int(q[i]));
    // The sum of the absolute byte differences is divided by the number of colour bytes, so
    // identical images give 0.
    return sum / static_cast<double>(n);
}

std::string TransparentGif()
{
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0,
        '!', 0xf9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
    // The length comes from sizeof, so the zero bytes inside the data are kept.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// One visible template is registered per image file type, all sharing one view class, which
// defaults to wxView; then a hidden clipboard template with filter "*" is added and returned.
wxDocTemplate* AddImageTemplates(wxDocManager& manager, wxClassInfo* viewClass)
{
    if (!viewClass)
        viewClass = CLASSINFO(wxView);
    for (const SaveFileType& t : ImageFileTypes())
        new wxDocTemplate(&manager, t.description, t.filter, "", t.defaultExt, t.typeName,
                          "ImageView", CLASSINFO(ImageDocument), viewClass, wxTEMPLATE_VISIBLE);
    return new wxDocTemplate(&manager, "Clipboard Image", "*", "", "", UnknownImageType(),
                             "ImageView", CLASSINFO(ClipboardImageDocument), viewClass,
                             wxTEMPLATE_INVISIBLE);
}

}  // namespace lumenade_test
