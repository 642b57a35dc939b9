// Helpers of the tool-program tests: running programs by argv, small test
// images and a plain reader of the 24-bit BMPs the tools write.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tooltest {

struct RunResult
{
    int code = -1;  ///< exit code, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

/// Starts argv[0] with exactly these arguments (no shell), its standard
/// output and error on the given descriptors (-1: inherited); its pid.
pid_t StartProgram(const std::vector<std::string>& argv, int out = -1, int err = -1);

/// Runs argv[0] with exactly these arguments (no shell) and waits for it.
RunResult RunProgram(const std::vector<std::string>& argv);

/// Runs a tool program through the spawner, as the application does:
/// lmspawn.exe <bin>/<tool>.exe args...
RunResult RunTool(const std::string& tool, const std::vector<std::string>& args);

/// Path of a program in the runnable build tree.
std::string BinPath(const std::string& program);

/// A small RGB image, 3 bytes a pixel, rows top to bottom.
struct Rgb
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    /// A black width x height image.
    static Rgb Blank(int width, int height)
    {
        return {width, height, std::vector<unsigned char>(size_t(width) * height * 3)};
    }

    unsigned char* At(int x, int y) { return &pixels[(size_t(y) * width + x) * 3]; }
    const unsigned char* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
    bool operator==(const Rgb& o) const
    {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
};

/// A width x height image whose pixels all differ (so any misplaced pixel
/// shows).
Rgb Pattern(int width, int height);

/// Bytes of an uncompressed 24-bit bottom-up BMP, written independently of
/// the code under test.
std::string BmpBytes(const Rgb& image);

/// Reads an uncompressed 24-bit BMP; an empty image when it is not one.
Rgb ParseBmp24(const std::string& bytes);

/// Any supported image file, decoded by the toolkit's handlers.
Rgb DecodeWithToolkit(const std::string& path);

/// Writes the image with the toolkit's handler for the extension of "path"
/// (".png", ".jpg", ".tif", ".ppm", ".gif", ".bmp").
bool SaveWithToolkit(const Rgb& image, const std::string& path);

/// A private Retinex home (RETINEXHOME points at it) with its maskdir; the
/// working directory path is returned, with its trailing '/'.
std::string UsePrivateRetinexHome();

/// The lines of a file without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace tooltest
