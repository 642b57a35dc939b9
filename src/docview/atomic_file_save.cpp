// The application's saves, through the atomic writer.
#include "docview/atomic_file_save.h"

#include "imaging/atomic_file_writer.h"
#include "imaging/tool_error.h"
#include "platform/stale_temp_files.h"

#include <string>

#include <wx/ffile.h>
#include <wx/wfstream.h>

bool AtomicFileSave::Write(const wxString& path, const Writer& writer, wxString* error)
{
    auto fail = [&](const wxString& message) {
        if (error)
            *error = message;
        return false;
    };
    try {
        lmtool::AtomicFileWriter file(std::string(path.fn_str()));
        // Stale temporaries are cleared from the folder of the writer's target, before this save
        // adds its own.
        lumenade::RemoveStaleTempFiles(lmtool::FolderOf(file.Target()));
        wxFFile stream(file.Stream());
        bool written;
        {
            // The inner scope ends the output stream, flushing it, before the file is detached.
            wxFFileOutputStream out(stream);
            written = writer(out) && out.IsOk();
        }
        // Detached so that wxFFile's destructor does not close the writer's stream.
        stream.Detach();
        // Returning before Commit leaves the target as it was.
        if (!written)
            return fail("The image could not be written to '" + path + "'");
        file.Commit();
        return true;
    } catch (const lmtool::ToolError& e) {
        return fail(wxString(e.what(), *wxConvFileName));
    }
}
