// The document of one open picture: image history, open, save and paste.
#include "docview/image_document.h"

#include "docview/atomic_file_save.h"
#include "docview/dialog_save_prompts.h"
#include "docview/image_handlers.h"
#include "imaging/image_resolution.h"
#include "docview/new_image_dialog.h"
#include "docview/image_view.h"
#include "docview/paste_window.h"
#include "tools/clipboard_paste_command.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <wx/cmdproc.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

wxIMPLEMENT_DYNAMIC_CLASS(ImageDocument, wxDocument);

namespace {

// Save asks this only when the document already has a saved file; Yes overwrites it, No goes to
// Save As, Cancel stops.
const char kOverwriteOriginal[] =
    "You have selected to save the document as the original file.\n"
    "Doing this will overwrite your original!\n\n"
    "Are you sure you want to save the document with the same name?\n"
    "Yes: Save Document, No: Choose a different name, Cancel: Cancel saving";

}  // namespace

ImageDocument::ImageDocument() = default;

ImageDocument::~ImageDocument()
{
    m_history.Clear();
}

wxString ImageDocument::GetMimeType() const
{
    const wxString& type = GetDocumentName();
    // The document name holds the MIME type, and the placeholder for an unknown type reads as
    // empty, which makes OnOpenDocument adopt the type found in the file.
    return type == UnknownImageType() ? wxString() : type;
}

void ImageDocument::SetBusy(bool busy)
{
    // Calls must pair: each true adds one and each false takes one away, and Close refuses while
    // the count is above zero.
    m_busyCount += busy ? 1 : -1;
}

bool ImageDocument::IsImageModified() const
{
    // The document counts as modified through either the framework's flag or the history moving
    // away from its saved image.
    return IsModified() || m_history.IsModified();
}

void ImageDocument::HistoryChanged()
{
    // The framework's flag follows the history, so going back to the saved image clears it; then
    // every view redraws.
    Modify(m_history.IsModified());
    UpdateAllViews();
}

void ImageDocument::AddImage(wxImage* image)
{
    // Every change keeps the photograph's printing resolution, whichever
    // command or tool made the new image.
    if (const wxImage* current = GetCurrentImage(); current && image)
        lmimage::CopyResolution(*current, *image);
    // The history takes ownership of image. The resolution is copied only when both a current
    // image and a new one exist.
    m_history.Add(std::unique_ptr<wxImage>(image));
    wxLogDebug("Number of images=%u, curr_image=%d\n", static_cast<unsigned>(m_history.Count()),
               m_history.Current());
    HistoryChanged();
}

bool ImageDocument::GoToImage(int index)
{
    // A refused index leaves the document and its views unchanged.
    if (!m_history.GoTo(index))
        return false;
    HistoryChanged();
    return true;
}

bool ImageDocument::RemoveCurrentImage()
{
    if (!m_history.RemoveCurrent())
        return false;
    // After a removal the history's current index is revisited, so the flag and the views follow
    // whichever image is now current.
    return GoToImage(m_history.Current());
}

bool ImageDocument::RemoveAllOtherImages()
{
    if (!m_history.RemoveAllOthers())
        return false;
    // Only the current image remains, at index 0.
    return GoToImage(0);
}

