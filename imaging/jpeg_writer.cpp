// JPEG writing through libjpeg.
#include "imaging/jpeg_writer.h"

#include "imaging/image_resolution.h"

#include <csetjmp>
#include <cstdio>
#include <vector>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stream.h>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace lmimage {

namespace {

constexpr size_t kBufferBytes = 1 << 16;

// pub comes first so that the library's pointer to it can be cast back to the whole struct in
// OnJpegError.
struct ErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which ends the process. Instead the message is kept and
// control jumps back to the setjmp in WriteJpeg.
extern "C" void OnJpegError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped.
extern "C" void OnJpegMessage(j_common_ptr, int) {}

// pub comes first for the same cast. failed records a short write, so every later flush keeps
// failing.
struct StreamDestination
{
    jpeg_destination_mgr pub;
    wxOutputStream* stream;
    unsigned char* buffer;
    bool failed;
};

extern "C" void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferBytes;
}

bool Flush(StreamDestination* dest, size_t bytes)
{
    // A zero-byte flush writes nothing and only reports whether an earlier write failed.
    if (bytes == 0)
        return !dest->failed;
    dest->stream->Write(dest->buffer, bytes);
    if (dest->stream->LastWrite() != bytes || !dest->stream->IsOk())
        dest->failed = true;
    return !dest->failed;
}

// libjpeg calls this when the buffer is full, so all of it is written regardless of
// free_in_buffer. A failed write ends the compression through the error exit.
extern "C" boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestination*>(cinfo->dest);
    if (!Flush(dest, kBufferBytes))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferBytes;
    return TRUE;
}

// Called from jpeg_finish_compress. Only the filled part is written, for example 1000 bytes when
// 65536 - 1000 are still free.
extern "C" void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestination*>(cinfo->dest);
    if (!Flush(dest, kBufferBytes - dest->pub.free_in_buffer))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

}  // namespace

bool WriteJpeg(const wxImage& image, wxOutputStream& stream, int quality, std::string* error)
{
    // Images wider or taller than libjpeg's limit are refused before any library state exists.
    if (!image.IsOk() || image.GetWidth() > JPEG_MAX_DIMENSION || image.GetHeight() > JPEG_MAX_DIMENSION) {
        if (error)
            *error = "the picture is too large for a JPEG file (at most 65500 pixels a side)";
        return false;
    }
    // Everything with a destructor is made before setjmp: a libjpeg error
    // jumps back over whatever is made after it.
    std::vector<unsigned char> buffer(kBufferBytes);
    int dpiX = 0, dpiY = 0;
    ResolutionDotsPerInch(image, dpiX, dpiY);
    const JDIMENSION width = JDIMENSION(image.GetWidth());
    const JDIMENSION height = JDIMENSION(image.GetHeight());
    // libjpeg takes non-const rows but only reads them.
    unsigned char* const pixels = const_cast<unsigned char*>(image.GetData());

    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
    err.message[0] = '\0';
    StreamDestination dest{};
    dest.stream = &stream;
    dest.buffer = buffer.data();
    // setjmp returns nonzero only after OnJpegError jumps back. The compressor is then destroyed
    // and its message handed out.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        if (error)
            *error = err.message;
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = EmptyOutputBuffer;
    dest.pub.term_destination = TermDestination;
    cinfo.dest = &dest.pub;

    cinfo.image_width = width;
    cinfo.image_height = height;
    // Three bytes a pixel in RGB order, which is the layout of wxImage's data.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    // Sampling factors of 1 on every component keep colour at full resolution, which is 4:4:4.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    // Density unit 1 means dots per inch. Without a resolution, the library's defaults stand.
    if (dpiX > 0 && dpiY > 0) {
        cinfo.write_JFIF_header = TRUE;
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(dpiX);
        cinfo.Y_density = UINT16(dpiY);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        // Row n starts n * width * 3 bytes into the pixels.
        JSAMPROW row = pixels + size_t(cinfo.next_scanline) * width * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes what is left through TermDestination.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool FullQualityJpegHandler::SaveFile(wxImage* image, wxOutputStream& stream, bool verbose)
{
    int quality = kJpegQuality;
    if (image->HasOption(wxIMAGE_OPTION_QUALITY)) {
        const int asked = image->GetOptionInt(wxIMAGE_OPTION_QUALITY);
        // Qualities outside 1 to 100 are ignored, and kJpegQuality is used instead.
        if (asked >= 1 && asked <= 100)
            quality = asked;
    }
    std::string error;
    if (WriteJpeg(*image, stream, quality, &error))
        return true;
    if (verbose)
        wxLogError("Couldn't save JPEG image: %s", wxString::FromUTF8(error));
    return false;
}

}  // namespace lmimage
