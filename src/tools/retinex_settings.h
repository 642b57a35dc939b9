// The options of the Retinex engine that the application manages, the list of
// Retinex scales and the display names of the process modes.
#pragma once

#include <vector>

#include <wx/string.h>

/// One Retinex scale. Weights need not sum to one: the engine's text form
/// divides them by their sum.
struct RetinexScaleParam
{
    double sigma;
    double weight;
};

/// The scales of one settings record, in order. Held by value, so copying a
/// list copies every pair and two lists never share one.
using RetinexScaleParamList = std::vector<RetinexScaleParam>;

/// What the settings-file reader collects while one file is read; defined by
/// the reader.
struct RetinexLoadScratch;

/// Process modes of the engine (the value of RetinexSettings::processmode).
enum RetinexProcessMode
{
    RETINEX_MODE_SCENIC = 0,
    RETINEX_MODE_PORTRAIT = 1,
    RETINEX_MODE_HIGH_CONTRAST = 2
};

/// Number of entries of RetinexModeNames.
constexpr int RETINEX_MODE_COUNT = 3;

/// Display names of the process modes, indexed by the mode: "Scenic Mode",
/// "Portrait Mode", "High-Contrast Mode". Check the mode lies in 0..2 first.
extern const wxString RetinexModeNames[RETINEX_MODE_COUNT];

/// The display name of a mode, empty for a value outside 0..2.
wxString RetinexModeName(int processmode);

/// The ranges the settings dialog takes for the record's numbers (a read of
/// the settings file stores whatever number it finds): the gain (contrast)
/// and the offset (brightness) within their bounds, the sharpness and gamma
/// factors above 0 with no upper bound.
constexpr double RETINEX_GAIN_MIN = 0.0;
constexpr double RETINEX_GAIN_MAX = 1500.0;
constexpr double RETINEX_OFFSET_MIN = -4.0;
constexpr double RETINEX_OFFSET_MAX = 0.0;
constexpr double RETINEX_FACTOR_MIN = 0.0;  ///< exclusive

/// Every option of the Retinex engine that the application manages. A plain
/// value: copies are fully independent.
class RetinexSettings
{
public:
    /// The built-in defaults, with the scales (5, 1), (20, 1), (240, 1).
    RetinexSettings();
    /// Copies every field but loadscratch, which starts null.
    RetinexSettings(const RetinexSettings& other);
    /// Copies every field but loadscratch, which keeps its value.
    RetinexSettings& operator=(const RetinexSettings& other);
    ~RetinexSettings() = default;

    /// Replaces the list's contents with (5, 1), (20, 1), (240, 1).
    static void SetDefaultScales(RetinexScaleParamList& list);

    /// The engine's text form of a scale list: the count, the sigmas and the
    /// weights divided by their sum, each "%f" and separated by one blank.
    /// An empty list, or one whose weights sum to 0.0 (or to no finite
    /// number), gives 0 and two empty texts.
    static void GetScaleStrings(const RetinexScaleParamList& list, int& count,
                                wxString& sigmas, wxString& weights);

    /// The engine switches expressing this record, each starting with a blank.
    wxString BuildCommandLine() const;

    // The engine's settings file "retinex.rc" (tools/retinex_settings_file.*).
    // An empty path means the default file of the application's settings.

    /// Reads the file into this record; false (record unchanged) when it
    /// cannot be opened. Only the keys present change, and the scale list is
    /// always rebuilt from the file's last "sigma" and "weights" lines.
    bool Load(const wxString& path = wxString());
    /// Merges this record into the file, keeping its other lines, with the
    /// previous file as "retinexrc.bak"; true when the new file is in place.
    bool Save(const wxString& path = wxString()) const;
    /// Applies one line; false only for a key the engine does not know.
    bool SetOption(const wxString& key, const wxString& value);
    /// The scale keys of one read ("numscales", "sigma", "weights").
    static bool SetScaleOption(RetinexLoadScratch& scratch, const wxString& key,
                               const wxString& value);
    /// Rebuilds the scale list from what a read collected.
    static void ApplyLoadedScales(const RetinexLoadScratch& scratch, RetinexScaleParamList& list);

    /// Set only while the settings file is being read; never copied.
    RetinexLoadScratch* loadscratch = nullptr;
    bool useblackbalance = false;
    bool usewisdom = false;
    bool alwaysuseal = false;
    bool usegain = false;
    bool useoffset = false;
    bool colorrestoration = true;
    bool processnegative = false;
    int processmode = RETINEX_MODE_SCENIC;
    bool verbose = true;
    bool alwayssharpen = false;
    bool alwaysgamma = false;
    bool autodetnegoff = true;
    double gain = 175.0;
    double offset = -0.575;
    double sharpnessfactor = 0.2;
    double gammafactor = 1.4;
    bool usecustomscales = false;
    RetinexScaleParamList scales;
    bool usewhitebalance = true;
};
