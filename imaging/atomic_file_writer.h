// Writes a file under a temporary name in the same folder and moves it into
// place only when everything was written, so a reader never sees half a file
// and a failed write leaves whatever was there before. A tool stopped by
// SIGTERM, SIGINT or SIGHUP removes the temporary file before it ends.
#pragma once

#include <cstdio>
#include <string>

namespace lmtool {

class AtomicFileWriter
{
public:
    /// Creates the temporary file beside "path"; throws a failure ToolError
    /// when it cannot.
    explicit AtomicFileWriter(std::string path);
    /// Removes the temporary file unless Commit succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// The open temporary file (fully buffered).
    FILE* Stream() { return m_file; }

    /// Closes the temporary file, checks that every byte reached it and
    /// renames it to the final path. A file already at that path is replaced
    /// (the directory entry, never what a link points to) and its permission
    /// bits are kept. Throws a failure ToolError on any error.
    void Commit();

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_tempPath;
    FILE* m_file = nullptr;
    bool m_committed = false;
    int m_slot = -1;  // of the stop signals' guard, -1 for none
};

/// The folder part of a path: "." for a bare name, "/" for a file in the root.
std::string FolderOf(const std::string& path);

/// Writes "bytes" to "path" through an AtomicFileWriter.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace lmtool
