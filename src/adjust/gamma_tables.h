// Gamma correction of 8-bit RGB pixels through one 256-entry table per
// band.
#pragma once

#include <cstddef>

namespace lumenade {

/// Entry i is the output for input byte i: pow(i / 256, 1 / gamma) * 256,
/// truncated toward zero and clamped to 0..255 (a result that is not a
/// number counts as 0). Gamma 1 gives the identity.
void MakeGammaTable(unsigned char table[256], double gamma);

/// Writes pixels RGB pixels of source through the three bands' gamma tables
/// into destination (which may be source itself). Large runs are split over
/// a few threads; parts > 0 asks for that many whatever the size.
void ApplyGammaTables(const unsigned char* source, unsigned char* destination,
                      std::size_t pixels, double gammaRed, double gammaGreen, double gammaBlue,
                      unsigned parts = 0);

}  // namespace lumenade
