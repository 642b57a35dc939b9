// The picture of one choice in a set of radio buttons.
#include "adjust/radio_image_window.h"

#include <wx/radiobut.h>

wxBEGIN_EVENT_TABLE(RadioImageWindow, SimpleImageWindow)
    EVT_MOUSE_EVENTS(RadioImageWindow::OnMouse)
wxEND_EVENT_TABLE()

RadioImageWindow::RadioImageWindow(wxWindow* parent, wxWindowID id, wxImage* image,
                                   wxRadioButton* radio, const wxPoint& pos, const wxSize& size,
                                   long style)
    : SimpleImageWindow(parent, id, image, pos, size, style), m_radio(radio)
{
}

void RadioImageWindow::OnMouse(wxMouseEvent& event)
{
    if (m_radio && event.LeftUp()) {
        m_radio->SetValue(true);
        // Delivered as the toolkit delivers a click on the button itself, so
        // that the button's validator and handlers see it.
        wxCommandEvent selected(wxEVT_RADIOBUTTON, m_radio->GetId());
        selected.SetInt(1);
        selected.SetEventObject(m_radio);
        m_radio->HandleWindowEvent(selected);
    }
    event.Skip();
}
