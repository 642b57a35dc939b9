// The "New Image" dialog: the width and height of a blank white picture.
#include "docview/new_image_dialog.h"

#include <cstring>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "controls/lm_integer_validator.h"

namespace {

// Used for each side given below 1: an initial size of 0 x 400 opens the dialog at 600 x 400.
constexpr int kDefaultSide = 600;

}  // namespace

NewImageDialog::NewImageDialog(wxWindow* parent, wxWindowID id, const wxSize& initialSize,
                               const wxString& title, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name),
      m_width(initialSize.GetWidth() < 1 ? kDefaultSide : initialSize.GetWidth()),
      m_height(initialSize.GetHeight() < 1 ? kDefaultSide : initialSize.GetHeight())
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Two columns, so each label sits to the left of its field.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->Add(new wxStaticText(this, wxID_ANY, "Width (pixels)"), 0, wxALL, 5);
    // The validator gets the member's address, so m_width must already hold its value; the
    // initializer list sets it before the body runs.
    grid->Add(new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             lmIntegerValidator(&m_width)),
              0, wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Height (pixels)"), 0, wxALL, 5);
    grid->Add(new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             lmIntegerValidator(&m_height)),
              0, wxALL, 5);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);

    SetSizer(top);
    SetAutoLayout(true);
    top->SetSizeHints(this);
    top->Fit(this);
}

// The base call runs the validators, which fill m_width and m_height; the picture is then built
// here, so an oversized request keeps the dialog open instead of failing after OK.
bool NewImageDialog::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    // Cleared first, so a refused retry leaves no image from an earlier attempt.
    m_image.reset();
    if (m_width < 1 || m_height < 1) {
        wxMessageBox("The width and the height must each be at least 1 pixel.", GetTitle(),
                     wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    std::unique_ptr<wxImage> image = MakeWhiteImage();
    if (!image) {
        wxMessageBox(wxString::Format("A picture of %d x %d pixels is too large to hold in memory.\n"
                                      "Please choose a smaller size.",
                                      m_width, m_height),
                     GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    m_image = std::move(image);
    return true;
}

std::unique_ptr<wxImage> NewImageDialog::MakeWhiteImage() const
{
    if (m_width < 1 || m_height < 1)
        return nullptr;
    // 64-bit product: 50000 x 50000 is 2,500,000,000, past the int range.
    const long long pixels = static_cast<long long>(m_width) * m_height;
    const wxMemorySize available = wxGetFreeMemory();
    // Three bytes per RGB pixel, so 1000 x 1000 needs 3,000,000 free bytes; a non-positive
    // free-memory reading skips that test and leaves only the kMaxPixels cap.
    if (pixels > kMaxPixels || (available > 0 && pixels * 3 > available.GetValue()))
        return nullptr;
    // Built uncleared, since the memset below writes 255 to every byte, giving white.
    auto image = std::make_unique<wxImage>(m_width, m_height, false);
    if (!image->IsOk())
        return nullptr;
    std::memset(image->GetData(), 255, static_cast<size_t>(pixels) * 3);
    return image;
}

wxImage* NewImageDialog::CreateImage()
{
    // The caller takes ownership; after the first call m_image is empty, so a second call builds a
    // fresh picture, or null for a size that is invalid or too large.
    return m_image ? m_image.release() : MakeWhiteImage().release();
}
