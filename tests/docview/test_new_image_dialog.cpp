// The "New Image" dialog: the sizes it shows and reads, the white picture it
// makes, and the sizes it refuses while staying open.
#include "docview/document_fixture.h"
#include "docview/new_image_dialog.h"

#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"
#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/message_answer.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

namespace {

// Collects only the dialog's direct wxTextCtrl children, in child-list order; the tests take index
// 0 as the width field and index 1 as the height field, so they depend on the dialog creating
// width before height.
std::vector<wxTextCtrl*> Fields(wxWindow* dialog)
{
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(text);
    }
    return fields;
}

// Types the two sizes and presses OK the way the dialog's OK button does:
// OK only when the fields validate and transfer.
class ExpectNewImage : public wxExpectModalBase<NewImageDialog>
{
public:
    // The texts are copied into wxString members, so the caller's strings need not outlive the
    // wxTEST_DIALOG call that later runs OnInvoked.
    ExpectNewImage(const char* width, const char* height) : m_width(width), m_height(height) {}

protected:
    // ChangeValue sets each text without sending a text-changed event; at() throws if the dialog
    // has fewer than two fields, instead of reading past the vector.
    int OnInvoked(NewImageDialog* dialog) const override
    {
        auto fields = Fields(dialog);
        fields.at(0)->ChangeValue(m_width);
        fields.at(1)->ChangeValue(m_height);
        // The && stops at a failed Validate, so TransferDataFromWindow runs only on valid fields;
        // either failure answers wxID_CANCEL, which makes the modal call report no new image.
        return dialog->Validate() && dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    }

private:
    wxString m_width;
    wxString m_height;
};

TEST(NewImageDialog, ShowsInitialSizeOrItsDefault)
{
    struct Case
    {
        wxSize initial;
        const char* width;
        const char* height;
    };
    // A width or height of -1 or 0 is expected to show as 600, so {800, 0} keeps the 800 and shows
    // 600 for the height.
    const Case cases[] = {{{-1, -1}, "600", "600"}, {{800, 0}, "800", "600"}, {{1, 2}, "1", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width + std::string("x") + c.height);
        NewImageDialog dialog(nullptr, wxID_ANY, c.initial, "New Image");
        // The fields are empty until TransferDataToWindow copies the initial size into them.
        dialog.TransferDataToWindow();
        auto fields = Fields(&dialog);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(fields[0]->GetValue(), c.width);
        EXPECT_EQ(fields[1]->GetValue(), c.height);
    }
}

