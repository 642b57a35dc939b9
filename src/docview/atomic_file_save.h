// The application's saves: a picture file is replaced only once its new
// contents are completely on disk, through the one atomic writer of the
// program and its tools (imaging/atomic_file_writer.h, where its rules for
// permissions and symbolic links are written).
#pragma once

#include <functional>

#include <wx/string.h>

class wxOutputStream;

class AtomicFileSave
{
public:
    /// Writes the new contents; false when it failed.
    using Writer = std::function<bool(wxOutputStream& stream)>;

    /// Writes path through writer, after removing from the target's folder
    /// what earlier saves and tool runs that were killed midway left there.
    /// A symbolic link is followed, so the file it names is replaced. On
    /// failure the target is untouched, no temporary file is left, and error
    /// (when given) says why.
    static bool Write(const wxString& path, const Writer& writer, wxString* error = nullptr);
};
