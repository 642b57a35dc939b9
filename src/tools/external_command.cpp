// One tool run: exchange files, the progress dialog, and the result image.
#include "tools/external_command.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "docview/image_document.h"
#include "imaging/bmp_codec.h"
#include "imaging/image_reader.h"
#include "docview/image_view.h"
#include "tools/command_line.h"
#include "tools/command_progress_dialog.h"
#include "tools/external_command_process.h"
#include "tools/temp_files.h"

namespace {

/// Removes the files it holds when it goes, silently: a file that cannot be
/// removed is left behind. The names go at once, in order. Freeing the pages
/// of an exchange image, which happens when its last reference goes, takes
/// tens of milliseconds; each file is held open while its name is removed,
/// and a thread of its own lets go of them while the new picture is drawn.
class ExchangeFiles
{
public:
    ~ExchangeFiles()
    {
        std::vector<int> held;
        for (const wxString& path : m_paths) {
            if (path.empty())
                continue;
            const wxScopedCharBuffer name = path.fn_str();
            const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
            if (::unlink(name) == 0 && fd >= 0)
                held.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
        if (held.empty())
            return;
        try {
            std::thread([held] {
                for (int fd : held)
                    ::close(fd);
            }).detach();
        } catch (const std::system_error&) {
            for (int fd : held)
                ::close(fd);
        }
    }
    void Add(const wxString& path) { m_paths.push_back(path); }

private:
    std::vector<wxString> m_paths;
};

/// Writes the image as a plain 24-bit BMP into the file made for it: no
/// alpha channel, whatever options the image carries from its own file. The
/// rows go out from the image's own pixels in large blocks, with no copy of
/// the picture: on a large photograph this write is a good part of the run.
/// The file is empty, and is not truncated when it is opened: on ext4 a file
/// truncated to nothing and written again has its data sent to the disk when
/// it is closed (a guard for files replaced in place), which on a large
/// picture costs tens of milliseconds here and again when the file is removed,
/// for a file that lives only as long as the run.
bool WriteExchangeImage(const wxImage& image, const wxString& path)
{
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return false;
    }
    FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        return false;
    }
    const bool written = lmtool::EncodeBmp24(image, out);
    return std::fclose(out) == 0 && written;
}

/// Reads the tool's result, a BMP, decoding it straight from the file's
/// pages in the cache: the decoded picture is the only copy made. The tool
/// has ended when this runs, so nothing changes the file under the mapping.
/// False when the file holds no readable BMP.
bool ReadExchangeImage(const wxString& path, wxImage& image)
{
    const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t size = size_t(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ::madvise(map, size, MADV_SEQUENTIAL);
            const lmtool::ReadResult result = lmtool::ReadImageData(
                static_cast<const unsigned char*>(map), size, image, lmtool::ReadOptions());
            ok = result.ok && result.format == lmtool::ImageFormat::Bmp && image.IsOk();
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

ExternalCommand::ExternalCommand(ImageDocument* document, const wxString& name)
    : wxCommand(false, name), m_document(document)
{
}

ExternalCommand::~ExternalCommand() = default;

void ExternalCommand::SetCommandLine(CommandLine* commandLine)
{
    m_commandLine.reset(commandLine);
}

void ExternalCommand::EnableDocument(bool enable)
{
    ImageDocument* document = m_document.get();
    if (!enable) {
        if (!document)
            return;
        document->SetBusy(true);
        m_disabledViews.clear();
        for (wxObject* object : document->GetViews()) {
            if (auto* view = dynamic_cast<ImageView*>(object)) {
                view->Enable(false);
                m_disabledViews.emplace_back(view);
            }
        }
        return;
    }
    if (document)
        document->SetBusy(false);
    // Only the views disabled above: a view opened during the run was never
    // disabled, and one closed during it is gone.
    for (wxWeakRef<ImageView>& view : m_disabledViews)
        if (view)
            view->Enable(true);
    m_disabledViews.clear();
}

bool ExternalCommand::Do()
{
    if (!m_commandLine)
        return false;
    ImageDocument* document = m_document.get();
    if (!document || document->GetBusyCount() > 0)
        return false;
    const wxImage* current = document->GetCurrentImage();
    if (!current || !current->IsOk())
        return false;

    // What runs of the program killed during a tool run left behind goes
    // first; this run's files are removed when it ends.
    RemoveLeftoverExchangeFiles();
    ExchangeFiles files;
    wxString source, destination, progress;
    const bool named = MakeTempFileName("LMS", source) && (files.Add(source), true) &&
                       MakeTempFileName("LMD", destination) && (files.Add(destination), true) &&
                       lumenade::MakeProgressFileName(progress) && (files.Add(progress), true);
    if (!named) {
        wxLogError("%s: could not create a temporary file for the tool; nothing was run.",
                   GetName());
        return false;
    }
    if (!WriteExchangeImage(*current, source)) {
        wxLogError("%s: could not write the image for the tool to \"%s\"; nothing was run.",
                   GetName(), source);
        return false;
    }
    return RunTool(source, destination, progress);
}

bool ExternalCommand::RunTool(const wxString& source, const wxString& destination,
                              const wxString& progress)
{
    const wxString command = m_commandLine->Build(source, destination, false, progress);

    auto* dialog = new CommandProgressDialog(nullptr, command, &m_result, progress);
    EnableDocument(false);
    dialog->Show(true);
    dialog->WaitForCompletion();
    EnableDocument(true);

    // After a forced cancel the tool may still run and hold the exchange
    // files: stop all of it before they are removed.
    const long pid = dialog->GetProcessId();
    if (pid != 0 && ExternalCommandProcess::IsRunning(pid))
        ExternalCommandProcess::KillGroup(pid);
    dialog->Destroy();

    if (m_result != 0)
        return false;  // the progress dialog has shown the tool's log

    ImageDocument* document = m_document.get();
    if (!document)
        return false;  // closed while the tool ran
    auto* image = new wxImage;
    bool loaded;
    {
        wxLogNull quiet;  // reported below, in the user's terms
        loaded = ReadExchangeImage(destination, *image);
    }
    if (!loaded) {
        delete image;
        wxLogError("%s: the tool ended without producing a readable image; "
                   "the picture is unchanged.",
                   GetName());
        return false;
    }
    document->AddImage(image);
    return true;
}