TEST(NewImageDialog, ReadsEachFieldAsItsLeadingNumberAndRefusesOnlySizesItCannotMake)
{
    const std::string tooSmall = "The width and the height must each be at least 1 pixel.";
    // Builds the refusal text from the values as read, so an overflowing field shows INT_MAX
    // rather than what was typed.
    const auto tooLarge = [](int w, int h) {
        return "A picture of " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels is too large to hold in memory.\nPlease choose a smaller size.";
    };
    const struct
    {
        const char* width;
        const char* height;
        // The numbers the dialog is expected to hold afterwards, whether or not it accepted them.
        int readWidth, readHeight;
        std::string refusal;  // empty: accepted
    } cases[] = {
        {"12", "  34", 12, 34, ""},
        {"12px", "34 pixels", 12, 34, ""},  // the number each text begins with
        {"1e999", "+7", 1, 7, ""},
        {"abc", "10", 0, 10, tooSmall},  // a text of letters only reads as 0
        {"", "10", 0, 10, tooSmall},
        {"0", "10", 0, 10, tooSmall},
        {"10", "-5", 10, -5, tooSmall},  // a leading minus sign gives a negative value
        // Too large for an int: the largest one, never a wrapped number
        // (4294967897 would read as 601).
        {"4294967897", "10", INT_MAX, 10, tooLarge(INT_MAX, 10)},
        {"10", "99999999999", 10, INT_MAX, tooLarge(10, INT_MAX)},
        {"100000", "100000", 100000, 100000, tooLarge(100000, 100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width + std::string("x") + c.height);
        NewImageDialog dialog(nullptr, wxID_ANY, wxDefaultSize, "New Image");
        dialog.TransferDataToWindow();
        auto fields = Fields(&dialog);
        fields[0]->ChangeValue(c.width);
        fields[1]->ChangeValue(c.height);
        // Every case passes Validate: the refusals all come from TransferDataFromWindow, which
        // reports them in a message box.
        EXPECT_TRUE(dialog.Validate()) << "nothing typed is refused by the fields";
        bool accepted = false;
        std::string message;
        // Accepted cases run without wxTEST_DIALOG because no message box is expected; refused
        // ones capture the box's text into message so it can be compared word for word.
        if (c.refusal.empty()) {
            accepted = dialog.TransferDataFromWindow();
        } else {
            wxTEST_DIALOG(accepted = dialog.TransferDataFromWindow(),
                          lumenade_test::AnswerMessage(&message));
        }
        EXPECT_EQ(accepted, c.refusal.empty());
        EXPECT_EQ(message, c.refusal);
        // These checks run for refused cases too: the dialog keeps what it read (for example 0
        // from "abc") even when it turns the size down.
        EXPECT_EQ(dialog.GetImageWidth(), c.readWidth);
        EXPECT_EQ(dialog.GetImageHeight(), c.readHeight);
    }
}

class NewImageDocument : public lumenade_test::DocumentFixture
{
};

TEST_F(NewImageDocument, OkAddsAWhitePictureAsTheOnlyUnsavedVersion)
{
    ImageDocument* doc = NewDocument();
    bool made = false;
    wxTEST_DIALOG(made = doc->CreateNewImage(wxDefaultSize, nullptr), ExpectNewImage("640", "480"));
    ASSERT_TRUE(made);
    ASSERT_EQ(doc->GetImageCount(), 1);
    const wxImage* image = doc->GetCurrentImage();
    ASSERT_EQ(image->GetWidth(), 640);
    ASSERT_EQ(image->GetHeight(), 480);
    const unsigned char* data = image->GetData();
    // The new image is RGB with 3 bytes per pixel, so all 640 * 480 * 3 bytes at 255 means every
    // pixel is white.
    EXPECT_TRUE(std::all_of(data, data + 640 * 480 * 3, [](unsigned char b) { return b == 255; }));
    // A saved index of -1 means no version of the picture has been saved yet.
    EXPECT_EQ(doc->GetSavedImageIndex(), -1);
    EXPECT_TRUE(doc->IsImageModified());
}

TEST_F(NewImageDocument, CancelMakesNothing)
{
    ImageDocument* doc = NewDocument();
    // Starting at true makes the check below prove that a cancelled dialog returns false rather
    // than leaving the value untouched.
    bool made = true;
    wxTEST_DIALOG(made = doc->CreateNewImage(wxSize(10, 10), nullptr),
                  wxExpectDismissableModal<NewImageDialog>(wxID_CANCEL));
    EXPECT_FALSE(made);
    EXPECT_EQ(doc->GetImageCount(), 0);
}

class NewImageFromTheMenu : public lumenade_test::AppFixture
{
};

// Records where the dialog would appear and makes the picture.
class ExpectPlacedNewImage : public wxExpectModalBase<NewImageDialog>
{
public:
    // The pointers belong to the test; the variables they point at must live until the
    // wxTEST_DIALOG call returns, because OnInvoked writes through them.
    explicit ExpectPlacedNewImage(wxWindow** parent, wxRect* rect) : m_parent(parent), m_rect(rect) {}

protected:
    int OnInvoked(NewImageDialog* dialog) const override
    {
        *m_parent = dialog->GetParent();
        *m_rect = dialog->GetScreenRect();
        // Answering OK lets the menu command go ahead and create the document, which the count
        // check in the test relies on.
        return wxID_OK;
    }

private:
    wxWindow** m_parent;
    wxRect* m_rect;
};

TEST_F(NewImageFromTheMenu, TheDialogBelongsToTheMainFrameAndIsCentredOnIt)
{
    MainWindowFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    // Moving and resizing are applied by the window system, so the test waits until the reported
    // position matches before measuring anything.
    frame->SetSize(100, 80, 900, 700);
    ASSERT_TRUE(lumenade_test::PumpUntil([&] { return frame->GetPosition() == wxPoint(100, 80); }));
    // A second picture too: its dialog comes while an image frame is active.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        wxWindow* parent = nullptr;
        wxRect rect;
        wxTEST_DIALOG(SendCommand(wxID_NEW), ExpectPlacedNewImage(&parent, &rect));
        lumenade_test::PumpEvents();
        EXPECT_EQ(parent, frame);
        const wxRect main = frame->GetScreenRect();
        // Centres come from halving integer sizes, so the two-pixel allowance absorbs rounding,
        // e.g. a 301-pixel-wide rect yields x + 150.
        const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
        const wxPoint mainCentre(main.x + main.width / 2, main.y + main.height / 2);
        EXPECT_LE(std::abs(centre.x - mainCentre.x), 2) << centre.x << " " << mainCentre.x;
        EXPECT_LE(std::abs(centre.y - mainCentre.y), 2) << centre.y << " " << mainCentre.y;
        // Each round answers OK, so after round 0 there is one document and after round 1 there
        // are two.
        EXPECT_EQ(DocManager()->GetDocuments().size(), static_cast<size_t>(round + 1));
    }
    auto* doc = dynamic_cast<ImageDocument*>(DocManager()->GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    // The document's other questions (save, type) go to the main frame too.
    EXPECT_EQ(doc->GetDocumentWindow(), frame);
}

}  // namespace
