// Keyboard tests through the toolkit's own events: the tab order as the
// toolkit's navigation walks it, and a key pressed in a dialog that is really
// on screen, through the X server's test extension as a user's key would be.
#pragma once

#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "support/gui_test.h"

namespace lumenade_test {

/// Gives the top-level window the X keyboard focus at once; false when the
/// window is not on screen yet. (Without a window manager the focus would
/// follow the pointer, and a window that other tests on the same display
/// raise would take it.)
/// With onlyCheck, only tells whether it has the focus.
bool GiveXInputFocus(wxWindow* window, bool onlyCheck = false);

/// Keys pressed through the X server go to whichever window has the focus,
/// also another test process's: while one lives, no other test process on
/// the same display presses keys.
class XKeyboardLock
{
public:
    XKeyboardLock();
    ~XKeyboardLock();
    XKeyboardLock(const XKeyboardLock&) = delete;
    XKeyboardLock& operator=(const XKeyboardLock&) = delete;

private:
    int m_fd = -1;
};

/// What ShowModalAndPress returns when the key left the dialog open.
constexpr int kDialogStayedOpen = -12345;

/// Shows the dialog modally and, once it is on screen, gives `focus` the
/// keyboard focus (when not null; else the focus stays where the dialog put
/// it) and presses the keys (wxKeyCodes) one after the other as
/// the user would. `seen` gets the focused window before the first key and
/// after each key (once the focus has moved, or it stayed put for a while).
/// Returns what ShowModal returned, or kDialogStayedOpen when the keys did not
/// end the dialog (which is then ended here).
inline int ShowModalAndPress(wxDialog* dialog, wxWindow* focus, std::vector<int> keys,
                             std::function<void(wxWindow*)> seen = {})
{
    class Presser : public wxTimer
    {
    public:
        Presser(wxDialog* dialog, wxWindow* focus, std::vector<int> keys,
                std::function<void(wxWindow*)> seen)
            : m_dialog(dialog), m_focus(focus), m_keys(std::move(keys)), m_seen(std::move(seen))
        {
            // Every key pressed in the dialog comes here first, whichever
            // of its windows has the focus.
            m_dialog->Bind(wxEVT_CHAR_HOOK, &Presser::OnCharHook, this);
        }
        ~Presser() override { m_dialog->Unbind(wxEVT_CHAR_HOOK, &Presser::OnCharHook, this); }
        void Notify() override
        {
            if (!m_dialog->IsShownOnScreen())
                return;
            if (!m_started) {
                m_started = true;
                if (m_focus)
                    m_focus->SetFocus();
                m_last = nullptr;
                return;
            }
            // A window of another test took the focus away while the last
            // key was on its way and the dialog has not seen it: press it
            // again (a key it has seen is never pressed twice).
            if (m_next > m_received && !m_repeated && !GiveXInputFocus(m_dialog, true)) {
                m_repeated = true;
                if (GiveXInputFocus(m_dialog))
                    wxUIActionSimulator().Char(m_keys[m_next - 1]);
                return;
            }
            // Each key goes to the dialog, whatever window took the focus;
            // the first only once the focus has settled in it.
            if (!GiveXInputFocus(m_dialog))
                return;
            // A key the dialog never received went to a window of another
            // test that had the focus for a moment: press it again.
            if (m_next > m_received && ++m_unheard >= 10) {
                m_unheard = 0;
                wxUIActionSimulator().Char(m_keys[m_next - 1]);
                return;
            }
            if (!m_settled) {
                m_settled = true;
                return;
            }
            wxWindow* now = wxWindow::FindFocus();
            // Not time limits of the test: a key that changes nothing (or was
            // lost) would otherwise stop the walk, or leave the dialog open.
            if (now == m_last && ++m_waited < 20)
                return;
            if (m_next >= m_keys.size()) {
                if (++m_waited > 100)
                    m_dialog->EndModal(kDialogStayedOpen);
                return;
            }
            if (m_seen)
                m_seen(now);
            m_last = now;
            m_waited = 0;
            m_repeated = false;
            m_unheard = 0;
            wxUIActionSimulator().Char(m_keys[m_next++]);
        }

        void OnCharHook(wxKeyEvent& event)
        {
            event.Skip();
            if (m_received < m_next)
                ++m_received;
        }

    private:
        wxDialog* m_dialog;
        wxWindow* m_focus;
        std::vector<int> m_keys;
        std::function<void(wxWindow*)> m_seen;
        bool m_started = false;
        bool m_settled = false;
        bool m_repeated = false;
        wxWindow* m_last = nullptr;
        size_t m_next = 0;
        size_t m_received = 0;  // keys the dialog has seen
        int m_waited = 0;
        int m_unheard = 0;
    };

    XKeyboardLock onlyWe;
    RealModalDialogs allowed;
    Presser presser(dialog, focus, std::move(keys), std::move(seen));
    presser.Start(50);
    const int result = dialog->ShowModal();
    presser.Stop();
    return result;
}

/// The windows that Tab reaches one after the other in the dialog, starting
/// with `first`, until the walk comes back to it.
inline std::vector<wxWindow*> TabOrder(wxDialog* dialog, wxWindow* first, size_t stops = 20)
{
    std::vector<wxWindow*> order;
    ShowModalAndPress(dialog, first, std::vector<int>(stops, WXK_TAB), [&](wxWindow* focus) {
        if (!order.empty() && focus == order.front())
            dialog->EndModal(wxID_CANCEL);
        else if (order.empty() || focus != order.back())
            order.push_back(focus);
    });
    return order;
}

}  // namespace lumenade_test
