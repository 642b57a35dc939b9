// Helpers of the tool-program tests.
#include "tool_test_support.h"

#include "support/test_env.h"
#include "tool_image.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/image.h>
#include <wx/palette.h>
#include <wx/log.h>
#include <wx/quantize.h>

namespace tooltest {

pid_t StartProgram(const std::vector<std::string>& argv, int out, int err)
{
    // The parent gets the child's pid here, or -1 when fork fails. Only the child runs the code
    // below.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Descriptors already at 1 or 2 are left alone, because closing them after dup2 would close
    // the stream just set up. A value of -1 keeps the inherited stream.
    if (out >= 0 && out != 1) {
        ::dup2(out, 1);
        ::close(out);
    }
    if (err >= 0 && err != 2) {
        ::dup2(err, 2);
        ::close(err);
    }
    // The c_str pointers stay valid because argv outlives execv, and on success execv never
    // returns.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execv needs a null-terminated array. It also takes args[0] as a path, without any PATH
    // search.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

RunResult RunProgram(const std::vector<std::string>& argv)
{
    RunResult result;
    int outPipe[2], errPipe[2];
    // The pipes are O_CLOEXEC, so the child's copies of the read ends close at exec. dup2 clears
    // that flag on descriptors 1 and 2, so those survive. When pipe creation fails, the result
    // keeps code -1 and empty output.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        return result;
    // The parent closes its write ends so that each pipe reaches end-of-file once the child and
    // its descendants have closed theirs.
    const pid_t pid = StartProgram(argv, outPipe[1], errPipe[1]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    // Both pipes are drained together. If they were read one after the other, a child that fills
    // the other pipe would block while the parent waits.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Closed pipes are marked fd -1, which poll ignores. POLLHUP and POLLERR are read as
            // well, so that end-of-file is noticed.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            // A read of 0 (end-of-file) or an error closes that pipe. The loop ends when both are
            // closed.
            if (n > 0) {
                sinks[i]->append(buf, size_t(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // The loop retries on EINTR until the child is reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports -1, which is indistinguishable from a failed launch.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string BinPath(const std::string& program) { return lumenade_test::BinDir() + "/" + program; }

RunResult RunTool(const std::string& tool, const std::vector<std::string>& args)
{
    // The spawner is argv[0], and the tool's full path is its first argument.
    std::vector<std::string> argv = {BinPath("lmspawn.exe"), BinPath(tool + ".exe")};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

Rgb Pattern(int width, int height)
{
    Rgb img = Rgb::Blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = img.At(x, y);
            // The channels wrap modulo 256 through the cast. For example, x=1 and y=2 give R=64,
            // G=198 and B=128.
            p[0] = static_cast<unsigned char>(10 + 40 * x + 7 * y);
            p[1] = static_cast<unsigned char>(250 - 30 * x - 11 * y);
            p[2] = static_cast<unsigned char>(5 + 3 * x + 60 * y);
        }
    return img;
}

namespace {

void Put32(std::string& s, size_t at, uint32_t v)
{
    // Put32 writes little-endian, low byte first, as BMP headers store numbers.
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    // Get32 works from the highest byte down, so the result is the little-endian value.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

}  // namespace

std::string BmpBytes(const Rgb& image)
{
    // Each row is padded to a multiple of 4 bytes. For example, width 5 gives 15 bytes, padded to
    // 18.
    const size_t stride = (size_t(image.width) * 3 + 3) / 4 * 4;
    std::string bmp(54 + stride * image.height, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The header holds the file size, a pixel offset of 54 (14-byte file header plus 40-byte info
    // header), and the info header size of 40. It also holds one plane and 24 bits per pixel. The
    // compression field at 30 stays zero.
    Put32(bmp, 2, uint32_t(bmp.size()));
    Put32(bmp, 10, 54);
    Put32(bmp, 14, 40);
    Put32(bmp, 18, uint32_t(image.width));
    Put32(bmp, 22, uint32_t(image.height));
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = image.At(x, y);
            // Rows are stored bottom-up, so image row y goes to file row height-1-y. Pixels are
            // written in B, G, R order.
            const size_t at = 54 + size_t(image.height - 1 - y) * stride + size_t(x) * 3;
            bmp[at] = static_cast<char>(p[2]);
            bmp[at + 1] = static_cast<char>(p[1]);
            bmp[at + 2] = static_cast<char>(p[0]);
        }
    return bmp;
}

Rgb ParseBmp24(const std::string& bytes)
{
    Rgb img;
    // The zero field at offset 30 means uncompressed. Anything else yields the empty image.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24 ||
        Get32(bytes, 30) != 0)
        return img;
    const int32_t w = int32_t(Get32(bytes, 18)), h = int32_t(Get32(bytes, 22));
    const size_t offset = Get32(bytes, 10);
    if (w <= 0 || h == 0)
        return img;
    // A negative height marks rows stored top-down.
    const bool topDown = h < 0;
    const int height = topDown ? -h : h;
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    // Truncated pixel data is refused rather than read past the end.
    if (bytes.size() < offset + stride * height)
        return img;
    img = Rgb::Blank(w, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = offset + size_t(topDown ? y : height - 1 - y) * stride + size_t(x) * 3;
            unsigned char* p = img.At(x, y);
            p[0] = static_cast<unsigned char>(bytes[at + 2]);
            p[1] = static_cast<unsigned char>(bytes[at + 1]);
            p[2] = static_cast<unsigned char>(bytes[at]);
        }
    return img;
}

Rgb DecodeWithToolkit(const std::string& path)
{
    lmtool::InitImageHandlers();
    Rgb img;
    wxImage wx;
    {
        // wxLogNull silences the toolkit's error messages about unreadable files while it is in
        // scope.
        wxLogNull quiet;
        if (!wx.LoadFile(path, wxBITMAP_TYPE_ANY) || !wx.IsOk())
            return img;
    }
    img.width = wx.GetWidth();
    img.height = wx.GetHeight();
    // Only width*height*3 RGB bytes are copied. Any alpha channel the toolkit keeps separately is
    // dropped.
    img.pixels.assign(wx.GetData(), wx.GetData() + size_t(img.width) * img.height * 3);
    return img;
}

bool SaveWithToolkit(const Rgb& image, const std::string& path)
{
    lmtool::InitImageHandlers();
    // The image is created without clearing because memcpy overwrites every byte. This relies on
    // pixels holding width*height*3 bytes.
    wxImage wx(image.width, image.height, false);
    std::memcpy(wx.GetData(), image.pixels.data(), image.pixels.size());
    const std::string ext = path.substr(path.rfind('.'));
    // An unrecognised extension falls back to BMP.
    wxBitmapType type = ext == ".png"   ? wxBITMAP_TYPE_PNG
                        : ext == ".jpg" ? wxBITMAP_TYPE_JPEG
                        : ext == ".tif" ? wxBITMAP_TYPE_TIFF
                        : ext == ".ppm" ? wxBITMAP_TYPE_PNM
                        : ext == ".gif" ? wxBITMAP_TYPE_GIF
                                        : wxBITMAP_TYPE_BMP;
    if (type == wxBITMAP_TYPE_GIF) {
        // The GIF writer takes only images with a palette: the picture's own
        // colours when they fit in one. (The toolkit's quantizer leaves the
        // entries it does not use uninitialised, and the writer writes them.)
        std::vector<unsigned char> r, g, b;
        // Distinct colours are collected in first-seen order. Scanning stops once 257 are known,
        // one more than a palette holds.
        for (size_t i = 0; i + 2 < image.pixels.size() && r.size() <= 256; i += 3) {
            bool known = false;
            for (size_t c = 0; c < r.size() && !known; ++c)
                known = r[c] == image.pixels[i] && g[c] == image.pixels[i + 1] && b[c] == image.pixels[i + 2];
            if (!known) {
                r.push_back(image.pixels[i]);
                g.push_back(image.pixels[i + 1]);
                b.push_back(image.pixels[i + 2]);
            }
        }
        if (r.size() <= 256) {
            wx.SetPalette(wxPalette(int(r.size()), r.data(), g.data(), b.data()));
            return wx.SaveFile(path, type);
        }
        wxImage reduced;
        // The quantizer reduces the picture to at most 236 colours and fills in the destination
        // image.
        if (!wxQuantize::Quantize(wx, reduced, 236, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE))
            return false;
        return reduced.SaveFile(path, type);
    }
    return wx.SaveFile(path, type);
}

std::string UsePrivateRetinexHome()
{
    const std::string home = lumenade_test::MakeTempDir("retinexhome");
    ::mkdir((home + "/maskdir").c_str(), 0700);
    ::setenv("RETINEXHOME", home.c_str(), 1);
    return home + "/maskdir/";
}

std::vector<std::string> Lines(const std::string& text)
{
    return lumenade_test::SplitLines(text);
}

}  // namespace tooltest
