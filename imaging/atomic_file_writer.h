// Writes a file under a temporary name in the same folder and moves it into
// place only when everything was written and flushed to the disk, so a reader
// never sees half a file and a failed write leaves whatever was there before.
// The application's saves and the tools' outputs are written this way. A
// process stopped by SIGTERM, SIGINT or SIGHUP removes its temporary files
// before it ends; what a process killed outright leaves behind carries its
// process id in the name (".lmtool-PID-HEX.tmp"), for a later clean-up.
//
// A symbolic link at the path is followed: the file it names is replaced and
// the link stays as it was, as an editor's save keeps a link the user made.
// A link that names nothing is replaced by the file.
#pragma once

#include <cstdio>
#include <string>

namespace lmtool {

class AtomicFileWriter
{
public:
    /// Creates the temporary file beside the file "path" names; throws a
    /// failure ToolError when it cannot, or when what is there is not a
    /// regular file.
    explicit AtomicFileWriter(std::string path);
    /// Removes the temporary file unless Commit succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// The open temporary file (fully buffered).
    FILE* Stream() { return m_file; }

    /// Closes the temporary file, checks that every byte reached the disk and
    /// renames it over the target. A replaced file keeps its permission bits;
    /// a new one gets those of any new file of the user's (0666 less the
    /// umask). Throws a failure ToolError on any error, and the target is then
    /// untouched.
    void Commit();

    /// The path as given.
    const std::string& Path() const { return m_path; }
    /// The file that is replaced: the path, or the file its link names.
    const std::string& Target() const { return m_target; }

private:
    std::string m_path;
    std::string m_target;
    std::string m_tempPath;
    FILE* m_file = nullptr;
    bool m_committed = false;
    static constexpr unsigned kUnknownMode = ~0u;
    unsigned m_mode = kUnknownMode;  // permission bits the target gets
    int m_slot = -1;  // of the stop signals' guard, -1 for none
};

/// The folder part of a path: "." for a bare name, "/" for a file in the root.
std::string FolderOf(const std::string& path);

/// Writes "bytes" to "path" through an AtomicFileWriter.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace lmtool
