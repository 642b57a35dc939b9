// Length-prefixed messages of the local service: a kind, a format and a
// payload whose size is checked before any byte of it is taken in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lumenade {

struct MessageFrame
{
    std::uint8_t kind = 0;
    std::uint8_t format = 0;
    std::string payload;
};

/// Kind (1 byte), format (1 byte), payload size (4 bytes, big-endian).
constexpr size_t kMessageHeaderBytes = 6;

/// The header and payload of one frame, ready to send.
std::string EncodeMessageFrame(const MessageFrame& frame);

/// Collects frames from a byte stream, one at a time. The caller decides
/// which kinds and sizes it takes; a header announcing anything else fails
/// the stream at once, so no payload is ever read or stored beyond what was
/// accepted.
class MessageFrameReader
{
public:
    using Acceptable = std::function<bool(std::uint8_t kind, std::uint32_t size)>;

    explicit MessageFrameReader(Acceptable acceptable);

    /// Bytes still missing from the frame being read (the header first,
    /// then the payload); 0 while a complete frame waits to be taken or
    /// after a failure.
    size_t Wanted() const;

    /// Takes in up to Wanted() of the given bytes; returns how many it took.
    size_t Feed(const char* data, size_t size);

    bool HasFrame() const { return m_complete; }
    bool Failed() const { return m_failed; }

    /// The complete frame; the reader then waits for the next one.
    MessageFrame Take();

private:
    Acceptable m_acceptable;
    char m_header[kMessageHeaderBytes] = {};
    size_t m_headerBytes = 0;
    std::uint32_t m_size = 0;
    MessageFrame m_frame;
    bool m_complete = false;
    bool m_failed = false;
};

}  // namespace lumenade
