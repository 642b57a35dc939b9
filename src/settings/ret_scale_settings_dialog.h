// The "Retinex Scales" dialog: the engine's default scales or a list of
// custom scales, edited in a scale list, on the caller's settings record.
#pragma once

#include <wx/dialog.h>

class RetinexScaleListWindow;
class RetinexSettings;
class wxRadioButton;
class wxSizer;

class RetScaleSettingsDialog : public wxDialog
{
public:
    /// Dialog-local ids (the list uses 177, 181 and 182).
    enum
    {
        ID_USE_DEFAULT_SCALES = 178,
        ID_USE_CUSTOM_SCALES = 179,
        ID_MORE_INFO = 180
    };

    /// The record is not owned and must outlive the dialog; OK writes the
    /// custom-scales switch and the scale list into it, Cancel nothing.
    RetScaleSettingsDialog(wxWindow* parent, wxWindowID id, RetinexSettings* settings);
    ~RetScaleSettingsDialog() override = default;

    /// The radio buttons and the list never refuse OK: only the dialog's own
    /// children take part, not the number fields inside the list's rows,
    /// whose texts the list reads as they are.
    bool Validate() override;
    bool TransferDataFromWindow() override;

    RetinexScaleListWindow* GetListWindow() const { return m_listWindow; }
    wxRadioButton* GetDefaultRadio() const { return m_defaultRadio; }
    wxRadioButton* GetCustomRadio() const { return m_customRadio; }

    /// The text of "More Info".
    static const char* const kDefaultScalesInfo;

private:
    wxSizer* CreateScalesSizer(wxWindow* parent);

    void OnHelp(wxCommandEvent& event);
    void OnUseDefaultScales(wxCommandEvent& event);
    void OnUseCustomScales(wxCommandEvent& event);
    void OnMoreInfo(wxCommandEvent& event);

    RetinexScaleListWindow* m_listWindow = nullptr;
    wxRadioButton* m_defaultRadio = nullptr;
    wxRadioButton* m_customRadio = nullptr;
    RetinexSettings* m_settings;

    wxDECLARE_EVENT_TABLE();
};
