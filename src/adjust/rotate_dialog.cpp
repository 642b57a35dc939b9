// The "Rotate Image" dialog.
#include "adjust/rotate_dialog.h"

#include <cmath>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "adjust/degree_text_ctrl.h"
#include "adjust/rotate_sample_picture.h"
#include "controls/qv_double_validator.h"
#include "controls/simple_image_window.h"
#include "controls/wx_radio_group.h"
#include "shell/help_page.h"

namespace {

// The labels are in operation-code order, so a button's index in the group is its code. The &
// marks the letter of the keyboard shortcut.
const char* const kOperationLabels[RotateDialog::OPERATION_COUNT] = {
    "Rotate &left (270CW,90CCW)", "Rotate &right (90CW)",        "&Transpose (Rotate 180)",
    "&Invert (Flip Vertically)",  "&Mirror (Flip Horizontally)", "By &degree",
};

// The side, in pixels, of both preview windows. The 48 x 48 sample fits inside it.
constexpr int kPreviewSize = 64;

}  // namespace

double DegreesToRadians(double degrees, bool clockwise)
{
    // acos(0) is pi / 2, so dividing by 90 gives pi / 180 per degree. For example, 90 degrees
    // clockwise becomes -pi / 2.
    return std::acos(0.0) * (clockwise ? -degrees : degrees) / 90.0;
}

wxBEGIN_EVENT_TABLE(RotateDialog, wxDialog)
    EVT_RADIOBOX(RotateDialog::ID_ORIENTATION, RotateDialog::OnOrientation)
    EVT_RADIOBOX(RotateDialog::ID_DIRECTION, RotateDialog::OnDirection)
    EVT_BUTTON(wxID_HELP, RotateDialog::OnHelp)
wxEND_EVENT_TABLE()

