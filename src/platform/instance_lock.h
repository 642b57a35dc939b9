// A lock that at most one process of the user holds at a time: the
// single-instance lock. The system releases it when its holder ends, however
// it ends.
#pragma once

#include <string>

namespace lumenade {

class InstanceLock
{
public:
    /// The lock on the file at path (created, mode 0600, when missing).
    explicit InstanceLock(std::string path);
    /// Releases the lock if held.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock unless another holds it; true when this one holds it
    /// now. Never waits. May be called again later to try once more.
    bool TryTake();
    bool IsHeld() const { return m_held; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace lumenade
