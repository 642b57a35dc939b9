// The window of one batch.
#include "batch/batch_window_frame.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "batch/batch_command.h"
#include "batch/batch_document.h"
#include "batch/batch_view.h"
#include "batch/convert_fsw.h"
#include "batch/gamma_fsw.h"
#include "batch/lm_page_sizer.h"
#include "batch/null_fsw.h"
#include "batch/reflect_fsw.h"
#include "batch/retinex_fsw.h"
#include "batch/rotate_fsw.h"
#include "batch/sharpen_fsw.h"
#include "controls/dir_browse_button.h"
#include "controls/lms_path_validator.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/help_page.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/toolbar_bitmaps.h"
#include "tools/command_line.h"

namespace {

// The output formats: the label of the choice and the tool's format code.
struct OutputFormat
{
    const char* label;
    int code;
};

const OutputFormat kOutputFormats[BatchWindowFrame::kFormatCount] = {
    {"TIFF .tif", TOOL_FORMAT_TIFF},
    {"Windows Bitmap .bmp", TOOL_FORMAT_BMP},
    {"JPEG .jpg", TOOL_FORMAT_JPEG},
    {"PPM .ppm", TOOL_FORMAT_PPM},
};

const char kAddFilesFilter[] =
    "All Image Formats "
    "(*.tif;*.tiff;*.bmp;*.jpg;*.jpeg;*.gif;*.ppm;*.pcd;*.png;*.dat;*.raw)|*.tif;*.tiff;*.bmp;"
    "*.jpg;*.jpeg;*.gif;*.ppm;*.pcd;*.png;*.dat;*.raw|TIFF Files (*.tif;*.tiff)|*.tif;*.tiff|"
    "Windows Bitmaps (*.bmp)|*.bmp|JPEG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF Files "
    "(*.gif)|*.gif|PPM Files (*.ppm)|*.ppm|PCD Files (*.pcd)|*.pcd|PNG Files "
    "(*.png)|*.png|Raw Files (*.dat;*.raw)|*.dat;*.raw";

ProgramSettings* Settings()
{
    AppSettings* settings = wxTheApp ? wxGetApp().GetSettings() : nullptr;
    return settings ? &settings->GetProgramSettings() : nullptr;
}

// A stretching spacer of the window's rows.
void AddStretch(wxSizer* sizer)
{
    sizer->Add(0, 0, 1, wxALL | wxEXPAND, 3);
}

// The file lists show this many entries when the window opens at the size of
// its content: the toolkit's own default height here holds about two.
const int kListRows = 10;

wxListBox* NewFileList(wxWindow* parent, wxWindowID id)
{
    auto* list = new wxListBox(parent, id, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                               wxLB_EXTENDED | wxLB_HSCROLL);
    // A row is the text and the padding the list draws around it.
    const int rowHeight = list->GetCharHeight() + 8;
    list->SetMinSize(wxSize(200, kListRows * rowHeight));
    return list;
}

// How far a new window is moved from an open one that sits where it would.
const int kCascadeStep = 32;

// Moves a newly centred window down and right, step by step, while another
// batch window sits exactly there, so a new window never hides an open one.
void CascadeFromOtherWindows(wxFrame* frame)
{
    wxPoint pos = frame->GetPosition();
    const wxRect area = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(frame))))
                            .GetClientArea();
    bool moved = true;
    for (int tries = 0; moved && tries < 100; ++tries) {
        moved = false;
        for (wxWindow* window : wxTopLevelWindows) {
            if (window == frame || !window->IsShown() || !dynamic_cast<BatchWindowFrame*>(window))
                continue;
            if (window->GetPosition() != pos)
                continue;
            pos += wxPoint(kCascadeStep, kCascadeStep);
            // Back to the top left of the screen once it would leave it.
            if (pos.x + frame->GetSize().x > area.GetRight() ||
                pos.y + frame->GetSize().y > area.GetBottom())
                pos = area.GetTopLeft();
            moved = true;
        }
    }
    frame->Move(pos);
}

}  // namespace

wxIMPLEMENT_CLASS(BatchWindowFrame, wxFrame);

