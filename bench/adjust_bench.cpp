// Time of one curves or levels preview pass over a large picture: composing
// the tables and writing every pixel through them, on one thread and on the
// threads the program picks, and the channel histogram the levels dialog
// counts when it opens. Run by hand: adjust_bench [megapixels].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "adjust/levels_math.h"
#include "adjust/rgb_tables.h"

namespace {

template <class F>
double Seconds(F&& f, int runs)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best)
            best = took.count();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const double megapixels = argc > 1 ? std::atof(argv[1]) : 50.0;
    const std::size_t pixels = static_cast<std::size_t>(megapixels * 1e6);
    std::vector<std::uint8_t> source(3 * pixels);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    std::vector<std::uint8_t> target(source.size());

    std::uint8_t value[256], red[256], green[256], blue[256];
    BuildLevelsTable(value, 10, 1.2, 240, 0, 255);
    BuildLevelsTable(red, 0, 0.8, 255, 5, 250);
    BuildLevelsTable(green, 20, 1.0, 255, 0, 255);
    BuildLevelsTable(blue, 0, 1.0, 200, 0, 255);
    const auto bytes = [](const std::uint8_t* t) {
        ByteTable table;
        for (int i = 0; i < 256; ++i)
            table[i] = t[i];
        return table;
    };
    const RgbTables tables =
        ComposeRgbTables(bytes(value), bytes(red), bytes(green), bytes(blue));

    const double one = Seconds([&] { ApplyRgbTables(source.data(), target.data(), pixels, tables, 1); }, 3);
    const double many = Seconds([&] { ApplyRgbTables(source.data(), target.data(), pixels, tables); }, 3);
    int counts[256];
    const double histogram = Seconds([&] { CountChannelLevels(source.data(), pixels, kLevelsChannelValue, counts); }, 3);
    std::printf("%.1f MP: preview %.3f s on one thread, %.3f s on the program's threads "
                "(ratio %.2f against one thread); Value histogram %.3f s (ratio %.2f against "
                "the one-thread preview)\n",
                megapixels, one, many, many / one, histogram, histogram / one);
    return 0;
}
