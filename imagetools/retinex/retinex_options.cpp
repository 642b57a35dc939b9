// The scales of the Retinex engine.
#include "retinex/retinex_options.h"

#include <algorithm>
#include <cmath>

namespace lumenade::retinex {

namespace {

// The widest surround computed; far beyond any photograph's size, where the
// surround is flat already, it keeps the filter set-up bounded.
constexpr double kMaxSigma = 100000.0;

std::string CountText(std::size_t n, const char* what)
{
    return std::to_string(n) + " " + what;
}

}  // namespace

bool MakeScales(int count, const std::vector<double>& sigmas, const std::vector<double>& weights,
                std::vector<RetinexScale>& scales, std::string& error)
{
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    if (sigmas.size() != n || weights.size() != n) {
        error = "-N " + std::to_string(count) + " needs " + CountText(n, "sigmas") + " after -s and " +
                CountText(n, "weights") + " after -w; found " + CountText(sigmas.size(), "sigmas") +
                " and " + CountText(weights.size(), "weights");
        return false;
    }
    double sum = 0;
    std::vector<RetinexScale> made;
    for (std::size_t k = 0; k < n; ++k) {
        if (!std::isfinite(sigmas[k]) || !std::isfinite(weights[k])) {
            error = "the sigmas after -s and the weights after -w must be numbers";
            return false;
        }
        // The Gaussian depends on sigma squared: a negative sigma is the
        // surround of its size, 0 the pixel itself. Beyond kMaxSigma every
        // surround is as flat as it gets.
        const double sigma = std::min(std::fabs(sigmas[k]), kMaxSigma);
        sum += weights[k];
        made.push_back({sigma, weights[k]});
    }
    if (!(sum != 0) || !std::isfinite(sum)) {
        error = "the weights after -w add up to 0";
        return false;
    }
    scales = std::move(made);
    return true;
}

std::vector<RetinexScale> EffectiveScales(const RetinexOptions& options)
{
    std::vector<RetinexScale> scales;
    if (options.mode == RetinexMode::Portrait)
        // Faces: no fine surround, which would dig into skin texture.
        scales = {{15.0, 1.0}, {80.0, 1.0}, {250.0, 1.0}};
    else if (!options.scales.empty())
        scales = options.scales;
    else
        scales = {{5.0, 1.0}, {20.0, 1.0}, {240.0, 1.0}};
    double sum = 0;
    for (const auto& s : scales)
        sum += s.weight;
    for (auto& s : scales)
        s.weight /= sum;
    return scales;
}

}  // namespace lumenade::retinex
