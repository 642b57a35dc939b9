// The image view's commands: image menu and toolbar commands become commands
// submitted to the document's command processor, the Sharpen and Gamma
// prompts, the clipboard commands, the selection tool and the rules that
// enable them.
#include "docview/image_view.h"

#include <functional>

#include <wx/cmdproc.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "adjust/curves_dialog.h"
#include "adjust/levels_dialog.h"
#include "adjust/image_statistics_dialog.h"
#include "adjust/resize_dialog.h"
#include "adjust/rotate_dialog.h"
#include "adjust/variations_dialog.h"
#include "controls/qv_double_validator.h"
#include "controls/text_ctrl_dialog.h"
#include "docview/image_canvas.h"
#include "docview/image_document.h"
#include "shell/app_settings.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/main_window_frame.h"
#include "tools/clipboard_copy_command.h"
#include "tools/clipboard_cut_command.h"
#include "tools/crop_command.h"
#include "tools/retinex_settings.h"
#include "tools/rotate_flip_command.h"
#include "tools/tool_commands.h"

namespace {

/// A copy of the application's current Retinex settings (the built-in ones
/// when the application has none).
RetinexSettings CurrentRetinexSettings()
{
    if (wxTheApp)
        if (const AppSettings* settings = wxGetApp().GetSettings())
            return settings->GetRetinexSettings();
    return RetinexSettings();
}

/// Hands the command to the document's command processor, which runs it and
/// keeps nothing: the image history is the undo.
void SubmitToDocument(ImageDocument* document, wxCommand* command)
{
    wxCommandProcessor* processor = document ? document->GetCommandProcessor() : nullptr;
    if (!processor) {
        delete command;
        return;
    }
    processor->Submit(command, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Update-UI rules
// ---------------------------------------------------------------------------

void ImageView::OnUpdateSave(wxUpdateUIEvent& event)
{
    const ImageDocument* document = GetImageDocument();
    event.Enable(CommandsEnabled() && document &&
                 (document->IsImageModified() || !document->GetDocumentSaved()));
}

void ImageView::OnUpdateSelectionCommand(wxUpdateUIEvent& event)
{
    event.Enable(CommandsEnabled() && m_selectionTool && m_selection != nullptr);
}

void ImageView::OnUpdatePaste(wxUpdateUIEvent& event)
{
    event.Enable(CommandsEnabled() && IsClipboardBitmapAvailable());
}

void ImageView::OnUpdateSelectionTool(wxUpdateUIEvent& event)
{
    event.Enable(CommandsEnabled());
    event.Check(m_selectionTool);
}

void ImageView::OnUpdateRetinex(wxUpdateUIEvent& event)
{
    event.Enable(CommandsEnabled());
    event.SetText("Retinex (" + RetinexModeName(CurrentRetinexSettings().processmode) + ")");
}

// ---------------------------------------------------------------------------
// Commands. Each handler refuses while a tool runs on the document, even if
// the toolkit has not yet asked for the update-UI state.
// ---------------------------------------------------------------------------

void ImageView::OnImageCommand(wxCommandEvent& event)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    ImageDocument* document = GetImageDocument();
    RetinexSettings settings = CurrentRetinexSettings();
    wxCommand* command = nullptr;
    switch (event.GetId()) {
    case ID_CROP:
        if (m_selection)
            command = new CropCommand(document, *m_selection);
        break;
    case ID_RETINEX:
        command = new RetinexCommand(document, settings);
        break;
    case ID_RETINEX_SCENIC:
        // Only this run's copy changes: the settings, and so the menu label,
        // keep their mode.
        settings.processmode = RETINEX_MODE_SCENIC;
        command = new RetinexCommand(document, settings);
        break;
    case ID_RETINEX_PORTRAIT:
        settings.processmode = RETINEX_MODE_PORTRAIT;
        command = new RetinexCommand(document, settings);
        break;
    case ID_SERVO:
        command = new ServoCommand(document);
        break;
    case ID_AUTOLEVELS:
        command = new AutolevelsCommand(document);
        break;
    case ID_BLUR:
        command = new BlurCommand(document);
        break;
    case ID_DESPECKLE:
        command = new DespeckleCommand(document);
        break;
    case ID_EDGES_LATERAL_INHIBITION:
        command = new EdgeLatInhibCommand(document);
        break;
    case ID_EDGES_SOBEL:
        command = new EdgeSobelCommand(document);
        break;
    case ID_GRAYSCALE:
        command = new GrayscaleCommand(document);
        break;
    case ID_HISTOGRAM_EQUALIZATION:
        command = new HistogramEqualizationCommand(document);
        break;
    case ID_NEGATIVE:
        command = new NegativeCommand(document);
        break;
    default:
        break;
    }
    if (command)
        SubmitToDocument(document, command);
}

void ImageView::OnCutCopy(wxCommandEvent& event)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    if (!m_selection)
        return;
    if (event.GetId() == ID_CUT)
        SubmitToDocument(GetImageDocument(), new ClipboardCutCommand(GetImageDocument(), *m_selection));
    else if (event.GetId() == ID_COPY)
        SubmitToDocument(GetImageDocument(), new ClipboardCopyCommand(GetImageDocument(), *m_selection));
}

void ImageView::OnPaste(wxCommandEvent&)
{
    if (!CommandsEnabled())
        return;
    if (m_selectionTool) {
        m_selectionTool = false;
        if (m_canvas)
            m_canvas->SetRectangleSelection(false);
    }
    if (ImageDocument* document = GetImageDocument())
        document->PasteFromClipboard(this);
}

void ImageView::OnSelectionTool(wxCommandEvent&)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    m_selectionTool = !m_selectionTool;
    if (m_canvas)
        m_canvas->SetRectangleSelection(m_selectionTool);
}

