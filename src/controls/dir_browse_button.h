// A small button beside a text control holding a directory: a click opens
// the directory chooser at the text's folder and puts the chosen folder into
// the text. The button also lays its text out: a sizer sees only the button,
// as wide as the text plus a square, and the button gives the text the left
// part of the rectangle it is placed on.
#pragma once

#include <wx/button.h>

class wxTextCtrl;

class DirBrowseButton : public wxButton
{
public:
    /// text (not owned, may be null) must be made first and live as long as
    /// the button. A default size creates the button at 1 by 1 and leaves
    /// its real size to the layout.
    DirBrowseButton(wxWindow* parent, wxWindowID id, const wxString& label, wxTextCtrl* text,
                    const wxString& message, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0,
                    const wxValidator& validator = wxDefaultValidator);
    ~DirBrowseButton() override = default;

    wxTextCtrl* GetTextCtrl() const { return m_text; }
    const wxString& GetMessage() const { return m_message; }

    /// The folder the chooser starts at for a text: one trailing '/' goes,
    /// except from the root folder itself.
    static wxString StartDirectory(const wxString& text);

protected:
    /// Runs the directory chooser modally; true with the chosen path when
    /// the user confirms it.
    virtual bool ChooseDirectory(const wxString& start, wxString& chosen);

    void DoGetSize(int* width, int* height) const override;
    wxSize DoGetBestSize() const override;
    /// Splits the rectangle between the text (left) and the button (a
    /// square at the right). GTK keeps a window's size in DoSetSize itself,
    /// so the split happens there rather than only when the widget moves.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnClick(wxCommandEvent& event);

    wxTextCtrl* m_text;
    wxString m_message;

    wxDECLARE_EVENT_TABLE();
};
