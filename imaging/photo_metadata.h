// The metadata of a photograph (EXIF, IPTC, XMP and the ICC colour profile):
// read from a JPEG, TIFF or PNG file, kept beside the picture while it is
// worked on, and written back into the JPEG, TIFF and PNG files saved from
// it. Display-free; the metadata library stays behind this interface.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <wx/image.h>

class wxOutputStream;

namespace lmimage {

struct MetadataBlocks;

/// The metadata of one photograph, as kept: the EXIF of the picture itself
/// (no thumbnail, no further pages, none of the tags that describe how the
/// file stored its pixels), IPTC, XMP and the ICC profile. A value; copies
/// share the same unchanging data.
class PhotoMetadata
{
public:
    PhotoMetadata();
    ~PhotoMetadata();
    PhotoMetadata(const PhotoMetadata&);
    PhotoMetadata& operator=(const PhotoMetadata&);

    bool IsEmpty() const;
    /// The text of one EXIF, IPTC or XMP tag by its key ("Exif.Image.Make",
    /// "Iptc.Application2.Caption", "Xmp.dc.title"); empty when absent.
    std::string Tag(const std::string& key) const;
    /// The ICC profile's bytes, empty when there is none.
    std::vector<unsigned char> IccProfile() const;

private:
    friend struct MetadataAccess;
    std::shared_ptr<const MetadataBlocks> m_blocks;
};

/// What reading a file's metadata gave.
struct MetadataRead
{
    /// Empty when the file has none, is of another format, or its metadata
    /// is damaged.
    PhotoMetadata metadata;
    /// The EXIF orientation (1 to 8) of the stored pixels, 1 when the file
    /// gives none or an invalid one. Taken from a damaged block too, when it
    /// could be read there.
    int orientation = 1;
    /// Set when the metadata is damaged and was left out: why (one line).
    std::string damage;
};

/// Reads the metadata of a JPEG, TIFF or PNG file in memory; other formats
/// have none. Never throws: damaged metadata gives an empty metadata and the
/// reason in damage.
MetadataRead ReadPhotoMetadata(const unsigned char* data, size_t size);

/// Writes the metadata into a JPEG, TIFF or PNG file in memory (any other
/// format is left as it is), in place of what the file holds, with the EXIF
/// orientation 1 (the pixels are upright) and the picture's width and height
/// as its pixel dimensions. On failure the file is unchanged and error says
/// why.
bool EmbedPhotoMetadata(const PhotoMetadata& metadata, std::vector<unsigned char>& file, int width,
                        int height, std::string* error);

/// Encodes the picture with the registered handler of "type" into stream,
/// with the metadata when the format carries it (JPEG, TIFF, PNG). Metadata
/// that cannot be written is left out, the picture is written all the same,
/// and warning (when given) says why. False when the picture itself could
/// not be written.
bool SavePictureWithMetadata(const wxImage& image, wxOutputStream& stream, wxBitmapType type,
                             const PhotoMetadata& metadata, std::string* warning);

}  // namespace lmimage
