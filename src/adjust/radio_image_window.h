// The picture of one choice in a set of radio buttons: clicking it selects
// its button as a click on the button would.
#pragma once

#include "controls/simple_image_window.h"

class wxRadioButton;

class RadioImageWindow : public SimpleImageWindow
{
public:
    /// radio, not owned, may be null (the picture then selects nothing).
    RadioImageWindow(wxWindow* parent, wxWindowID id, wxImage* image, wxRadioButton* radio,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0);

    wxRadioButton* GetRadioButton() const { return m_radio; }

private:
    void OnMouse(wxMouseEvent& event);

    wxRadioButton* m_radio;

    wxDECLARE_EVENT_TABLE();
};