namespace {

struct NumberPrompt
{
    const char* title;
    const char* message;
    const char* label;
    bool checkMax;
};

const NumberPrompt kSharpenPrompt{
    "Sharpen Image",
    "Please enter a sharpness factor\nGood values are between 0.1 and 2.5\n",
    "Sharpness Factor: ", true};

const NumberPrompt kGammaPrompt{
    "Gamma Adjust",
    "Please enter a gamma factor\n\nA gamma factor between 0 and 1.0 will darken;\n"
    "a gamma factor greater than 1.0 will lighten",
    "Gamma Factor: ", false};

/// Limits of the factors: above 0, and for sharpen at most 10.
constexpr double kFactorMin = 0.0;
constexpr double kSharpenMax = 10.0;
/// The gamma and sharpen command lines write the factor with three decimals.
constexpr int kToolDecimals = 3;

/// Asks for a factor starting from value; true, with value set, on OK.
bool PromptForFactor(wxWindow* parent, const NumberPrompt& prompt, double& value)
{
    qvDoubleValidator validator(&value, kFactorMin, kSharpenMax, false, true, true,
                                prompt.checkMax);
    // The tools get three decimals: what they would read as 0 is refused.
    validator.SetWrittenDecimals(kToolDecimals);
    auto* dialog = new TextCtrlDialog(parent, wxID_ANY, prompt.title, prompt.message,
                                      prompt.label, validator, wxDefaultPosition, wxDefaultSize,
                                      wxDEFAULT_DIALOG_STYLE, "dialogBox");
    dialog->Centre(wxBOTH);
    const bool ok = dialog->ShowModal() == wxID_OK;
    dialog->Destroy();
    return ok;
}

}  // namespace

void ImageView::OnSharpen(wxCommandEvent&)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    double value = CurrentRetinexSettings().sharpnessfactor;
    if (PromptForFactor(m_mainFrame, kSharpenPrompt, value))
        SubmitToDocument(GetImageDocument(), new SharpenCommand(GetImageDocument(), value));
}

void ImageView::OnGamma(wxCommandEvent&)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    double value = CurrentRetinexSettings().gammafactor;
    if (PromptForFactor(m_mainFrame, kGammaPrompt, value))
        SubmitToDocument(GetImageDocument(), new GammaCommand(GetImageDocument(), value));
}

// ---------------------------------------------------------------------------
// Rotate and flip, resize and statistics: each command runs its dialog and,
// where the dialog ends with OK and hands back parameters, submits the
// command built from them.
// ---------------------------------------------------------------------------

