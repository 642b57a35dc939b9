// Splitting a run of pixels into parts that a few threads work on at once.
#include "adjust/pixel_parts.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "docview/zoomed_drawing.h"

namespace lumenade {

unsigned PixelParts(std::size_t pixels, unsigned requested)
{
    const std::size_t most = std::max<std::size_t>(pixels, 1);
    if (requested > 0)
        return static_cast<unsigned>(std::min<std::size_t>(requested, most));
    // The display's fill bands are the processors this program may run on,
    // at most four: the same limit suits these passes.
    const std::size_t bySize = std::max<std::size_t>(pixels / kMinPixelsPerPart, 1);
    return static_cast<unsigned>(std::min<std::size_t>(DisplayFillBands(), bySize));
}

void RunParts(unsigned parts, const std::function<void(unsigned)>& part)
{
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < parts; ++i) {
        try {
            helpers.emplace_back(part, i);
        } catch (const std::system_error&) {
            part(i);  // no thread to be had: this one does the part itself
        }
    }
    if (parts > 0)
        part(0);
    for (std::thread& t : helpers)
        t.join();
}

}  // namespace lumenade
