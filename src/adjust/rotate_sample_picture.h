// The sample picture of the rotate dialog's previews, as XPM image data.
#pragma once

/// 48 x 48 pixels in the XPM text format: dark, asymmetric shapes on a
/// white background.
const char* const* RotateSamplePicture();
