// The Retinex engine: multi-scale Retinex with colour restoration, rendered
// into a real photograph rather than the flat grey of the textbook formula.
#pragma once

#include "retinex/retinex_options.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace lumenade::retinex {

/// An 8-bit RGB picture in memory, three bytes a pixel (R, G, B), rows
/// `stride` bytes apart. The engine works on it in place.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::uint8_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
};

/// What one run found out, for the engine's report.
struct RetinexReport {
    bool priorEditingFound = false;  ///< the picture looked already enhanced
    double inputMedian = 0;          ///< median luminance before, 0-255
    double outputMedian = 0;         ///< median luminance after, 0-255
};

class RetinexEngine {
public:
    explicit RetinexEngine(RetinexOptions options);

    /// Enhances the image in place. `progress` (may be empty) is called with
    /// percentages from 0 to 99 as the work advances, from the calling
    /// thread. Needs about 10 bytes a pixel of working memory; throws
    /// std::bad_alloc when that cannot be had.
    RetinexReport Run(RgbImage image, const std::function<void(int)>& progress = {}) const;

    const RetinexOptions& Options() const { return options_; }

private:
    RetinexOptions options_;
};

}  // namespace lumenade::retinex
