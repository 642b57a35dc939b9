// JPEG writing for the application and the tools: quality 95 with colour at
// full resolution (4:4:4) and the picture's own resolution in the header.
// The toolkit's writer uses quality 75 unless told otherwise and always
// halves the colour resolution, which visibly softens saturated edges of a
// photograph that is saved again and again.
#pragma once

#include <string>
#include <wx/imagjpeg.h>

class wxOutputStream;

namespace lmimage {

/// The quality every JPEG is written at, unless the image's quality option
/// says otherwise.
constexpr int kJpegQuality = 95;

/// Writes the image's RGB pixels as a baseline JPEG. On failure returns false
/// and, when "error" is given, the library's message.
bool WriteJpeg(const wxImage& image, wxOutputStream& stream, int quality, std::string* error);

/// The toolkit's JPEG handler with WriteJpeg as its writer: reading is the
/// toolkit's own. Registered in place of wxJPEGHandler.
class FullQualityJpegHandler : public wxJPEGHandler
{
public:
    bool SaveFile(wxImage* image, wxOutputStream& stream, bool verbose = true) override;
};

}  // namespace lmimage