wxBEGIN_EVENT_TABLE(BatchWindowFrame, wxDocChildFrame)
    EVT_RADIOBUTTON(ID_BATCH_SOURCE_DIR, BatchWindowFrame::OnOutputDirRadio)
    EVT_RADIOBUTTON(ID_BATCH_OTHER_DIR, BatchWindowFrame::OnOutputDirRadio)
    EVT_BUTTON(ID_BATCH_ADD_FILES, BatchWindowFrame::OnAddFiles)
    EVT_BUTTON(ID_BATCH_REMOVE_FILES, BatchWindowFrame::OnRemoveFiles)
    EVT_BUTTON(ID_BATCH_EXECUTE, BatchWindowFrame::OnExecute)
    EVT_BUTTON(ID_BATCH_CLOSE, BatchWindowFrame::OnCloseButton)
    EVT_CHOICE(ID_BATCH_TOOL_CHOICE, BatchWindowFrame::OnToolChoice)
    EVT_LISTBOX_DCLICK(ID_BATCH_INPUT_LIST, BatchWindowFrame::OnListDoubleClick)
    EVT_LISTBOX_DCLICK(ID_BATCH_OUTPUT_LIST, BatchWindowFrame::OnListDoubleClick)
    EVT_BUTTON(wxID_HELP, BatchWindowFrame::OnHelp)
    EVT_CHECKBOX(ID_BATCH_SHOW_PROGRESS, BatchWindowFrame::OnShowProgress)
wxEND_EVENT_TABLE()

BatchWindowFrame::BatchWindowFrame(BatchDocument* doc, BatchView* view, wxWindow* parent,
                                   wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size)
    : wxDocChildFrame(doc, view, dynamic_cast<wxFrame*>(parent), id, title, pos, size,
                      wxDEFAULT_FRAME_STYLE, "frame"),
      m_Document(doc), m_View(view)
{
    // The document child frame binds its own close handler; ours is bound
    // later, so it runs first and can keep the frame open during a run.
    Bind(wxEVT_CLOSE_WINDOW, &BatchWindowFrame::OnCloseWindow, this);
    SetIcon(LoadFrameIcon());

    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL);
    CreatePages();
    wxSizer* top = CreateControls();

    // The frame takes the minimum size of its content as size and minimum.
    top->SetSizeHints(this);
    m_Panel->Layout();
    Centre(wxBOTH);
    CascadeFromOtherWindows(this);
    m_Placement.Keep(this);
}

void BatchWindowFrame::CreatePages()
{
    // Made in the order of the tool choice, so the tab order follows it.
    m_Pages = {
        new RetinexFSW(m_Panel, wxID_ANY),
        new NullFSW(m_Panel, wxID_ANY, TOOL_AUTOLEVELS, "Autolevels"),
        new NullFSW(m_Panel, wxID_ANY, TOOL_BLUR, "Blur"),
        new NullFSW(m_Panel, wxID_ANY, TOOL_DESPECKLE, "Despeckle"),
        new NullFSW(m_Panel, wxID_ANY, TOOL_EDGE_LATINHIB, "Edge Detection-- Lat. Inhib."),
        new NullFSW(m_Panel, wxID_ANY, TOOL_EDGE_SOBEL, "Edge Detection-- Sobel"),
        new GammaFSW(m_Panel, wxID_ANY),
        new NullFSW(m_Panel, wxID_ANY, TOOL_GRAYSCALE, "Grayscale"),
        new NullFSW(m_Panel, wxID_ANY, TOOL_HISTOGRAM_EQ, "Histogram Equalization"),
        new NullFSW(m_Panel, wxID_ANY, TOOL_NEGATIVE, "Negative"),
        new SharpenFSW(m_Panel, wxID_ANY),
        new RotateFSW(m_Panel, wxID_ANY),
        new ReflectFSW(m_Panel, wxID_ANY),
        new ConvertFSW(m_Panel, wxID_ANY),
    };
}