void ImageView::OnRotateFlip(wxCommandEvent&)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    ImageDocument* document = GetImageDocument();
    int operation = 0;
    double angle = 0.0;
    auto* dialog = new RotateDialog(m_mainFrame, wxID_ANY, &operation, &angle);
    if (dialog->ShowModal() == wxID_OK)
        SubmitToDocument(document, new RotateFlipCommand(document, operation, angle));
    dialog->Destroy();
}

void ImageView::OnResize(wxCommandEvent&)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    ImageDocument* document = GetImageDocument();
    const wxImage* image = document ? document->GetCurrentImage() : nullptr;
    if (!image || !image->IsOk())
        return;
    wxSize size = image->GetSize();
    int method = 0;
    auto* dialog = new ResizeDialog(m_mainFrame, wxID_ANY, &size, &method);
    if (dialog->ShowModal() == wxID_OK)
        SubmitToDocument(document, new ResizeCommand(document, size, method));
    dialog->Destroy();
}

void ImageView::OnStatistics(wxCommandEvent&)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    ImageDocument* document = GetImageDocument();
    const wxImage* image = document ? document->GetCurrentImage() : nullptr;
    if (!image)
        return;
    auto* dialog = new ImageStatisticsDialog(m_mainFrame, wxID_ANY, image);
    dialog->ShowModal();
    dialog->Destroy();
}

// ---------------------------------------------------------------------------
// In-memory adjustments (curves, levels, variations): the dialog writes into a
// working copy of the current image, which the views show while it is open.
// ---------------------------------------------------------------------------

namespace {

/// Makes an adjustment dialog for the document, its current image as the
/// source and the working image; null when the command has none.
using AdjustmentDialogFactory =
    std::function<wxDialog*(ImageDocument* document, wxImage* source, wxImage* working)>;

/// Runs one adjustment dialog on the document's current image. While the
/// dialog is open a history image that shares the working image's pixels
/// follows the last one and is current, so the views show every preview and
/// no later image is dropped. Afterwards that image goes again and the image
/// that was current before comes back; after OK the working image follows it
/// as the next version (dropping any versions after it, as every change does).
void RunAdjustment(ImageDocument* document, const AdjustmentDialogFactory& makeDialog)
{
    wxImage* source = document ? document->GetCurrentImage() : nullptr;
    if (!source)
        return;
    wxImage working = source->Copy();
    const int before = document->GetCurrentImageIndex();

    if (before != document->GetImageCount() - 1)
        document->GoToImage(document->GetImageCount() - 1);
    // A wxImage copy shares the pixel buffer: the pushed image is the working
    // image as far as the views are concerned.
    document->AddImage(new wxImage(working));
    const int pushed = document->GetCurrentImageIndex();

    wxDialog* dialog = makeDialog(document, source, &working);
    const int result = dialog ? dialog->ShowModal() : wxID_CANCEL;

    if (document->GetCurrentImageIndex() != pushed)
        document->GoToImage(pushed);
    document->RemoveCurrentImage();
    if (document->GetCurrentImageIndex() != before)
        document->GoToImage(before);
    if (result == wxID_OK)
        document->AddImage(new wxImage(working));
    // At once, not at idle time: the dialog points at the working image,
    // which goes when this function returns.
    delete dialog;
}

}  // namespace

void ImageView::OnAdjustImage(wxCommandEvent& event)
{
    if (!CommandsEnabled())
        return;
    CommitPaste();
    const int id = event.GetId();
    wxWindow* parent = m_mainFrame;
    RunAdjustment(GetImageDocument(),
                  [id, parent](ImageDocument* document, wxImage* source,
                               wxImage* working) -> wxDialog* {
                      switch (id) {
                      case ID_CURVES:
                          return new CurvesDialog(parent, wxID_ANY, document, source, working,
                                                  "Curves");
                      case ID_LEVELS:
                          return new LevelsDialog(parent, wxID_ANY, document, source, working,
                                                  "Levels");
                      case ID_VARIATIONS:
                          return new VariationsDialog(parent, wxID_ANY, document, source,
                                                      working, "Variations", wxDefaultPosition,
                                                      wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                                                      "dialogBox");
                      default:
                          return nullptr;
                      }
                  });
}
