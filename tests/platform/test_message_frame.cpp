// Length-prefixed messages: frames survive any split of the stream, and a
// header announcing a kind or size the reader does not take fails at once.
#include "platform/message_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lumenade::EncodeMessageFrame;
using lumenade::MessageFrame;
using lumenade::MessageFrameReader;

namespace {

// Takes kind 'A' up to 8 bytes and kind 'B' without payload only.
bool SmallFrames(std::uint8_t kind, std::uint32_t size)
{
    return (kind == 'A' && size <= 8) || (kind == 'B' && size == 0);
}

MessageFrame Frame(std::uint8_t kind, std::uint8_t format, std::string payload)
{
    MessageFrame f;
    f.kind = kind;
    f.format = format;
    f.payload = std::move(payload);
    return f;
}

// Feeds the stream in pieces of the given size; returns the frames read, or
// stops at a failure.
std::vector<MessageFrame> ReadAll(const std::string& stream, size_t piece, bool& failed)
{
    MessageFrameReader reader(SmallFrames);
    std::vector<MessageFrame> frames;
    size_t at = 0;
    failed = false;
    while (at < stream.size()) {
        const size_t n = std::min(piece, stream.size() - at);
        at += reader.Feed(stream.data() + at, n);
        if (reader.Failed()) {
            failed = true;
            break;
        }
        if (reader.HasFrame())
            frames.push_back(reader.Take());
    }
    return frames;
}

TEST(MessageFrame, FramesComeBackWhateverTheStreamIsCutInto)
{
    const std::string payload("p\0q", 3);
    const std::string stream = EncodeMessageFrame(Frame('A', 1, payload)) + EncodeMessageFrame(Frame('B', 0, "")) +
                               EncodeMessageFrame(Frame('A', 20, "12345678"));
    // Header: kind, format, size big-endian.
    EXPECT_EQ(stream.substr(0, 6), std::string("A\x01\0\0\0\x03", 6));
    for (size_t piece : {size_t(1), size_t(5), size_t(7), stream.size()}) {
        SCOPED_TRACE(piece);
        bool failed = true;
        const std::vector<MessageFrame> frames = ReadAll(stream, piece, failed);
        EXPECT_FALSE(failed);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].kind, 'A');
        EXPECT_EQ(frames[0].format, 1);
        EXPECT_EQ(frames[0].payload, payload);
        EXPECT_EQ(frames[1].kind, 'B');
        EXPECT_TRUE(frames[1].payload.empty());
        EXPECT_EQ(frames[2].format, 20);
        EXPECT_EQ(frames[2].payload, "12345678");
    }
}

TEST(MessageFrame, RefusedHeaderFailsBeforeAnyPayloadIsTaken)
{
    struct Case
    {
        const char* name;
        std::string stream;
    };
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    const Case cases[] = {
        {"payload one byte over the limit", EncodeMessageFrame(Frame('A', 0, "123456789"))},
        {"10 MB announced and sent", EncodeMessageFrame(Frame('A', 0, tenMegabytes))},
        {"size of 4 GB - 1", std::string("A\0\xff\xff\xff\xff", 6) + "xxxx"},
        {"payload on a kind that takes none", EncodeMessageFrame(Frame('B', 0, "x"))},
        {"unknown kind", EncodeMessageFrame(Frame('Z', 0, ""))},
        {"bytes that are no frame", std::string(1000, '\xa5')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageFrameReader reader(SmallFrames);
        const size_t taken = reader.Feed(c.stream.data(), c.stream.size());
        EXPECT_TRUE(reader.Failed());
        EXPECT_FALSE(reader.HasFrame());
        EXPECT_EQ(taken, lumenade::kMessageHeaderBytes);
        EXPECT_EQ(reader.Wanted(), 0u);
        EXPECT_EQ(reader.Feed("A", 1), 0u);  // nothing more is taken after a failure
    }
}

TEST(MessageFrame, ReaderWantsOnlyWhatTheCurrentFrameLacks)
{
    MessageFrameReader reader(SmallFrames);
    EXPECT_EQ(reader.Wanted(), 6u);
    const std::string stream = EncodeMessageFrame(Frame('A', 0, "abcd")) + EncodeMessageFrame(Frame('B', 0, ""));
    EXPECT_EQ(reader.Feed(stream.data(), 3), 3u);
    EXPECT_EQ(reader.Wanted(), 3u);
    // Given the rest of the stream, it stops at the end of the first frame.
    EXPECT_EQ(reader.Feed(stream.data() + 3, stream.size() - 3), 7u);
    ASSERT_TRUE(reader.HasFrame());
    EXPECT_EQ(reader.Wanted(), 0u);
    EXPECT_EQ(reader.Take().payload, "abcd");
    EXPECT_EQ(reader.Wanted(), 6u);
}

}  // namespace
