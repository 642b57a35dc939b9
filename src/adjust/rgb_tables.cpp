// Applying per-channel lookup tables to 8-bit RGB pixels.
#include "adjust/rgb_tables.h"

#include <algorithm>
#include <functional>
#include <system_error>
#include <thread>

namespace {

/// Below this many pixels a second thread costs more than it saves.
constexpr std::size_t kPixelsPerThread = 1u << 20;
constexpr unsigned kMaxThreads = 8;

void ApplyRange(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels,
                const RgbTables& t)
{
    for (std::size_t i = 0; i < pixels; ++i, src += 3, dst += 3) {
        const std::uint8_t r = src[0], g = src[1], b = src[2];
        dst[0] = t.red[r];
        dst[1] = t.green[g];
        dst[2] = t.blue[b];
    }
}

}  // namespace

ByteTable IdentityTable()
{
    ByteTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i);
    return table;
}

ByteTable ToByteTable(const std::vector<int>& table)
{
    ByteTable bytes = IdentityTable();
    const std::size_t n = std::min<std::size_t>(table.size(), 256);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(std::clamp(table[i], 0, 255));
    return bytes;
}

RgbTables ComposeRgbTables(const ByteTable& master, const ByteTable& red, const ByteTable& green,
                           const ByteTable& blue)
{
    RgbTables tables;
    for (int i = 0; i < 256; ++i) {
        tables.red[i] = master[red[i]];
        tables.green[i] = master[green[i]];
        tables.blue[i] = master[blue[i]];
    }
    return tables;
}

void ApplyRgbTables(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixelCount,
                    const RgbTables& tables, unsigned threads)
{
    if (!src || !dst || pixelCount == 0)
        return;
    if (threads == 0) {
        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t wanted = pixelCount / kPixelsPerThread;
        threads = static_cast<unsigned>(
            std::min<std::size_t>({wanted, hardware, kMaxThreads}));
    }
    threads = std::max(1u, static_cast<unsigned>(std::min<std::size_t>(threads, pixelCount)));
    if (threads == 1) {
        ApplyRange(src, dst, pixelCount, tables);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    const std::size_t chunk = pixelCount / threads;
    std::size_t start = 0;
    try {
        for (unsigned i = 0; i + 1 < threads; ++i) {
            workers.emplace_back(ApplyRange, src + 3 * start, dst + 3 * start, chunk,
                                 std::cref(tables));
            start += chunk;
        }
    } catch (const std::system_error&) {
        // No more threads to be had: this thread does the rest.
    }
    ApplyRange(src + 3 * start, dst + 3 * start, pixelCount - start, tables);
    for (std::thread& worker : workers)
        worker.join();
}
