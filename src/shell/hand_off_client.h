// The client end of the local service: a second start (or a test) opens
// conversations with the running instance and sends it requests, never
// waiting past one deadline for the whole exchange.
#pragma once

#include <chrono>
#include <string>

#include "platform/local_socket.h"
#include "shell/dde_protocol.h"

/// What the running instance answered to one request.
enum class HandOffAnswer
{
    Accepted,
    NotProcessed,
    NoAnswer,  ///< the conversation broke or the time ran out first
};

class HandOffClient
{
public:
    /// The time limit of everything this client does, counted from its first
    /// Open.
    explicit HandOffClient(std::chrono::milliseconds limit = std::chrono::milliseconds(kHandOffMilliseconds));
    ~HandOffClient();

    /// Opens a conversation on the topic, closing any open one first; false
    /// when nobody of this user serves on the path, the topic is refused or
    /// the time runs out.
    bool Open(const std::string& socketPath, const std::string& topic);

    /// Sends one request as text (UTF-8, with its terminating NUL); false
    /// when it could not be sent in time. Answers come in order through Answer.
    bool Send(const std::string& text);
    /// The answer to the oldest request sent and not yet answered.
    HandOffAnswer Answer();
    /// Send, then its answer.
    HandOffAnswer Execute(const std::string& text);

    void Close();
    bool IsOpen() const { return m_fd.IsValid(); }

    /// True once the time limit has passed.
    bool TimeIsUp() const;

private:
    lumenade::Deadline StartClock();

    std::chrono::milliseconds m_limit;
    bool m_started = false;
    lumenade::Deadline m_deadline;
    lumenade::UniqueFd m_fd;
};
