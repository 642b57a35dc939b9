// The image file handlers in the order that decides how a file's format is
// recognised, the TIFF library's message handlers, and the clean-up every
// loaded picture gets before it enters a document.
#pragma once

#include <cstdarg>
#include <functional>

#include <wx/string.h>

class wxImage;

/// Registers the XPM, PNG, JPEG, GIF, PNM and TIFF handlers after the
/// toolkit's own BMP, then installs LogTIFFError and LogTIFFWarning as the TIFF
/// library's message handlers. Safe to call more than once.
void InitImageHandlers();

/// The zlib level a picture is saved as PNG at, unless its own option says
/// otherwise: about a twentieth larger than the library's default and three
/// to four times as fast on a photograph.
constexpr int kPngCompressionLevel = 3;

/// The TIFF library's message handlers: the text goes to the error or warning
/// log (shown to the user) when TIFF messages are shown, else to the debug log.
void LogTIFFError(const char* module, const char* format, va_list args);
void LogTIFFWarning(const char* module, const char* format, va_list args);

/// "<module>: Error, <message>." or "<module>: Warning, <message>.".
wxString FormatTIFFMessage(const char* module, bool error, const char* format, va_list args);

/// Where the handlers ask whether TIFF messages are shown to the user. The
/// default reads the "ShowTIFFErrors" program setting.
void SetShowTIFFMessagesQuery(std::function<bool()> query);

/// Brings a freshly loaded picture to the form the program works on: three
/// bytes a pixel (transparency flattened onto white) and no load options
/// that would make a later save drop colour or fail.
void NormaliseLoadedImage(wxImage& image);
