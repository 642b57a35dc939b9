// Keeps a top-level window where the program put it.
#include "controls/window_placement.h"

#include <algorithm>
#include <dlfcn.h>

#include <wx/time.h>
#include <wx/toplevel.h>

namespace lumenade {

namespace {

// The window manager takes a window on with one or two moves right after it
// appears; moves after this time, or after this many corrections, are
// someone else's.
const long kSettleMilliseconds = 1000;
const int kMaxCorrections = 2;

// GTK's rectangle of a widget's allocation.
struct GtkRect
{
    int x, y, width, height;
};

// GTK's own calls, looked up in the running program (the toolkit is linked
// in; its headers are not needed for three calls). Each is null where absent.
template <typename Function>
Function GtkCall(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void GiveFirstShowItsSize(wxTopLevelWindow* window)
{
    using Realized = int (*)(void*);
    using GetAllocation = void (*)(void*, GtkRect*);
    using SetAllocation = void (*)(void*, const GtkRect*);
    static const auto realized = GtkCall<Realized>("gtk_widget_get_realized");
    static const auto getAllocation = GtkCall<GetAllocation>("gtk_widget_get_allocation");
    static const auto setAllocation = GtkCall<SetAllocation>("gtk_widget_set_allocation");
    void* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !realized || !getAllocation || !setAllocation || window->IsShown() ||
        realized(widget))
        return;
    GtkRect rect{};
    getAllocation(widget, &rect);
    // Only GTK's "never allocated" rectangle is replaced.
    if (rect.width != 1 || rect.height != 1)
        return;
    const wxSize size = window->GetSize();
    rect.width = std::max(size.x, 2);
    rect.height = std::max(size.y, 2);
    setAllocation(widget, &rect);
}

void WindowPlacementKeeper::Keep(wxTopLevelWindow* window)
{
    m_window = window;
    m_wanted = window->GetPosition();
    m_firstMove = -1;
    m_corrections = 0;
    m_movedByProgram = false;
    window->Bind(wxEVT_MOVE, &WindowPlacementKeeper::OnMove, this);
}

void WindowPlacementKeeper::WindowMoved(int x, int y, int sizeFlags)
{
    const bool moves = (x != wxDefaultCoord && y != wxDefaultCoord) ||
                       (sizeFlags & wxSIZE_ALLOW_MINUS_ONE);
    if (moves && !m_correcting)
        m_movedByProgram = true;
}

void WindowPlacementKeeper::OnMove(wxMoveEvent& event)
{
    event.Skip();
    if (!m_window || !m_window->IsShown() || m_movedByProgram || m_corrections >= kMaxCorrections)
        return;
    const wxLongLong now = wxGetLocalTimeMillis();
    if (m_firstMove < 0)
        m_firstMove = now;
    if (now - m_firstMove > kSettleMilliseconds)
        return;
    if (m_window->IsMaximized() || m_window->IsIconized() || m_window->IsFullScreen() ||
        m_window->GetPosition() == m_wanted)
        return;
    ++m_corrections;
    // Not from inside the window system's own notification.
    m_window->CallAfter([this] {
        if (m_movedByProgram)
            return;
        m_correcting = true;
        m_window->Move(m_wanted);
        m_correcting = false;
    });
}

}  // namespace lumenade
