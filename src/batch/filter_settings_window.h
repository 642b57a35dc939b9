// The base of the batch window's tool settings pages: a panel that shows one
// tool's settings and turns them into the tool's command line.
#pragma once

#include <wx/panel.h>
#include <wx/string.h>

class CommandLine;
class RetinexSettings;
class wxSizer;

class FilterSettingsWindow : public wxPanel
{
public:
    /// Creates the panel (default position and size, style 0); the page
    /// name is what the batch window's tool choice shows.
    FilterSettingsWindow(wxWindow* parent, wxWindowID id, const wxString& name);
    ~FilterSettingsWindow() override = default;

    const wxString& GetFilterName() const { return m_filterName; }

    /// A new command line for the page's tool and current values, with the
    /// given output-format code; the caller owns it. Null when the page has
    /// no tool.
    virtual CommandLine* CreateCommandLine(int outputFormat) = 0;

protected:
    /// Ends every page's construction: the sizer becomes the page's, the
    /// page fits it and takes its size hints, and the page starts hidden.
    void FinishPage(wxSizer* sizer);
    /// A page of one sentence, centred.
    void BuildSentencePage(const wxString& sentence);
    /// A page of one labelled number field, centred, bound to a factor that
    /// must be greater than 0.
    void BuildFactorPage(const wxString& label, double* factor);
    /// A page of one row of radio choices bound to the selected index.
    void BuildChoicePage(const wxString& label, const wxString* choices, int count,
                         int* selection);

    /// The application's current Retinex settings (the defaults when there
    /// is no settings object).
    static const RetinexSettings& CurrentRetinexSettings();

private:
    wxString m_filterName;
};