bool ImageDocument::CreateNewImage(const wxSize& initialSize, wxWindow* parent)
{
    wxImage* image = nullptr;
    {
        // Centred on a real window: an MDI child frame under GTK is not one.
        if (parent)
            parent = wxGetTopLevelParent(parent);
        NewImageDialog dialog(parent, wxID_ANY, initialSize, "New Image", wxDefaultPosition,
                              wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialogBox");
        dialog.Centre(wxBOTH);
        if (dialog.ShowModal() == wxID_OK)
            image = dialog.CreateImage();
    }
    // The dialog is already destroyed here; a cancelled dialog, or one that makes no image,
    // returns false and adds nothing.
    if (!image)
        return false;
    AddImage(image);
    return true;
}

// --- pasting ------------------------------------------------------------------

void ImageDocument::CommitPaste()
{
    if (!m_pasteWindow)
        return;
    // The paste window applies its paste and closes (which forgets it here).
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(this);
    // The event is processed at once, so the paste is applied before the caller (Save, Save As,
    // Close or a new paste) goes on.
    m_pasteWindow->ProcessWindowEvent(ok);
    m_pasteWindow = nullptr;
}

void ImageDocument::SubmitPaste(const wxPoint& position, const wxImage& image)
{
    // An invalid image submits nothing.
    if (!image.IsOk())
        return;
    // The command keeps its own pixels: the window's copy goes with the window.
    auto* command = new ClipboardPasteCommand(this, image.Copy(), position);
    // The history is the undo of this program: the processor need not keep it.
    if (wxCommandProcessor* processor = GetCommandProcessor()) {
        // Submitted with storeIt false, the processor does the command and deletes it instead of
        // keeping it; without a processor the same is done by hand.
        processor->Submit(command, false);
    } else {
        command->Do();
        delete command;
    }
}

void ImageDocument::PasteFromClipboard(ImageView* view)
{
    // A paste under way is committed first, so at most one paste window exists at a time.
    CommitPaste();
    if (!view || !view->GetCanvas() || !wxTheClipboard->Open())
        return;
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    // The clipboard is closed right after reading, before any check; a missing or unusable bitmap
    // then ends the paste.
    wxTheClipboard->Close();
    if (!got || !data.GetBitmap().IsOk())
        return;
    wxImage image = data.GetBitmap().ConvertToImage();
    if (!image.IsOk())
        return;
    // The pasted picture is normalised in the same way a loaded file is.
    NormaliseLoadedImage(image);
    // The window is a child of the canvas, which passes its zoom events to its children.
    m_pasteWindow = new PasteWindow(view->GetCanvas(), wxID_ANY, view, image);
    m_pasteWindow->SetFocus();
}

// --- the document framework -----------------------------------------------------

bool ImageDocument::OnCreate(const wxString& path, long flags)
{
    if (path.empty() || (flags & wxDOC_NEW))
        return wxDocument::OnCreate(path, flags);
    // A document opened from a file defers its views, keeping the flags, until OnOpenDocument has
    // read the picture, so a file that fails to read never gets a window.
    m_viewPending = true;
    m_viewFlags = flags;
    return true;
}

bool ImageDocument::Close()
{
    // A busy document refuses to close.
    if (m_busyCount > 0)
        return false;
    CommitPaste();
    return wxDocument::Close();
}

bool ImageDocument::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    // No history index is marked as saved and the document is marked never saved, so a later Save
    // goes to Save As. False also comes back when the New Image dialog is cancelled.
    m_history.SetSaved(-1);
    Modify(m_history.Current() != -1);
    SetDocumentSaved(false);
    return CreateNewImage(wxDefaultSize, GetDocumentWindow());
}

wxWindow* ImageDocument::GetDocumentWindow() const
{
    // Returns the top-level frame around the document's window when there is one, otherwise the
    // window itself, which may be null.
    wxWindow* window = wxDocument::GetDocumentWindow();
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    return top ? top : window;
}

bool ImageDocument::OnOpenDocument(const wxString& filename)
{
    wxBusyCursor busy;
    auto image = std::make_unique<wxImage>();
    PictureRead read;
    // This text stands when the file is missing or its stream fails; otherwise the reader supplies
    // its own result.
    read.error = "The file cannot be read.";
    if (wxFileName::FileExists(filename)) {
        wxFileInputStream file(filename);
        if (file.IsOk())
            read = ReadDocumentPicture(file, GetMimeType(), *image);
    }
    if (!read.ok) {
        wxLogError("%s", UnableToOpenText(filename, read.error));
        return false;
    }
    // A document of a typed template (the filter chosen in the Open dialog)
    // keeps that type, and saves as it; a generic one takes the type of the
    // contents, which are read as what they are in either case.
    if (GetMimeType().empty())
        SetDocumentName(read.mimeType);
    if (!read.metadataDamage.empty())
        wxLogWarning("%s", filename + "\nThe photograph's metadata is damaged (" + read.metadataDamage +
                               "): it is left out, and the picture is saved without it.");
    m_metadata = read.metadata;
    m_appliedOrientation = read.orientation;
    SetFilename(filename, true);
    AddImage(image.release());
    // The loaded picture is marked as the saved image, so the document starts unmodified.
    m_history.SetSaved(0);
    Modify(m_history.Current() != 0);
    SetDocumentSaved(true);
    // The views deferred in OnCreate are made now; the filename is set a second time afterwards.
    if (m_viewPending && GetDocumentTemplate()) {
        m_viewPending = false;
        if (!wxDocument::OnCreate(filename, m_viewFlags))
            return false;
        SetFilename(filename, true);  // the new window's title
        UpdateAllViews();
    }
    return true;
}

