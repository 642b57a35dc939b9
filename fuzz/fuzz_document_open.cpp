// libFuzzer target: the application's own open path, every image handler as
// the application registers them at start-up, through the call its image
// document reads a file's picture with.
#include "docview/image_handlers.h"

#include "imaging/image_probe.h"
#include "touch_pixels.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The toolkit without its windows: reading needs no display. libFuzzer
    // ignores the result, so a failed start ends the run here.
    wxApp::SetInstance(new wxAppConsole);
    static wxInitializer init(*argc, *argv);
    if (!init.IsOk()) {
        std::fprintf(stderr, "the toolkit did not start\n");
        std::abort();
    }
    wxLog::EnableLogging(false);
    InitImageHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Sizes that would pass the memory check on a big machine are real
    // allocations; keep each run within the fuzzer's memory limit.
    const lmtool::ImageProbe probe = lmtool::ProbeImage(data, size);
    if (probe.error.empty() && probe.decodeBytes > (uint64_t(256) << 20))
        return 0;
    wxMemoryInputStream stream(data, size);
    wxImage image;
    const PictureRead read = ReadDocumentPicture(stream, wxString(), image);
    if (read.ok != image.IsOk() || (read.ok && read.error.size()) || (!read.ok && read.error.empty()))
        __builtin_trap();
    if (!read.ok)
        return 0;
    if (image.HasAlpha() || image.HasMask() || uint64_t(image.GetWidth()) != probe.width)
        __builtin_trap();  // documents get plain RGB pictures of the probed size
    TouchEveryByte(image.GetData(), size_t(image.GetWidth()) * image.GetHeight() * 3);
    return 0;
}
