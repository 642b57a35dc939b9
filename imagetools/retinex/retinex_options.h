// What the Retinex engine is asked to do: the mode, the scales and the
// post-processing switches of its command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumenade::retinex {

enum class RetinexMode { Scenic, Portrait, HighContrast };

/// One surround of the multi-scale Retinex: a Gaussian sigma in pixels and
/// the share of that scale in the result.
struct RetinexScale {
    double sigma;
    double weight;
};

struct RetinexOptions {
    RetinexMode mode = RetinexMode::Scenic;
    /// Scales from -N/-s/-w, weights as given; empty means the engine's own
    /// (5, 20 and 240 with equal weights). Portrait mode ignores them.
    std::vector<RetinexScale> scales;
    std::optional<double> gain;    ///< -g: contrast, 175 is neutral
    std::optional<double> offset;  ///< -go: brightness, -0.575 is neutral
    bool colorRestoration = true;  ///< -c turns it off
    bool autoLevels = false;       ///< -A on, -A0 off
    double sharpen = 0.0;          ///< -S amount, 0 off
    double gamma = 1.0;            ///< -G output gamma, 1 off
    bool whiteBalance = true;      ///< -X on, -x off
    bool blackBalance = false;     ///< -B
    bool negative = false;         ///< -R: the input is a negative
    bool detectPriorEditing = true;  ///< -T on, -t off
    bool verbose = true;           ///< -v makes the engine quiet
};

/// The largest scale count -N accepts: more than a command line can carry.
constexpr int kMaxScaleCount = 1000000;

/// Pairs the sigmas and weights of -s and -w into scales. Sigmas are taken
/// by size (a negative one as its magnitude, 0 as no surround at all) and
/// limited to the widest surround computed; weights may be negative. Returns
/// false with a message in `error` when the lists differ in length from each
/// other or from `count`, a number is not finite, or the weights add up to 0.
bool MakeScales(int count, const std::vector<double>& sigmas, const std::vector<double>& weights,
                std::vector<RetinexScale>& scales, std::string& error);

/// The scales the engine runs with for these options: the portrait scales in
/// portrait mode, else the given ones or the defaults; weights scaled to sum 1.
std::vector<RetinexScale> EffectiveScales(const RetinexOptions& options);

}  // namespace lumenade::retinex
