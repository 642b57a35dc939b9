// The "New Image" dialog: the width and height of a blank white picture.
#pragma once

#include <memory>

#include <wx/dialog.h>
#include <wx/image.h>

class NewImageDialog : public wxDialog
{
public:
    /// Width and height start from initialSize; a value below 1 shows 600.
    NewImageDialog(wxWindow* parent, wxWindowID id, const wxSize& initialSize,
                   const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                   const wxString& name = wxDialogNameStr);

    /// A new white picture of the entered size, owned by the caller; null
    /// when the size is below one pixel or too large to hold in memory.
    wxImage* CreateImage();

    /// Reads each field as the number its text begins with; refuses (with a
    /// message, the dialog staying open) a size below one pixel or one too
    /// large to hold in memory.
    bool TransferDataFromWindow() override;

    int GetImageWidth() const { return m_width; }
    int GetImageHeight() const { return m_height; }

    /// Largest number of pixels a picture may have: three bytes a pixel must
    /// stay addressable by the toolkit's int offsets.
    static constexpr long long kMaxPixels = 0x7fffffffLL / 3;

private:
    std::unique_ptr<wxImage> MakeWhiteImage() const;

    int m_width;
    int m_height;
    std::unique_ptr<wxImage> m_image;  ///< made when the size was accepted
};
