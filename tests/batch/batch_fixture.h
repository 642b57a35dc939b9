// The started application with batch windows opened through the main
// frame's Batch Processing command, a private Retinex working folder (the
// tools' output-name files) and helpers that press the window's controls.
#pragma once

#include <string>

#include <wx/string.h>

#include "support/app_fixture.h"

class BatchDocument;
class BatchWindowFrame;
class wxWindow;

namespace lumenade_test {

class BatchFixture : public ToolRunFixture
{
protected:
    void SetUp() override;

    /// Opens a new batch window as the menu command does; null on failure.
    BatchWindowFrame* OpenBatch();

    /// The control of the frame with this id (searched in the whole frame).
    static wxWindow* Control(BatchWindowFrame* frame, int id);
    /// Presses a button of the frame as a click would.
    static void Click(BatchWindowFrame* frame, int id);
    /// Picks a tool from the "Select tool:" choice as the user would.
    static void SelectTool(BatchWindowFrame* frame, int index);
    /// Ticks or unticks "Show progress dialog" as the user would.
    static void SetShowProgress(BatchWindowFrame* frame, bool show);
    /// Selects "Source" (false) or "Other" (true) as the user would.
    static void SelectOther(BatchWindowFrame* frame, bool other);
    /// The output list's lines.
    static std::vector<std::string> OutputLines(BatchWindowFrame* frame);

    /// A small RGB BMP with a gradient; returns its path.
    static wxString WriteImage(const std::string& folder, const std::string& name);

    /// The Retinex working folder (ends in '/'), private to this test.
    std::string m_work;
};

}  // namespace lumenade_test