bool ImageDocument::WriteCurrentImage(const wxString& path, const wxString& mimeType)
{
    const wxImage* image = GetCurrentImage();
    if (!image)
        return false;
    // Types that aren't saveable, or that have no image handler, are refused with a message naming
    // the type.
    if (!IsSaveableImageType(mimeType) || !wxImage::FindHandlerMime(mimeType)) {
        wxLogError("%s", wxString("Lumenade cannot write pictures of this type (") +
                             (mimeType.empty() ? UnknownImageType() : mimeType) +
                             ").\nPlease use Save As and choose TIFF, PPM, PNG, JPEG or Windows "
                             "Bitmap.");
        return false;
    }
    wxString error;
    std::string metadataWarning;
    const wxBitmapType type = wxImage::FindHandlerMime(mimeType)->GetType();
    // The picture is written through AtomicFileSave, with the metadata kept since opening; on
    // failure the message says the file on disk is unchanged.
    const bool ok = AtomicFileSave::Write(
        path,
        [&](wxOutputStream& stream) {
            return lmimage::SavePictureWithMetadata(*image, stream, type, m_metadata, &metadataWarning);
        },
        &error);
    // A metadata warning is still a successful save: the picture is written without the metadata.
    if (!ok)
        wxLogError("%s", "The picture could not be saved.\n" + error + "\nThe file on disk is unchanged.");
    else if (!metadataWarning.empty())
        wxLogWarning("%s", path + "\nThe photograph's metadata could not be written (" +
                               wxString::FromUTF8(metadataWarning) + "): the picture is saved without it.");
    return ok;
}

bool ImageDocument::OnSaveDocument(const wxString& filename)
{
    if (!GetCurrentImage())
        return false;
    // A failed write leaves the file as it was, so the saved mark stays true.
    if (!WriteCurrentImage(filename, GetMimeType()))
        return false;
    // On success the current image becomes the saved one and the modified flag clears.
    m_history.SetSaved(m_history.Current());
    Modify(false);
    return true;
}

std::shared_ptr<SavePrompts> ImageDocument::Prompts()
{
    // An m_savePrompts that has been set is used; otherwise a new dialog-based one, parented to
    // the document's frame, is made on each call.
    if (m_savePrompts)
        return m_savePrompts;
    return std::make_shared<DialogSavePrompts>(GetDocumentWindow());
}

std::vector<SaveFileType> ImageDocument::SaveTypes() const
{
    std::vector<SaveFileType> types;
    auto add = [&](const wxDocTemplate* t) {
        types.push_back({t->GetDescription(), t->GetFileFilter(), t->GetDefaultExtension(),
                         t->GetDocumentName()});
    };
    if (wxDocManager* manager = GetDocumentManager()) {
        for (wxList::compatibility_iterator node = manager->GetTemplates().GetFirst(); node;
             node = node->GetNext()) {
            auto* t = static_cast<wxDocTemplate*>(node->GetData());
            // One entry is added per visible template, in the manager's order; when none is
            // visible, only the document's own template is used.
            if (t->IsVisible())
                add(t);
        }
    }
    if (types.empty() && GetDocumentTemplate())
        add(GetDocumentTemplate());
    return types;
}

bool ImageDocument::Save()
{
    CommitPaste();
    // Nothing to write: an unmodified document that has been saved counts as saved.
    if (!IsImageModified() && GetDocumentSaved())
        return true;
    bool result = false;
    // Without a file, or with a document that was never saved, the user goes to Save As; otherwise
    // the overwrite question decides.
    if (GetFilename().empty() || !GetDocumentSaved()) {
        result = SaveAs();
    } else {
        switch (Prompts()->Ask(kOverwriteOriginal, "Warning", true)) {
        case SavePrompts::Answer::Yes:
            result = OnSaveDocument(GetFilename());
            break;
        case SavePrompts::Answer::No:
            result = SaveAs();
            break;
        case SavePrompts::Answer::Cancel:
            result = false;
            break;
        }
    }
    // A successful save through either path marks the document as saved.
    if (result)
        SetDocumentSaved(true);
    return result;
}

bool ImageDocument::SaveAs()
{
    CommitPaste();
    const std::vector<SaveFileType> all = SaveTypes();
    if (all.empty())
        return false;
    int own = -1;
    const std::vector<SaveFileType> types =
        SavePathChooser::OrderForDocument(all, GetDocumentName(), &own);
    wxLogDebug("FilterIndex=%d", own);

    std::shared_ptr<SavePrompts> prompts = Prompts();
    SavePathChooser chooser(*prompts, types);
    wxString path;
    int typeIndex = -1;
    if (!chooser.ChooseSaveAs(GetFilename(), path, typeIndex))
        return false;
    // typeIndex refers to the reordered list that was handed to the chooser.
    const wxString typeName = types[typeIndex].typeName;

    // The document takes its new name and type only once the file is written:
    // after a failed write it still describes the file it came from.
    if (!WriteCurrentImage(path, typeName))
        return false;
    SetDocumentName(typeName);
    SetFilename(path, false);
    SetTitle(wxFileNameFromPath(path));
    // The new path goes into the recent-files list.
    if (wxDocManager* manager = GetDocumentManager())
        manager->AddFileToHistory(path);
    m_history.SetSaved(m_history.Current());
    Modify(false);
    // The views are told the filename changed.
    OnChangeFilename(true);
    return true;
}
