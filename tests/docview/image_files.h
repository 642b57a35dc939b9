// Small pictures for document tests: made in the test, written with the
// toolkit's handlers, compared pixel by pixel.
#pragma once

#include <string>

#include <wx/image.h>

class wxClassInfo;
class wxDocManager;
class wxDocTemplate;

namespace lumenade_test {

/// A w x h picture whose pixels all differ (a gradient with a red corner).
wxImage MakeTestImage(int w = 8, int h = 6);

/// Writes image to path as mimeType; false on failure.
bool WriteImage(const wxImage& image, const std::string& path, const wxString& mimeType);

/// Largest difference of any byte, or 256 when the sizes differ.
int MaxPixelDifference(const wxImage& a, const wxImage& b);

/// Mean difference of the bytes, or 256 when the sizes differ.
double MeanPixelDifference(const wxImage& a, const wxImage& b);

/// A 1 x 1 GIF whose only pixel is transparent.
std::string TransparentGif();

/// The document templates the application registers (document class
/// ImageDocument, the last hidden one ClipboardImageDocument), on manager,
/// with views of viewClass. Returns the hidden clipboard template.
wxDocTemplate* AddImageTemplates(wxDocManager& manager, wxClassInfo* viewClass = nullptr);

}  // namespace lumenade_test
