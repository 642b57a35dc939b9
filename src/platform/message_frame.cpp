// Length-prefixed messages of the local service.
#include "platform/message_frame.h"

#include <algorithm>
#include <utility>

namespace lumenade {

std::string EncodeMessageFrame(const MessageFrame& frame)
{
    const auto size = static_cast<std::uint32_t>(frame.payload.size());
    std::string bytes;
    bytes.reserve(kMessageHeaderBytes + frame.payload.size());
    bytes.push_back(static_cast<char>(frame.kind));
    bytes.push_back(static_cast<char>(frame.format));
    // Size goes out big-endian after kind and format. Example: a 300-byte payload gets size bytes
    // 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((size >> shift) & 0xff));
    bytes += frame.payload;
    return bytes;
}

MessageFrameReader::MessageFrameReader(Acceptable acceptable) : m_acceptable(std::move(acceptable)) {}

// Example: after 4 header bytes it wants 2; once a header announcing 10 bytes is accepted and 3
// payload bytes are in, it wants 7.
size_t MessageFrameReader::Wanted() const
{
    if (m_failed || m_complete)
        return 0;
    if (m_headerBytes < kMessageHeaderBytes)
        return kMessageHeaderBytes - m_headerBytes;
    return m_size - m_frame.payload.size();
}

size_t MessageFrameReader::Feed(const char* data, size_t size)
{
    size_t taken = 0;
    // Stops at the end of one frame, so bytes of the next frame are left uncounted for the caller
    // to feed after Take.
    while (taken < size && !m_failed && !m_complete) {
        if (m_headerBytes < kMessageHeaderBytes) {
            m_header[m_headerBytes++] = data[taken++];
            if (m_headerBytes < kMessageHeaderBytes)
                continue;
            const auto byte = [this](size_t i) { return static_cast<std::uint8_t>(m_header[i]); };
            m_frame.kind = byte(0);
            m_frame.format = byte(1);
            m_size = (std::uint32_t(byte(2)) << 24) | (std::uint32_t(byte(3)) << 16) |
                     (std::uint32_t(byte(4)) << 8) | std::uint32_t(byte(5));
            // With no acceptable function every header fails. The payload is reserved only after
            // the size is accepted.
            if (!m_acceptable || !m_acceptable(m_frame.kind, m_size)) {
                m_failed = true;
                break;
            }
            m_frame.payload.reserve(m_size);
        } else {
            const size_t n = std::min<size_t>(size - taken, m_size - m_frame.payload.size());
            m_frame.payload.append(data + taken, n);
            taken += n;
        }
        // Also reached right after the header, so a zero-size payload completes the frame at once.
        if (m_frame.payload.size() == m_size)
            m_complete = true;
    }
    return taken;
}

MessageFrame MessageFrameReader::Take()
{
    // Only the frame state is reset; m_failed is left as it was, so a failed reader stays failed.
    MessageFrame frame = std::move(m_frame);
    m_frame = MessageFrame();
    m_headerBytes = 0;
    m_size = 0;
    m_complete = false;
    return frame;
}

}  // namespace lumenade
