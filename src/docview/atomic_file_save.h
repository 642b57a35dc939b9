// Replaces a file only once its new contents are completely on disk: the
// contents go to a temporary file in the target's folder, which is renamed
// over the target when writing, flushing and closing all succeeded.
#pragma once

#include <functional>

#include <wx/string.h>

class wxOutputStream;

class AtomicFileSave
{
public:
    /// Writes the new contents; false when it failed.
    using Writer = std::function<bool(wxOutputStream& stream)>;

    /// Writes path through writer. An existing target keeps its permissions
    /// (a symbolic link is followed, so the file it names is replaced); a new
    /// file gets the usual permissions for the user's umask. On failure the
    /// target is untouched, no temporary file is left, and error (when given)
    /// says why.
    static bool Write(const wxString& path, const Writer& writer, wxString* error = nullptr);
};