wxSizer* BatchWindowFrame::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    // Input and output lists, with their buttons and the output directory.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->Add(new wxStaticText(m_Panel, wxID_ANY, "Input Files"), 0, wxALL, 3);
    grid->Add(new wxStaticText(m_Panel, wxID_ANY, "Output Files"), 0, wxALL, 3);
    m_InputList = NewFileList(m_Panel, ID_BATCH_INPUT_LIST);
    grid->Add(m_InputList, 1, wxALL | wxEXPAND, 3);
    m_OutputList = NewFileList(m_Panel, ID_BATCH_OUTPUT_LIST);
    grid->Add(m_OutputList, 1, wxALL | wxEXPAND, 3);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    AddStretch(buttons);
    buttons->Add(new wxButton(m_Panel, ID_BATCH_ADD_FILES, "Add Files"), 0,
                 wxALL | wxALIGN_CENTER, 3);
    AddStretch(buttons);
    buttons->Add(new wxButton(m_Panel, ID_BATCH_REMOVE_FILES, "Remove Files"), 0,
                 wxALL | wxALIGN_CENTER, 3);
    AddStretch(buttons);
    grid->Add(buttons, 1, wxALL | wxEXPAND, 3);

    if (ProgramSettings* settings = Settings())
        m_OutputDir = settings->m_BatchOutputDir;
    const bool other = !m_OutputDir.empty();

    auto* dirColumn = new wxBoxSizer(wxVERTICAL);
    auto* dirRow = new wxBoxSizer(wxHORIZONTAL);
    dirRow->Add(new wxStaticText(m_Panel, wxID_ANY, "Output Directory: "), 0, wxALL, 3);
    auto* source = new wxRadioButton(m_Panel, ID_BATCH_SOURCE_DIR, "Source", wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
    dirRow->Add(source, 0, wxALL, 3);
    m_OtherRadio = new wxRadioButton(m_Panel, ID_BATCH_OTHER_DIR, "Other");
    dirRow->Add(m_OtherRadio, 0, wxALL, 3);
    // GTK radio buttons only turn on: set the one that holds.
    (other ? m_OtherRadio : source)->SetValue(true);
    dirColumn->Add(dirRow, 0, wxALL | wxEXPAND, 0);

    // The browse button lays the text out at its left; only it is in a sizer.
    m_OutputDirText = new wxTextCtrl(m_Panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, 0, lmsPathValidator(&m_OutputDir));
    m_DirBrowseButton = new DirBrowseButton(m_Panel, ID_BATCH_BROWSE_DIR, "...", m_OutputDirText,
                                            "Select batch output directory");
    dirColumn->Add(m_DirBrowseButton, 0, wxALL | wxEXPAND, 0);
    m_OutputDirText->Enable(other);
    m_DirBrowseButton->Enable(other);
    grid->Add(dirColumn, 1, wxALL | wxEXPAND, 3);

    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(1);
    top->Add(grid, 1, wxALL | wxEXPAND, 3);

    // The tool, its output format and its settings page.
    auto* box = new wxStaticBox(m_Panel, wxID_ANY, "Tool Settings");
    m_ToolSettingsSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* toolRow = new wxBoxSizer(wxHORIZONTAL);
    toolRow->Add(new wxStaticText(m_Panel, wxID_ANY, "Select tool:"), 0, wxALL, 3);
    wxArrayString names;
    for (FilterSettingsWindow* page : m_Pages)
        names.Add(page->GetFilterName());
    m_ToolChoice = new wxChoice(m_Panel, ID_BATCH_TOOL_CHOICE, wxDefaultPosition, wxDefaultSize,
                                names);
    toolRow->Add(m_ToolChoice, 0, wxALL, 3);
    AddStretch(toolRow);
    toolRow->Add(new wxStaticText(m_Panel, wxID_ANY, "Output Format:"), 0, wxALL, 3);
    wxArrayString formats;
    for (const OutputFormat& format : kOutputFormats)
        formats.Add(format.label);
    m_FormatChoice = new wxChoice(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, formats,
                                  0, wxGenericValidator(&m_OutputFormat));
    toolRow->Add(m_FormatChoice, 0, wxALL, 3);
    m_ToolSettingsSizer->Add(toolRow, 0, wxEXPAND, 0);
    m_ToolSettingsSizer->Add(new wxStaticLine(m_Panel, wxID_ANY, wxDefaultPosition,
                                              wxDefaultSize, wxLI_HORIZONTAL),
                             0, wxALL | wxEXPAND, 3);
    m_ToolSettingsSizer->Add(new lmPageSizer(m_Pages.data(), kPageCount), 0, wxALL | wxEXPAND,
                             0);
    top->Add(m_ToolSettingsSizer, 0, wxALL | wxEXPAND, 3);

    m_CurrentPage = 0;
    m_ToolChoice->SetSelection(0);
    m_Pages[0]->Show(true);
    m_Pages[0]->TransferDataToWindow();

    // Help, the progress option, Close and Execute.
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(m_Panel, wxID_HELP, "&Help"), 0, wxALL | wxALIGN_CENTER_VERTICAL,
                3);
    auto* showProgress = new wxCheckBox(m_Panel, ID_BATCH_SHOW_PROGRESS, "Show progress dialog");
    showProgress->SetValue(m_Document && m_Document->GetShowProgress());
    bottom->Add(showProgress, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    AddStretch(bottom);
    m_CloseButton = new wxButton(m_Panel, ID_BATCH_CLOSE, "&Close");
    bottom->Add(m_CloseButton, 0, wxALL | wxALIGN_CENTER, 3);
    m_ExecuteButton = new wxButton(m_Panel, ID_BATCH_EXECUTE, "&Execute");
    bottom->Add(m_ExecuteButton, 0, wxALL | wxALIGN_CENTER, 3);
    top->Add(bottom, 0, wxALL | wxEXPAND, 0);

    m_Panel->SetAutoLayout(true);
    m_Panel->SetSizer(top);
    top->Fit(m_Panel);
    top->SetSizeHints(m_Panel);
    // Only the panel's own two bound controls: the pages transfer their own
    // values when they are shown.
    m_OutputDirText->GetValidator()->TransferToWindow();
    m_FormatChoice->GetValidator()->TransferToWindow();
    m_ExecuteButton->SetDefault();
    return top;
}

