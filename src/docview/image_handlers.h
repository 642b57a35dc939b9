// The image file handlers in the order that decides how a file's format is
// recognised, the TIFF library's message handlers, reading a document's
// picture, and the clean-up every loaded picture gets before it enters a
// document.
#pragma once

#include <cstdarg>
#include <functional>

#include <wx/string.h>

#include "imaging/photo_metadata.h"

class wxImage;
class wxInputStream;

/// Registers the BMP, XPM, PNG, JPEG, GIF, PNM and TIFF handlers the tools
/// read with too (their structure and memory checks come first), then
/// installs LogTIFFError and LogTIFFWarning as the TIFF library's message
/// handlers. Safe to call more than once.
void InitImageHandlers();

/// What reading a document's picture gave: on success the MIME type of the
/// handler that read it; on failure why it could not be read (a sentence,
/// "Truncated JPEG data.").
struct PictureRead
{
    bool ok = false;
    wxString mimeType;
    wxString error;
    /// The photograph's metadata, the EXIF orientation the picture was
    /// turned upright by (1 for none), and why the metadata was left out when
    /// it is damaged.
    lmimage::PhotoMetadata metadata;
    int orientation = 1;
    wxString metadataDamage;
};

/// Reads the picture of a document from the stream, as opening a file does:
/// with the handler of mimeType when that one can read the stream, else with
/// the first handler that can. A picture that does not fit in memory beside
/// its display is refused before anything is decoded; the picture comes
/// back upright by its EXIF orientation and normalised (NormaliseLoadedImage).
PictureRead ReadDocumentPicture(wxInputStream& stream, const wxString& mimeType, wxImage& image);

/// The TIFF library's message handlers: the text goes to the error or warning
/// log (shown to the user) when TIFF messages are shown, else to the debug log.
void LogTIFFError(const char* module, const char* format, va_list args);
void LogTIFFWarning(const char* module, const char* format, va_list args);

/// "<module>: Error, <message>." or "<module>: Warning, <message>.".
wxString FormatTIFFMessage(const char* module, bool error, const char* format, va_list args);

/// Where the handlers ask whether TIFF messages are shown to the user; until
/// it is set they are not. The application sets it to read the
/// "ShowTIFFErrors" program setting when it starts.
void SetShowTIFFMessagesQuery(std::function<bool()> query);

/// The error shown when a picture file cannot be opened: "Unable to open
/// file", the path and the reason, one a line.
wxString UnableToOpenText(const wxString& path, const wxString& reason);

/// Brings a freshly loaded picture to the form the program works on: three
/// bytes a pixel (transparency flattened onto white) and no load options
/// that would make a later save drop colour or fail.
void NormaliseLoadedImage(wxImage& image);
