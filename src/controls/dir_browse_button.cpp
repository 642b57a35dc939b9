// The directory browse button.
#include "controls/dir_browse_button.h"

#include <algorithm>

#include <wx/dirdlg.h>
#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(DirBrowseButton, wxButton)
    EVT_BUTTON(wxID_ANY, DirBrowseButton::OnClick)
wxEND_EVENT_TABLE()

DirBrowseButton::DirBrowseButton(wxWindow* parent, wxWindowID id, const wxString& label,
                                 wxTextCtrl* text, const wxString& message, const wxPoint& pos,
                                 const wxSize& size, long style, const wxValidator& validator)
    : m_text(text), m_message(message)
{
    // Created here rather than by the base constructor so that the size
    // overrides below already take part. A GTK button's usual padding leaves
    // no room for the label in a square as high as a text field: the button
    // always fits its label exactly.
    const bool sizeByLayout = size == wxDefaultSize;
    Create(parent, id, label, pos, sizeByLayout ? wxSize(1, 1) : size, style | wxBU_EXACTFIT, validator);
    if (sizeByLayout)
        SetMinSize(wxDefaultSize);  // the best size rules, not the 1 by 1
}

wxString DirBrowseButton::StartDirectory(const wxString& text)
{
    wxString start = text;
    if (start.length() > 1 && start.Last() == '/')
        start.RemoveLast();
    return start;
}

bool DirBrowseButton::ChooseDirectory(const wxString& start, wxString& chosen)
{
    wxDirDialog chooser(this, m_message, start, 0);
    if (chooser.ShowModal() != wxID_OK)
        return false;
    chosen = chooser.GetPath();
    return true;
}

void DirBrowseButton::OnClick(wxCommandEvent& event)
{
    event.Skip();
    if (!m_text)
        return;
    wxString chosen;
    if (ChooseDirectory(StartDirectory(m_text->GetValue()), chosen) && !chosen.empty())
        m_text->SetValue(chosen);
}

wxSize DirBrowseButton::DoGetBestSize() const
{
    if (!m_text)
        return wxButton::DoGetBestSize();
    const wxSize text = m_text->GetBestSize();
    return wxSize(text.x + text.y, text.y);
}

void DirBrowseButton::DoGetSize(int* width, int* height) const
{
    int bw = 0, bh = 0;
    wxButton::DoGetSize(&bw, &bh);
    if (m_text) {
        const wxSize partner = m_text->GetSize();
        bw += partner.x;
        bh = std::max(bh, partner.y);
    }
    if (width)
        *width = bw;
    if (height)
        *height = bh;
}

void DirBrowseButton::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    if (!m_text) {
        wxButton::DoSetSize(x, y, width, height, sizeFlags);
        return;
    }
    // Components left at -1 keep the pair's current rectangle, or take its
    // best size where the flags ask for that.
    const wxPoint at = m_text->GetPosition();
    int w = 0, h = 0;
    DoGetSize(&w, &h);
    const bool allowMinusOne = (sizeFlags & wxSIZE_ALLOW_MINUS_ONE) != 0;
    if (x == wxDefaultCoord && !allowMinusOne)
        x = at.x;
    if (y == wxDefaultCoord && !allowMinusOne)
        y = at.y;
    if (width == wxDefaultCoord)
        width = (sizeFlags & wxSIZE_AUTO_WIDTH) ? GetBestSize().x : w;
    if (height == wxDefaultCoord)
        height = (sizeFlags & wxSIZE_AUTO_HEIGHT) ? GetBestSize().y : h;

    int share = width - height;
    if (share < 0)
        share = width;
    m_text->SetSize(x, y, share, height, wxSIZE_AUTO);
    wxButton::DoSetSize(x + share, y, width - share, height, sizeFlags & ~wxSIZE_AUTO);
}
