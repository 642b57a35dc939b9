// Gamma correction tables for 8-bit pixels, one per colour band.
#pragma once

#include "adjust/rgb_tables.h"

namespace lumenade {

/// Entry i is the output for input byte i: pow(i / 256, 1 / gamma) * 256,
/// truncated toward zero and clamped to 0..255 (a result that is not a
/// number counts as 0). Gamma 1 gives the identity.
void MakeGammaTable(unsigned char table[256], double gamma);

/// The three bands' gamma tables, for ApplyRgbTables.
RgbTables GammaTables(double gammaRed, double gammaGreen, double gammaBlue);

}  // namespace lumenade
