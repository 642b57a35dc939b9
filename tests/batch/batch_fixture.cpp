// The batch windows' test fixture.
#include "batch/batch_fixture.h"

#include <cstdlib>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>

#include "batch/batch_doc_manager.h"
#include "batch/batch_window_frame.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "support/control_clicks.h"
#include "support/gui_test.h"
#include "support/test_env.h"

namespace lumenade_test {

// The base fixture starts first; then each test gets a fresh temporary home with an empty
// "maskdir/" inside it, so nothing written by one test's tools is seen by another.
void BatchFixture::SetUp()
{
    ToolRunFixture::SetUp();
    // The tools and the program find the working folder through
    // RETINEXHOME, so parallel tests never share output-name files.
    const std::string home = MakeTempDir("retinexhome");
    m_work = home + "/maskdir/";
    ::mkdir(m_work.c_str(), 0700);
    ::setenv("RETINEXHOME", home.c_str(), 1);
}

BatchWindowFrame* BatchFixture::OpenBatch()
{
    // Each step can fail (command not handled, no document made, no view, a frame of another kind,
    // a panel that never appears), and each failure returns null so the caller's assertion reports
    // it.
    if (!SendCommand(ID_BATCH_PROCESSING))
        return nullptr;
    const wxList& docs = App().GetBatchDocManager()->GetDocuments();
    if (docs.empty())
        return nullptr;
    // The document is taken from the end of the manager's list, where the one the command just
    // made is expected to be.
    auto* doc = static_cast<wxDocument*>(docs.GetLast()->GetData());
    wxView* view = doc->GetFirstView();
    auto* frame = view ? dynamic_cast<BatchWindowFrame*>(view->GetFrame()) : nullptr;
    // Waiting until the panel is on screen means the controls can be clicked at once by the
    // caller.
    if (frame && !PumpUntilOnScreen(frame->GetPanel()))
        return nullptr;
    return frame;
}

wxWindow* BatchFixture::Control(BatchWindowFrame* frame, int id)
{
    return frame->FindWindow(id);
}

void BatchFixture::Click(BatchWindowFrame* frame, int id)
{
    wxWindow* button = Control(frame, id);
    // An assertion in a void helper returns from the helper only; the test goes on but is marked
    // failed.
    ASSERT_NE(button, nullptr) << "no control " << id;
    ClickButton(button);
}

void BatchFixture::SelectTool(BatchWindowFrame* frame, int index)
{
    // The cast gives null when the id names a control of another kind, which the assertion then
    // reports.
    auto* choice = dynamic_cast<wxChoice*>(Control(frame, ID_BATCH_TOOL_CHOICE));
    ASSERT_NE(choice, nullptr);
    ChooseItem(choice, index);
}

void BatchFixture::SetShowProgress(BatchWindowFrame* frame, bool show)
{
    auto* box = dynamic_cast<wxCheckBox*>(Control(frame, ID_BATCH_SHOW_PROGRESS));
    ASSERT_NE(box, nullptr);
    ClickCheckBox(box, show);
}

void BatchFixture::SelectOther(BatchWindowFrame* frame, bool other)
{
    auto* radio = dynamic_cast<wxRadioButton*>(
        Control(frame, other ? ID_BATCH_OTHER_DIR : ID_BATCH_SOURCE_DIR));
    ASSERT_NE(radio, nullptr);
    ClickRadio(radio);
}

std::vector<std::string> BatchFixture::OutputLines(BatchWindowFrame* frame)
{
    std::vector<std::string> lines;
    for (const wxString& line : frame->GetOutputList()->GetStrings())
        lines.push_back(line.utf8_string());
    return lines;
}

wxString BatchFixture::WriteImage(const std::string& folder, const std::string& name)
{
    // Red is 20 * x (0 to 220) and green 30 * y (0 to 210), both within a byte, so no value wraps
    // and every pixel differs: pixel (3, 2) is 60,60,90.
    wxImage image(12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(20 * x),
                         static_cast<unsigned char>(30 * y), 90);
    const wxString path = wxString::FromUTF8(folder + "/" + name);
    // A failed save is recorded but the path is still returned, so the test can go on.
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_BMP)) << name;
    return path;
}

}  // namespace lumenade_test
