// The image history of a document: an ordered list of owned versions, the
// position of the current one and of the one that matches the file on disk.
// Display-free, so the rules of the history can be tested without a window.
#pragma once

#include <memory>
#include <utility>
#include <vector>

/// Owned versions of one picture, oldest first. `Current()` is -1 only while
/// the history is empty; `Saved()` is -1 or a valid index. The document is
/// modified exactly when the two differ.
template <typename T>
class ImageHistory
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    int Current() const { return m_current; }
    int Saved() const { return m_saved; }
    bool IsModified() const { return m_current != m_saved; }

    /// The current version, null while the history is empty.
    T* CurrentItem() const { return m_current >= 0 ? m_items[m_current].get() : nullptr; }
    /// The version at index (no range check beyond debug builds).
    T* At(int index) const { return m_items[index].get(); }

    /// Appends a version after the current one; the versions that followed
    /// the current one are dropped first (with the saved mark if it was among
    /// them). The new version becomes current.
    void Add(std::unique_ptr<T> item)
    {
        if (m_saved > m_current)
            m_saved = -1;
        m_items.resize(static_cast<size_t>(m_current + 1));
        m_items.push_back(std::move(item));
        m_current = Count() - 1;
    }

    /// Makes index current; false and no change when it is out of range.
    bool GoTo(int index)
    {
        if (index < 0 || index >= Count())
            return false;
        m_current = index;
        return true;
    }

    /// Drops the current version; the one after it becomes current, or the
    /// one before it when the last was dropped. Refused for fewer than two.
    bool RemoveCurrent()
    {
        if (Count() < 2 || m_current < 0 || m_current >= Count())
            return false;
        if (m_current == m_saved)
            m_saved = -1;
        else if (m_saved > m_current)
            --m_saved;
        m_items.erase(m_items.begin() + m_current);
        if (m_current >= Count())
            m_current = Count() - 1;
        return true;
    }

    /// Keeps only the current version, which becomes index 0. Refused while
    /// the history is empty.
    bool RemoveAllOthers()
    {
        if (m_current < 0)
            return false;
        m_saved = (m_saved == m_current) ? 0 : -1;
        std::unique_ptr<T> keep = std::move(m_items[m_current]);
        m_items.clear();
        m_items.push_back(std::move(keep));
        m_current = 0;
        return true;
    }

    /// Marks index (-1 for none) as the version that matches the file.
    void SetSaved(int index) { m_saved = (index >= 0 && index < Count()) ? index : -1; }

    /// Drops every version.
    void Clear()
    {
        m_current = -1;
        m_saved = -1;
        m_items.clear();
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
    int m_current = -1;
    int m_saved = -1;
};
