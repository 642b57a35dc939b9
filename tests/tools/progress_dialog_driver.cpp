// The stand-in user of the progress dialogs.
#include "tools/progress_dialog_driver.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/toplevel.h>

#include "tools/command_progress_dialog.h"

namespace lumenade_test {

ProgressDialogDriver::ProgressDialogDriver(Mode mode, std::string readyFile)
    : m_mode(mode), m_readyFile(std::move(readyFile))
{
    Start(20);
}

// Stops the timer so that no Notify call can reach a driver that is being destroyed.
ProgressDialogDriver::~ProgressDialogDriver()
{
    Stop();
}

CommandProgressDialog* ProgressDialogDriver::FindDialog()
{
    // Skips a dialog that is already being deleted, so that after one run ends the next run's
    // dialog is found instead of the old one.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CommandProgressDialog*>(window))
            if (!window->IsBeingDeleted())
                return dialog;
    return nullptr;
}

void ProgressDialogDriver::Press(CommandProgressDialog* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    // A missing or disabled button is left alone, so pressing it is a no-op while the dialog keeps
    // that button disabled.
    if (!button || !button->IsEnabled())
        return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // Sends the click through the button's own event handler, the same path a real user click
    // takes.
    button->GetEventHandler()->ProcessEvent(click);
}

void ProgressDialogDriver::Notify()
{
    CommandProgressDialog* dialog = FindDialog();
    if (!dialog)
        return;
    // A different dialog pointer counts as a new run, which restarts the cancel sequence for it.
    if (dialog != m_last) {
        m_last = dialog;
        ++m_dialogs;
        m_cancels = 0;
    }
    const auto state = dialog->GetState();
    const bool over = state == CommandProgressDialog::STATE_STOPPED ||
                      state == CommandProgressDialog::STATE_ENDED;
    // The log is copied before OK is pressed. The press only happens while the dialog is still
    // shown.
    if (over) {
        m_log = dialog->GetLogText().utf8_string();
        if (dialog->IsShown())
            Press(dialog, wxID_OK);
        return;
    }
    if (m_mode != FORCE_CANCEL)
        return;
    // The first Cancel waits for the ready file. The second comes on the eleventh tick after it,
    // about 220 ms at the 20 ms period.
    if (m_cancels == 0 && wxFileExists(wxString::FromUTF8(m_readyFile))) {
        ++m_cancels;
        m_ticksSinceCancel = 0;
        Press(dialog, wxID_CANCEL);
    } else if (m_cancels == 1 && ++m_ticksSinceCancel > 10) {
        ++m_cancels;
        Press(dialog, wxID_CANCEL);  // asks whether to force the cancel
    }
}

}  // namespace lumenade_test
