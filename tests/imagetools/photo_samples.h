// Small drawn photographs for the tests of orientation and metadata: a
// picture of six coloured blocks stored as a camera stores it for each EXIF
// orientation, with known camera tags, and JPEGs whose EXIF block is damaged.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

namespace phototest {

extern const char kMake[];
extern const char kModel[];
extern const char kDateTimeOriginal[];

/// Width and height of one block, and the blocks across and down.
constexpr int kBlock = 8;
constexpr int kColumns = 3;
constexpr int kRows = 2;

/// The drawn picture the right way up: 3 x 2 blocks of 8 pixels, six colours.
wxImage UprightPicture();

/// The pixels a camera stores for the upright picture with this EXIF
/// orientation (made with the toolkit's own turns and mirrors).
wxImage StoredPicture(int orientation);

/// Bytes of a JPEG or TIFF file (type) of StoredPicture(orientation) whose
/// EXIF holds the orientation, kMake, kModel and kDateTimeOriginal.
std::string CameraFile(int orientation, wxBitmapType type);

/// Whether the picture shows the blocks of the upright picture from block
/// column firstColumn and row firstRow on, each block whole (a crop along
/// block edges shows fewer); negated for a negative of it.
testing::AssertionResult ShowsBlocks(const wxImage& image, int firstColumn = 0, int firstRow = 0,
                                     bool negated = false);

/// The tags of a saved file, read with the metadata library directly.
struct FileTags
{
    std::string make, model, dateTimeOriginal;
    long orientation = 0;  ///< 0 when absent
    long pixelWidth = 0, pixelHeight = 0;
    bool hasExif = false;
    bool hasThumbnail = false;
};
FileTags ReadFileTags(const std::string& bytes);

/// Expects kMake, kModel and kDateTimeOriginal, Orientation 1 and the size.
void ExpectCameraTags(const FileTags& tags, int width, int height);

/// A camera file to open: its orientation and format.
struct Source
{
    int orientation;
    wxBitmapType type;
};
/// JPEG and TIFF files, each with the eight orientations.
std::vector<Source> AllSources();
/// "Jpeg6", "Tiff1", ...
std::string SourceName(const testing::TestParamInfo<Source>& info);

/// How a JPEG's EXIF block is damaged.
enum class ExifDamage { Truncated, HugeEntryCount, LoopOfDirectories, SubDirectoryLoop };

/// A JPEG of the upright picture whose EXIF block is damaged that way.
std::string DamagedExifJpeg(ExifDamage damage);

/// The picture of an encoded file, read by the toolkit's handlers.
wxImage DecodeBytes(const std::string& bytes);

}  // namespace phototest
