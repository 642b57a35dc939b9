// Applying per-channel lookup tables to 8-bit RGB pixels, the core of the
// curves and levels previews: each colour goes through its own table and
// then through a master table. Display-free; large images are split over a
// few threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using ByteTable = std::array<std::uint8_t, 256>;

/// One table per colour, already composed with the master table.
struct RgbTables
{
    ByteTable red;
    ByteTable green;
    ByteTable blue;
};

/// The identity table.
ByteTable IdentityTable();

/// A 256-entry byte table from an integer table: values limited to 0..255,
/// entries missing at the end (a short table) map their input to itself.
ByteTable ToByteTable(const std::vector<int>& table);

/// The tables that map each colour c to master[colour_c[c]].
RgbTables ComposeRgbTables(const ByteTable& master, const ByteTable& red, const ByteTable& green,
                           const ByteTable& blue);

/// Writes dst[i] = tables(src[i]) for pixelCount pixels of three bytes, red
/// first. src and dst may be the same buffer. threads 0 picks a count from
/// the machine and the image size; small images run on the calling thread.
void ApplyRgbTables(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixelCount,
                    const RgbTables& tables, unsigned threads = 0);