// ---------------------------------------------------------------------------
// Operations of the run
// ---------------------------------------------------------------------------

void BatchWindowFrame::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    m_Placement.WindowMoved(x, y, sizeFlags);
    wxDocChildFrame::DoSetSize(x, y, width, height, sizeFlags);
}

void BatchWindowFrame::EnableControls(bool enable)
{
    for (wxWindow* child : m_Panel->GetChildren()) {
        const int id = child->GetId();
        if (id == ID_BATCH_SHOW_PROGRESS || id == ID_BATCH_CLOSE || id == wxID_HELP)
            continue;
        child->Enable(enable);
    }
    if (enable) {
        m_CloseButton->SetLabel("&Close");
        const bool other = m_OtherRadio->GetValue();
        m_OutputDirText->Enable(other);
        m_DirBrowseButton->Enable(other);
    } else {
        m_CloseButton->SetLabel("&Cancel");
    }
}

void BatchWindowFrame::AppendOutput(const wxString& text)
{
    m_OutputList->Append(text);
}

int BatchWindowFrame::OutputFormatCode(int index)
{
    if (index < 0 || index >= kFormatCount)
        return TOOL_FORMAT_NONE;
    return kOutputFormats[index].code;
}

int BatchWindowFrame::GetOutputFormat() const
{
    return OutputFormatCode(m_OutputFormat);
}

void BatchWindowFrame::DetachDocument()
{
    SetDocument(nullptr);
    SetView(nullptr);
    ForgetDocument();
}

void BatchWindowFrame::ForgetDocument()
{
    m_Document = nullptr;
    m_View = nullptr;
}

void BatchWindowFrame::AddInputFiles(const wxArrayString& paths)
{
    ProgramSettings* settings = Settings();
    for (const wxString& path : paths) {
        m_InputList->Append(path);
        if (settings && wxFileExists(path))
            settings->SetOpenDirectory(wxFileName(path).GetPath());
    }
}

// ---------------------------------------------------------------------------
// Event handlers
// ---------------------------------------------------------------------------

void BatchWindowFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (m_Document && m_Document->IsRunning()) {
        // A run is going on: closing cancels it, and the run ends after the
        // current file. The frame stays, since the run still uses it; a
        // close that cannot be refused hides it, and the run closes it at
        // its end.
        m_Document->Cancel();
        if (event.CanVeto()) {
            event.Veto();
        } else {
            m_Document->RequestCloseAfterRun();
            Hide();
        }
        return;
    }
    if (m_Document)
        m_Document->Close();
    // The document child frame closes the view, deletes it and destroys us.
    event.Skip();
}

void BatchWindowFrame::OnOutputDirRadio(wxCommandEvent& event)
{
    if (event.GetInt() == 0)
        return;
    const bool other = event.GetId() == ID_BATCH_OTHER_DIR;
    m_OutputDirText->Enable(other);
    m_DirBrowseButton->Enable(other);
}

