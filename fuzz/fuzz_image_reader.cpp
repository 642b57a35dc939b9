// libFuzzer target: the image reader, from the structure and size checks
// through the toolkit's decoders, for every format.
#include "imaging/image_probe.h"
#include "imaging/tool_error.h"
#include "tool_image.h"
#include "touch_pixels.h"

#include <cstddef>
#include <cstdint>
#include <wx/init.h>
#include <wx/log.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static wxInitializer init(*argc, *argv);
    if (!init.IsOk())
        return 1;
    wxLog::EnableLogging(false);
    lmtool::InitImageHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Sizes that would pass the memory check on a big machine are real
    // allocations; keep each run within the fuzzer's memory limit.
    const lmtool::ImageProbe probe = lmtool::ProbeImage(data, size);
    if (probe.error.empty() && probe.decodeBytes > (uint64_t(256) << 20))
        return 0;
    try {
        lmtool::Image image = lmtool::DecodeImage(data, size, "fuzz");
        if (image.IsEmpty() || uint64_t(image.Width()) != probe.width)
            __builtin_trap();
        TouchEveryByte(image.Data(), size_t(image.Width()) * image.Height() * 3);
    } catch (const lmtool::ToolError&) {
    }
    return 0;
}
