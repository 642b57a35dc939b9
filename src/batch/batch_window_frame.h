// The window of one batch: input and output lists, the output directory, the
// tool with its settings page and the output format, the progress option,
// and Help, Close (Cancel during a run) and Execute.
#pragma once

#include <array>

#include <wx/docview.h>

#include "controls/window_placement.h"

class BatchDocument;
class BatchView;
class DirBrowseButton;
class FilterSettingsWindow;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxPanel;
class wxRadioButton;
class wxStaticBoxSizer;
class wxTextCtrl;

class BatchWindowFrame : public wxDocChildFrame
{
public:
    /// The tool settings pages, in the order of the tool choice.
    static constexpr int kPageCount = 14;
    /// The output formats of the "Output Format:" choice.
    static constexpr int kFormatCount = 4;

    /// Made by the batch view: a top-level window without parent that makes
    /// itself the view's frame. It opens at the minimum size of its content,
    /// centred on the screen.
    BatchWindowFrame(BatchDocument* doc, BatchView* view, wxWindow* parent, wxWindowID id,
                     const wxString& title, const wxPoint& pos, const wxSize& size);

    /// Enables or disables everything but "Show progress dialog", Help and
    /// the close button, which reads "&Cancel" while disabled ones wait for
    /// a run to end. Enabling follows "Source"/"Other" for the directory.
    void EnableControls(bool enable);
    /// Appends a line to the output list.
    void AppendOutput(const wxString& text);
    /// The output-format code of the selected output format.
    int GetOutputFormat() const;
    /// The output-format code of a format choice index; 0 outside the table.
    static int OutputFormatCode(int index);

    /// Forgets the document and the view (both of this frame and of its
    /// document child part); the frame then starts no run.
    void DetachDocument();
    /// Forgets them on this frame only, while the document child part still
    /// closes the view.
    void ForgetDocument();

    /// Appends the paths to the input list, in order; each existing file's
    /// folder becomes the program's open directory (unless that is fixed).
    void AddInputFiles(const wxArrayString& paths);

    // Parts of the window for the batch run and for tests.
    BatchDocument* GetBatchDocument() const { return m_Document; }
    BatchView* GetBatchView() const { return m_View; }
    wxListBox* GetInputList() const { return m_InputList; }
    wxListBox* GetOutputList() const { return m_OutputList; }
    wxTextCtrl* GetOutputDirText() const { return m_OutputDirText; }
    DirBrowseButton* GetDirBrowseButton() const { return m_DirBrowseButton; }
    wxButton* GetCloseButton() const { return m_CloseButton; }
    wxButton* GetExecuteButton() const { return m_ExecuteButton; }
    wxPanel* GetPanel() const { return m_Panel; }
    FilterSettingsWindow* GetPage(int index) const { return m_Pages[index]; }
    int GetCurrentPage() const { return m_CurrentPage; }
    const wxString& GetOutputDir() const { return m_OutputDir; }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    wxSizer* CreateControls();
    void CreatePages();
    /// Validates one control's validator and takes its value.
    static bool TakeValue(wxWindow* control, wxWindow* parent);
    /// The run's output directory by the "Source"/"Other" choice; false
    /// when there is to be no run.
    bool ChooseOutputDirectory(wxString& dir) const;

    void OnCloseWindow(wxCloseEvent& event);
    void OnOutputDirRadio(wxCommandEvent& event);
    void OnAddFiles(wxCommandEvent& event);
    void OnRemoveFiles(wxCommandEvent& event);
    void OnExecute(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnToolChoice(wxCommandEvent& event);
    void OnListDoubleClick(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnShowProgress(wxCommandEvent& event);

    std::array<FilterSettingsWindow*, kPageCount> m_Pages{};
    int m_CurrentPage = 0;
    wxStaticBoxSizer* m_ToolSettingsSizer = nullptr;
    wxTextCtrl* m_OutputDirText = nullptr;
    wxListBox* m_InputList = nullptr;
    wxListBox* m_OutputList = nullptr;
    wxButton* m_ExecuteButton = nullptr;
    wxButton* m_CloseButton = nullptr;
    DirBrowseButton* m_DirBrowseButton = nullptr;
    wxPanel* m_Panel = nullptr;
    wxString m_OutputDir;
    int m_OutputFormat = 0;
    BatchDocument* m_Document = nullptr;
    BatchView* m_View = nullptr;
    wxRadioButton* m_OtherRadio = nullptr;
    lumenade::WindowPlacementKeeper m_Placement;
    wxChoice* m_ToolChoice = nullptr;
    wxChoice* m_FormatChoice = nullptr;

    wxDECLARE_CLASS(BatchWindowFrame);
    wxDECLARE_EVENT_TABLE();
};