void BatchWindowFrame::OnAddFiles(wxCommandEvent&)
{
    ProgramSettings* settings = Settings();
    const wxString start = settings ? settings->m_OpenDirectory : wxString();
    wxFileDialog dialog(this, "Add files to batch list", start, wxEmptyString, kAddFilesFilter,
                        wxFD_OPEN | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    dialog.GetPaths(paths);
    AddInputFiles(paths);
}

void BatchWindowFrame::OnRemoveFiles(wxCommandEvent&)
{
    wxArrayInt selections;
    m_InputList->GetSelections(selections);
    std::sort(selections.begin(), selections.end());
    // From the highest position down, so the lower ones stay where they are.
    for (size_t i = selections.size(); i-- > 0;)
        m_InputList->Delete(selections[i]);
}

bool BatchWindowFrame::TakeValue(wxWindow* control, wxWindow* parent)
{
    wxValidator* validator = control->GetValidator();
    return !validator || (validator->Validate(parent) && validator->TransferFromWindow());
}

bool BatchWindowFrame::ChooseOutputDirectory(wxString& dir) const
{
    dir.clear();
    if (!m_OtherRadio->GetValue())
        return true;
    if (m_OutputDir.empty()) {
        const int answer = wxMessageBox("You did not specify an output directory.\nWould you "
                                        "like to output to the source directory?",
                                        "Error", wxYES_NO | wxICON_QUESTION, nullptr);
        return answer == wxYES;
    }
    if (!wxFileName::DirExists(m_OutputDir)) {
        wxMessageBox("Output directory does not exist!", "Error", wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    dir = m_OutputDir;
    return true;
}

void BatchWindowFrame::OnExecute(wxCommandEvent&)
{
    if (!m_Document || !m_View)
        return;
    // The panel's own values: the directory text and the format choice (the
    // pages are checked on their own, and only the shown one counts).
    if (!TakeValue(m_OutputDirText, m_Panel) || !TakeValue(m_FormatChoice, m_Panel))
        return;
    FilterSettingsWindow* page = m_Pages[m_CurrentPage];
    if (!page->Validate() || !page->TransferDataFromWindow())
        return;

    std::unique_ptr<CommandLine> commandLine(page->CreateCommandLine(GetOutputFormat()));
    if (!commandLine) {
        wxMessageBox("Filter not implemented!", "Error", wxOK | wxICON_ERROR, nullptr);
        return;
    }
    wxString outputDir;
    if (!ChooseOutputDirectory(outputDir))
        return;
    if (ProgramSettings* settings = Settings())
        settings->SetBatchOutputDir(outputDir);

    m_OutputList->Clear();
    const wxArrayString files = m_InputList->GetStrings();
    if (wxCommandProcessor* processor = m_Document->GetCommandProcessor())
        processor->Submit(new BatchCommand(m_View, commandLine.release(), files, outputDir));
}

void BatchWindowFrame::OnCloseButton(wxCommandEvent&)
{
    Close(false);
}

void BatchWindowFrame::OnToolChoice(wxCommandEvent& event)
{
    const int n = event.GetSelection();
    if (n < 0 || n >= kPageCount)
        return;
    FilterSettingsWindow* current = m_Pages[m_CurrentPage];
    if (current->Validate())
        current->TransferDataFromWindow();
    current->Show(false);
    m_CurrentPage = n;
    m_Pages[n]->Show(true);
    m_Pages[n]->TransferDataToWindow();
}

void BatchWindowFrame::OnListDoubleClick(wxCommandEvent& event)
{
    wxListBox* list = event.GetId() == ID_BATCH_INPUT_LIST ? m_InputList : m_OutputList;
    wxArrayInt selections;
    list->GetSelections(selections);
    std::sort(selections.begin(), selections.end());
    // Read all entries first: opening a document runs the event loop.
    wxArrayString paths;
    for (int index : selections)
        if (!list->GetString(index).empty())
            paths.Add(list->GetString(index));
    if (LumenadeDocManager* manager = wxGetApp().GetDocManager()) {
        for (const wxString& path : paths)
            manager->CreateDocument(path, wxDOC_SILENT);
    }
    Raise();
}

void BatchWindowFrame::OnHelp(wxCommandEvent&)
{
    ShowHelpPage("batch/default.htm");
}

void BatchWindowFrame::OnShowProgress(wxCommandEvent& event)
{
    if (m_Document)
        m_Document->SetShowProgress(event.IsChecked());
}
