// The "Rotate Image" dialog: one of six turns and flips, with an angle and
// direction for the free rotation, previewed on a small sample picture; the
// caller gets the operation code and the angle in radians.
#pragma once

#include <memory>

#include <wx/dialog.h>
#include <wx/image.h>

class DegreeTextCtrl;
class SimpleImageWindow;
class wxRadioButton;
class wxRadioGroup;

/// degrees * pi / 180, negated for a clockwise turn: positive turns the
/// picture counter-clockwise on the screen, as wxImage::Rotate does.
double DegreesToRadians(double degrees, bool clockwise);

class RotateDialog : public wxDialog
{
public:
    /// Operation codes, the order of the "Orientation" buttons.
    enum
    {
        ROTATE_LEFT,
        ROTATE_RIGHT,
        ROTATE_180,
        FLIP_VERTICAL,
        FLIP_HORIZONTAL,
        ROTATE_BY_ANGLE,
        OPERATION_COUNT
    };
    /// Ids of the two radio groups and of the angle entry.
    enum
    {
        ID_ORIENTATION = 200,
        ID_DIRECTION = 201,
        ID_ANGLE = 202
    };

    /// Writes nothing to the two variables until OK: then operation gets the
    /// code and angle the angle in radians (for every code).
    RotateDialog(wxWindow* parent, wxWindowID id, int* operation, double* angle);
    ~RotateDialog() override;

    /// The children's transfer (the angle entry's text into the angle),
    /// then the caller's two variables; false, writing nothing, when the
    /// children's transfer fails.
    bool TransferDataFromWindow() override;

    /// The After preview of the free rotation by the current angle and
    /// direction.
    void UpdateDegreeImage();

    SimpleImageWindow* GetAfterWindow() const { return m_AfterWindow; }
    DegreeTextCtrl* GetAngleText() const { return m_AngleText; }
    const wxImage& GetBeforeImage() const { return m_BeforeImage; }
    const wxImage& GetAfterImage() const { return m_AfterImage; }
    int GetOperation() const { return m_Operation; }
    bool IsClockwise() const { return m_Clockwise; }
    wxRadioButton* GetOrientationButton(int code) const { return m_OrientationButtons[code]; }
    /// 0 "CCW", 1 "CW".
    wxRadioButton* GetDirectionButton(int index) const { return m_DirectionButtons[index]; }

private:
    void OnOrientation(wxCommandEvent& event);
    void OnDirection(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    double m_Angle = 45.0;  ///< degrees, as typed
    wxImage m_BeforeImage;
    wxImage m_AfterImage;
    int m_Operation = ROTATE_LEFT;
    SimpleImageWindow* m_AfterWindow = nullptr;
    DegreeTextCtrl* m_AngleText = nullptr;
    // The groups receive their buttons' events, so they are deleted only
    // after the buttons (the destructor destroys the children first).
    std::unique_ptr<wxRadioGroup> m_OrientationGroup;
    std::unique_ptr<wxRadioGroup> m_DirectionGroup;
    bool m_Clockwise = false;
    int* m_OperationOut;
    double* m_AngleOut;
    wxRadioButton* m_OrientationButtons[OPERATION_COUNT] = {};
    wxRadioButton* m_DirectionButtons[2] = {};

    wxDECLARE_EVENT_TABLE();
};
