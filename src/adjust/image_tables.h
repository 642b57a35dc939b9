// Lookup tables and pixel copies between a source image and the working
// image of an adjustment dialog, written in place into the working image's
// pixel buffer (which the document's history image shares).
#pragma once

#include "adjust/rgb_tables.h"

class ImageDocument;
class wxImage;

/// Writes the source's pixels through the tables into the target. Nothing
/// happens, and false comes back, unless both images are valid and of the
/// same size.
bool ApplyTablesToImage(const wxImage* source, wxImage* target, const RgbTables& tables);

/// A live preview of the tables: like ApplyTablesToImage, but where the
/// document's views show the target, only the pixels they show are written
/// (a preview step then costs what the views show, not the whole picture).
/// The whole target is written when the document is null or a view shows
/// some other picture; ApplyTablesToImage finishes it on OK.
bool PreviewTablesOnImage(ImageDocument* document, const wxImage* source, wxImage* target,
                          const RgbTables& tables);

/// Copies the source's pixels into the target, on the same terms.
bool CopyImagePixels(const wxImage* source, wxImage* target);
