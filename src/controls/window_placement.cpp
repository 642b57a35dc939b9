// Keeps a top-level window where the program put it.
#include "controls/window_placement.h"

#include <memory>

#include <wx/time.h>
#include <wx/toplevel.h>

namespace lumenade {

namespace {

// The window manager takes a window on with one or two moves right after it
// appears; moves after this time, or after this many corrections, are
// someone else's.
const long kSettleMilliseconds = 1000;
const int kMaxCorrections = 2;

struct Placement
{
    wxPoint wanted;
    wxLongLong firstMove = -1;
    int corrections = 0;
};

}  // namespace

void KeepPlacementWhenShown(wxTopLevelWindow* window)
{
    auto placement = std::make_shared<Placement>();
    placement->wanted = window->GetPosition();
    window->Bind(wxEVT_MOVE, [window, placement](wxMoveEvent& event) {
        event.Skip();
        if (!window->IsShown() || placement->corrections >= kMaxCorrections)
            return;
        const wxLongLong now = wxGetLocalTimeMillis();
        if (placement->firstMove < 0)
            placement->firstMove = now;
        if (now - placement->firstMove > kSettleMilliseconds)
            return;
        if (window->IsMaximized() || window->IsIconized() || window->IsFullScreen() ||
            window->GetPosition() == placement->wanted)
            return;
        ++placement->corrections;
        const wxPoint wanted = placement->wanted;
        // Not from inside the window system's own notification.
        window->CallAfter([window, wanted] { window->Move(wanted); });
    });
}

}  // namespace lumenade
