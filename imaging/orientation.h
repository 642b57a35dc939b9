// The eight EXIF orientations: how the rows and columns a file stores lie in
// the picture a viewer shows, and turning decoded pixels upright.
#pragma once

class wxImage;

namespace lmimage {

/// True for the orientations 5 to 8, whose upright picture has the stored
/// width as its height.
bool OrientationSwapsSides(int orientation);

/// The orientation still to apply to the pixels the TIFF reader gives:
/// libtiff already makes the flips of 2, 3 and 4 itself, and reads 5 to 8 as
/// their partners without the swap of rows and columns (5 as 1, 6 as 2, 7
/// as 3, 8 as 4), which leaves a transpose (5, 7) or a transverse (6, 8).
int OrientationAfterTiffReader(int orientation);

/// Replaces the pixels of a picture decoded as stored by the upright picture
/// that the EXIF orientation (1 to 8) describes; 1 and values outside 1..8
/// change nothing. The new pixels need a second buffer of the picture's size
/// while they are made; false, and the picture unchanged, when there is no
/// memory for it.
bool OrientUpright(wxImage& image, int orientation);

}  // namespace lmimage
