// The "Resize Image" dialog: the new width and height of the picture, in
// pixels or in percent of its size, optionally kept in proportion, and the
// resampling method.
#pragma once

#include <wx/dialog.h>

#include "adjust/resize_fields.h"

class wxCheckBox;
class wxRadioBox;
class wxSpinTextCtrl;

class ResizeDialog : public wxDialog
{
public:
    /// Control ids of the four fields.
    enum
    {
        ID_WIDTH = 166,
        ID_WIDTH_PERCENT = 167,
        ID_HEIGHT = 168,
        ID_HEIGHT_PERCENT = 169
    };

    /// size holds the picture's size when the dialog opens (the base of the
    /// percentages) and receives the new one; method (0 pixel replication,
    /// 1 Gaussian, 2 cubic convolution) likewise. Both must outlive the
    /// dialog.
    ResizeDialog(wxWindow* parent, wxWindowID id, wxSize* size, int* method);

    /// Fills the fields from the caller's size and method.
    bool TransferDataToWindow() override;
    /// Writes the method and the pixel fields to the caller's variables.
    bool TransferDataFromWindow() override;
    /// Writes the caller's variables, then refuses, with a message, a width
    /// or height that is not greater than zero or larger than the resize
    /// tool makes. The focus stays where it was.
    bool Validate() override;

    wxSpinTextCtrl* GetField(lumenade::ResizeField field) const { return m_fields[field]; }
    wxCheckBox* GetAspectCheck() const { return m_aspectCheck; }
    wxRadioBox* GetMethodBox() const { return m_methodBox; }

private:
    void OnWidthText(wxCommandEvent& event);
    void OnHeightText(wxCommandEvent& event);
    void OnWidthPercentText(wxCommandEvent& event);
    void OnHeightPercentText(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    /// Rewrites the other fields after one was edited.
    void FieldEdited(lumenade::ResizeField field);

    int m_origWidth;
    int m_origHeight;
    wxSize* m_size;
    int* m_method;
    wxRadioBox* m_methodBox = nullptr;
    wxSpinTextCtrl* m_fields[lumenade::RESIZE_FIELD_COUNT] = {};
    wxCheckBox* m_aspectCheck = nullptr;
    /// True while the dialog itself rewrites fields, so that its own text
    /// changes start no further rewriting.
    bool m_updating = true;

    wxDECLARE_EVENT_TABLE();
};