RotateDialog::RotateDialog(wxWindow* parent, wxWindowID id, int* operation, double* angle)
    : wxDialog(parent, id, "Rotate Image", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_OperationOut(operation),
      m_AngleOut(angle)
{
    // The After preview starts as a counter-clockwise quarter turn, matching the initial
    // m_Operation of ROTATE_LEFT.
    m_BeforeImage = wxBitmap(RotateSamplePicture()).ConvertToImage();
    m_AfterImage = m_BeforeImage.Rotate90(false);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxALL, 0);

    auto* orientation =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Orientation"), wxVERTICAL);
    row->Add(orientation, 0, wxEXPAND | wxALL, 5);
    // The group carries ID_ORIENTATION, so its selection events reach OnOrientation through the
    // event table.
    m_OrientationGroup = std::make_unique<wxRadioGroup>(this, ID_ORIENTATION);
    for (int code = 0; code < OPERATION_COUNT; ++code) {
        m_OrientationButtons[code] = m_OrientationGroup->AddRadioButton(
            this, wxID_ANY, kOperationLabels[code], wxDefaultPosition, wxDefaultSize,
            code == 0 ? wxRB_GROUP : 0, "radioButton");
        orientation->Add(m_OrientationButtons[code], 0, wxALL, 5);
    }
    auto* angleRow = new wxBoxSizer(wxHORIZONTAL);
    orientation->Add(angleRow, 0, wxEXPAND, 0);
    // The validator copies between the text and m_Angle on each transfer, and m_Angle starts at 45
    // degrees.
    m_AngleText = new DegreeTextCtrl(this, ID_ANGLE, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxTE_PROCESS_ENTER,
                                     qvDoubleValidator(&m_Angle));
    angleRow->Add(m_AngleText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    m_DirectionGroup = std::make_unique<wxRadioGroup>(this, ID_DIRECTION);
    const char* const directions[2] = {"CCW", "CW"};
    for (int i = 0; i < 2; ++i) {
        m_DirectionButtons[i] =
            m_DirectionGroup->AddRadioButton(this, wxID_ANY, directions[i], wxDefaultPosition,
                                             wxDefaultSize, i == 0 ? wxRB_GROUP : 0,
                                             "radioButton");
        angleRow->Add(m_DirectionButtons[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    }
    // The angle and direction stay disabled until "By degree" is chosen; OnOrientation switches
    // them on and off.
    m_AngleText->Enable(false);
    m_DirectionGroup->Enable(false);

    // This stretching spacer pushes the Image box to the right edge.
    row->Add(0, 0, 1, wxEXPAND);

    auto* images = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Image"), wxVERTICAL);
    row->Add(images, 0, wxEXPAND | wxALL, 5);
    // Each preview window gets the address of a member image. Later handlers reassign that member
    // and refresh the window.
    const auto preview = [this, images](wxImage* image, const char* label) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* window = new SimpleImageWindow(this, wxID_ANY, image, wxDefaultPosition,
                                             wxSize(kPreviewSize, kPreviewSize), wxSIMPLE_BORDER);
        column->Add(window, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
        column->Add(new wxStaticText(this, wxID_ANY, label), 0,
                    wxALL | wxALIGN_CENTER_HORIZONTAL, 3);
        images->Add(column, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
        return window;
    };
    // Stretching spacers before, between and after the previews share out the spare height evenly.
    images->Add(0, 0, 1, wxEXPAND);
    preview(&m_BeforeImage, "Before");
    images->Add(0, 0, 1, wxEXPAND);
    m_AfterWindow = preview(&m_AfterImage, "After");
    images->Add(0, 0, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_HELP, "&Help"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // This stretching spacer separates Help from Cancel and OK.
    buttons->Add(20, 1, 1, wxEXPAND | wxALL, 0);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(buttons, 0, wxEXPAND | wxALL, 0);

    SetSizer(top);  // turns automatic layout on
    top->SetSizeHints(this);
    top->Fit(this);
    Centre(wxBOTH);
}

RotateDialog::~RotateDialog()
{
    // The radio buttons hand their events to the groups: they go first. The
    // angle entry may report its focus loss on the way: no preview to draw.
    m_AfterWindow = nullptr;
    DestroyChildren();
}

bool RotateDialog::TransferDataFromWindow()
{
    // The base transfer runs the children's validators, including the angle entry's. If it fails,
    // neither caller variable is written.
    if (!wxDialog::TransferDataFromWindow())
        return false;
    *m_AngleOut = DegreesToRadians(m_Angle, m_Clockwise);
    *m_OperationOut = m_Operation;
    return true;
}

void RotateDialog::UpdateDegreeImage()
{
    // A pasted text such as 1e999 gives an angle that is not a number the
    // rotation can work with: it is shown as no rotation.
    const double angle = std::isfinite(m_Angle) ? m_Angle : 0.0;
    // With white as the mask colour, Rotate fills the corners that the turned picture no longer
    // covers with white, matching the sample's background.
    m_BeforeImage.SetMaskColour(255, 255, 255);
    m_BeforeImage.SetMask(true);
    // The Before image is always the starting point, so repeated changes never compound. The last
    // argument asks for interpolation.
    m_AfterImage = m_BeforeImage.Rotate(DegreesToRadians(angle, m_Clockwise), wxPoint(0, 0), true);
    // Uncovered corners took the mask colour, white: the result is drawn as
    // it is.
    m_AfterImage.SetMask(false);
    // Switching the mask off again leaves the Before image as it was for the next preview.
    m_BeforeImage.SetMask(false);
}

void RotateDialog::OnOrientation(wxCommandEvent& event)
{
    if (!m_AfterWindow)
        return;  // being destroyed
    // The event's integer is the index of the chosen button, which is also the operation code.
    m_Operation = event.GetInt();
    const bool byAngle = m_Operation == ROTATE_BY_ANGLE;
    m_AngleText->Enable(byAngle);
    m_DirectionGroup->Enable(byAngle);
    // Each case rebuilds the After image from the Before image, so earlier choices do not
    // accumulate.
    switch (m_Operation) {
    case ROTATE_LEFT:
        m_AfterImage = m_BeforeImage.Rotate90(false);
        break;
    case ROTATE_RIGHT:
        m_AfterImage = m_BeforeImage.Rotate90(true);
        break;
    case ROTATE_180:
        m_AfterImage = m_BeforeImage.Rotate180();
        break;
    case FLIP_VERTICAL:
        m_AfterImage = m_BeforeImage.Mirror(false);
        break;
    case FLIP_HORIZONTAL:
        m_AfterImage = m_BeforeImage.Mirror(true);
        break;
    case ROTATE_BY_ANGLE:
        UpdateDegreeImage();
        break;
    // Any other index leaves the After image unchanged, although the window is still refreshed.
    default:
        break;
    }
    // The background is erased as well, because the new image may be smaller than the one it
    // replaces.
    m_AfterWindow->Refresh(true);
}

void RotateDialog::OnDirection(wxCommandEvent& event)
{
    if (!m_AfterWindow)
        return;  // being destroyed
    // Index 0 is "CCW" and index 1 is "CW". The direction buttons can only be used while "By
    // degree" is chosen, so the free rotation preview is the one to rebuild.
    m_Clockwise = event.GetInt() != 0;
    UpdateDegreeImage();
    m_AfterWindow->Refresh(true);
}

void RotateDialog::OnHelp(wxCommandEvent&)
{
    // The path is relative to the help pages.
    ShowHelpPage("tools/rotflip.htm");
}
