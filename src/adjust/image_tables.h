// Lookup tables and pixel copies between a source image and the working
// image of an adjustment dialog, written in place into the working image's
// pixel buffer (which the document's history image shares).
#pragma once

#include "adjust/rgb_tables.h"

class wxImage;

/// Writes the source's pixels through the tables into the whole target,
/// under the busy cursor. Nothing happens, and false comes back, unless both
/// images are valid and of the same size.
bool ApplyTablesToImage(const wxImage* source, wxImage* target, const RgbTables& tables);

/// Copies the source's pixels into the target, on the same terms.
bool CopyImagePixels(const wxImage* source, wxImage* target);
