// Plays the user of the progress dialogs that tool runs open during a test:
// presses OK once a run is over (a failed run waits for the user), and can
// cancel a run, forcing the cancel when asked twice.
#pragma once

#include <string>

#include <wx/timer.h>

class CommandProgressDialog;

namespace lumenade_test {

class ProgressDialogDriver : public wxTimer
{
public:
    enum Mode
    {
        PRESS_OK_WHEN_DONE,
        /// Cancel once the file readyFile exists, Cancel again (the forced
        /// cancel, whose question the test answers) after a moment, then OK.
        FORCE_CANCEL
    };

    explicit ProgressDialogDriver(Mode mode = PRESS_OK_WHEN_DONE, std::string readyFile = {});
    ~ProgressDialogDriver() override;

    void Notify() override;

    /// The log of the last dialog seen, as it was when the run was over.
    const std::string& LastLog() const { return m_log; }
    int DialogsSeen() const { return m_dialogs; }

private:
    static CommandProgressDialog* FindDialog();
    static void Press(CommandProgressDialog* dialog, int id);

    Mode m_mode;
    std::string m_readyFile;
    CommandProgressDialog* m_last = nullptr;
    int m_dialogs = 0;
    int m_cancels = 0;
    int m_ticksSinceCancel = 0;
    std::string m_log;
};

}  // namespace lumenade_test
