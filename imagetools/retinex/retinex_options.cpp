// The scales of the Retinex engine.
#include "retinex/retinex_options.h"

#include <algorithm>

namespace lumenade::retinex {

namespace {

// The largest sigma accepted; far beyond any photograph's size, it only keeps
// the filter set-up bounded.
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
        if (!(sigmas[k] > 0 && sigmas[k] <= kMaxSigma)) {
            error = "every sigma after -s must be greater than 0 and at most 100000";
            return false;
        }
        if (!(weights[k] >= 0)) {
            error = "the weights after -w must not be negative";
            return false;
        }
        sum += weights[k];
        made.push_back({sigmas[k], weights[k]});
    }
    if (!(sum > 0)) {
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
