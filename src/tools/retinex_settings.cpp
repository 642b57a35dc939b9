// The Retinex settings record: defaults, copying, the scales' text form and
// the engine switches.
#include "tools/retinex_settings.h"

#include <cmath>

#include "platform/c_number_format.h"

using lumenade::FormatCNumber;

const wxString RetinexModeNames[RETINEX_MODE_COUNT] = {
    wxS("Scenic Mode"),
    wxS("Portrait Mode"),
    wxS("High-Contrast Mode"),
};

wxString RetinexModeName(int processmode)
{
    // Guards the array index, so an out-of-range mode read from a file gives an empty name instead
    // of a read past the table.
    if (processmode < 0 || processmode >= RETINEX_MODE_COUNT)
        return wxString();
    return RetinexModeNames[processmode];
}

RetinexSettings::RetinexSettings()
{
    SetDefaultScales(scales);
}

// Delegating to operator=, which skips loadscratch, leaves the copy's loadscratch at its member
// default of null.
RetinexSettings::RetinexSettings(const RetinexSettings& other)
{
    *this = other;
}

RetinexSettings& RetinexSettings::operator=(const RetinexSettings& other)
{
    // Self-assignment returns at once; every field is copied one by one, so a field added to the
    // class must be added here too or copies will silently keep its default.
    if (this == &other)
        return *this;
    // loadscratch belongs to a read in progress on this record only.
    useblackbalance = other.useblackbalance;
    usewisdom = other.usewisdom;
    alwaysuseal = other.alwaysuseal;
    usegain = other.usegain;
    useoffset = other.useoffset;
    colorrestoration = other.colorrestoration;
    processnegative = other.processnegative;
    processmode = other.processmode;
    verbose = other.verbose;
    alwayssharpen = other.alwayssharpen;
    alwaysgamma = other.alwaysgamma;
    autodetnegoff = other.autodetnegoff;
    gain = other.gain;
    offset = other.offset;
    sharpnessfactor = other.sharpnessfactor;
    gammafactor = other.gammafactor;
    usecustomscales = other.usecustomscales;
    scales = other.scales;
    usewhitebalance = other.usewhitebalance;
    return *this;
}

void RetinexSettings::SetDefaultScales(RetinexScaleParamList& list)
{
    // The list is cleared first, so any scales already in it are replaced, not extended.
    list.clear();
    list.push_back({5.0, 1.0});
    list.push_back({20.0, 1.0});
    list.push_back({240.0, 1.0});
}

void RetinexSettings::GetScaleStrings(const RetinexScaleParamList& list, int& count,
                                      wxString& sigmas, wxString& weights)
{
    count = 0;
    sigmas.clear();
    weights.clear();

    double sum = 0.0;
    // First pass: count the entries and sum the weights; the second pass divides by that sum.
    // Weights 1, 1, 2 sum to 4 and give "0.250000 0.250000 0.500000".
    for (const RetinexScaleParam& scale : list) {
        ++count;
        sum += scale.weight;
    }
    // Weights so large that their sum overflows cannot be divided by it:
    // such a list is treated as one whose weights add up to nothing.
    if (sum == 0.0 || !std::isfinite(sum)) {
        count = 0;
        return;
    }

    for (const RetinexScaleParam& scale : list) {
        sigmas += FormatCNumber("%f ", scale.sigma);
        weights += FormatCNumber("%f ", scale.weight / sum);
    }
    // Drops the blank after the last number; the list cannot be empty here, since an empty list
    // sums to 0.0 and returned above.
    sigmas.RemoveLast();
    weights.RemoveLast();
}

// The default record gives " -m -A0 -PS -S 0 -G 1.0 -T -N 3 -s 5.000000 20.000000 240.000000 -w
// 0.333333 0.333333 0.333333 -X".
wxString RetinexSettings::BuildCommandLine() const
{
    wxString line;
    line += usewisdom ? " -M" : " -m";
    line += alwaysuseal ? " -A" : " -A0";
    if (usegain)
        line += FormatCNumber(" -g %5f", gain);
    if (useoffset)
        line += FormatCNumber(" -go %5f", offset);
    if (!colorrestoration)
        line += " -c";
    if (processnegative)
        line += " -R";
    // A mode outside the enum adds no -P switch but still gets the scale switches below, since it
    // is not portrait.
    switch (processmode) {
    case RETINEX_MODE_SCENIC:
        line += " -PS";
        break;
    case RETINEX_MODE_PORTRAIT:
        line += " -PP";
        break;
    case RETINEX_MODE_HIGH_CONTRAST:
        line += " -PC";
        break;
    default:
        break;
    }
    if (!verbose)
        line += " -v";
    line += alwayssharpen ? FormatCNumber(" -S %5f", sharpnessfactor) : wxString(" -S 0");
    line += alwaysgamma ? FormatCNumber(" -G %5f", gammafactor) : wxString(" -G 1.0");
    line += autodetnegoff ? " -T" : " -t";

    // Portrait mode passes no scale switches at all.
    if (processmode != RETINEX_MODE_PORTRAIT) {
        int count = 0;
        wxString sigmas, weights;
        GetScaleStrings(scales, count, sigmas, weights);
        // The defaults also stand in when custom scales are on but unusable: an empty list or
        // weights summing to 0 give count 0.
        if (!usecustomscales || count < 1) {
            // The record's own list stays as the user left it.
            RetinexScaleParamList defaults;
            SetDefaultScales(defaults);
            GetScaleStrings(defaults, count, sigmas, weights);
        }
        line += FormatCNumber(" -N %d", count);
        line += " -s " + sigmas;
        line += " -w " + weights;
    }

    line += usewhitebalance ? " -X" : " -x";
    if (useblackbalance)
        line += " -B";
    return line;
}
