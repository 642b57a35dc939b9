// The local service "Lumenade" as both ends speak it: its names, and the
// messages of a conversation over the private Unix socket.
//
// A client opens a conversation with a Connect message holding the topic; the
// server answers Connected, or Refused and closes. Each Execute message then
// holds one request (its format and data) and is answered, in order, with
// Accepted or NotProcessed once the request was carried out. Either end may
// close at any time. A message of an unknown kind, or larger than its limit,
// ends the conversation.
#pragma once

#include <cstddef>
#include <cstdint>

/// Names of the service (all case-sensitive).
inline constexpr char kDDEServiceName[] = "Lumenade";
inline constexpr char kDDETopicCommand[] = "LM_Command";
inline constexpr char kDDETopicOpenFile[] = "LM_OpenFile";
/// The one command of "LM_Command".
inline constexpr char kDDEShowMainWindow[] = "ShowMainWindow";

/// Largest execute data accepted, the terminating NUL included (the longest
/// path the system opens); longer data is refused, never cut.
constexpr size_t kDDEMaxExecuteBytes = 4096;
/// Largest topic name accepted.
constexpr size_t kDDEMaxTopicBytes = 256;

/// The whole hand-off of a second start (every conversation, message and
/// answer) ends within this time from its first attempt.
constexpr long kHandOffMilliseconds = 5000;

/// Kinds of messages.
enum DDEMessageKind : std::uint8_t
{
    kDDEConnect = 'C',       ///< client: the payload is the topic
    kDDEConnected = 'c',     ///< server: the topic is served
    kDDERefused = 'r',       ///< server: the topic is not served
    kDDEExecute = 'X',       ///< client: one request (format and data)
    kDDEAccepted = 'a',      ///< server: the request was carried out
    kDDENotProcessed = 'n',  ///< server: it was not
};

/// Whether a server takes a message of this kind and payload size.
inline bool IsDDEClientMessage(std::uint8_t kind, std::uint32_t size)
{
    return (kind == kDDEConnect && size <= kDDEMaxTopicBytes) ||
           (kind == kDDEExecute && size <= kDDEMaxExecuteBytes);
}

/// Whether a client takes a message of this kind and payload size.
inline bool IsDDEServerMessage(std::uint8_t kind, std::uint32_t size)
{
    return size == 0 && (kind == kDDEConnected || kind == kDDERefused || kind == kDDEAccepted ||
                         kind == kDDENotProcessed);
}
