// The document of one open picture: its image history (every change adds a
// version; undo and redo move between them), opening by content, saving by
// type, and the bookkeeping of tool runs and pastes under way on it.
#pragma once

#include <memory>

#include <wx/docview.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "docview/image_history.h"
#include "docview/save_path_chooser.h"
#include "imaging/photo_metadata.h"

class ImageView;
class PasteWindow;
class SavePrompts;

class ImageDocument : public wxDocument
{
public:
    ImageDocument();
    ~ImageDocument() override;

    /// The MIME type written into the document's type name, or an empty
    /// string while it is still UnknownImageType().
    virtual wxString GetMimeType() const;
    /// Counts the tool runs under way: true adds one, false removes one.
    virtual void SetBusy(bool busy);
    /// The modified flag, or the current version differing from the saved one.
    virtual bool IsImageModified() const;

    // --- the image history ------------------------------------------------

    /// Appends a version after the current one (dropping the later ones) and
    /// makes it current. The document owns image from now on.
    void AddImage(wxImage* image);
    /// Makes version index current; false and no change when out of range.
    bool GoToImage(int index);
    /// Drops the current version; refused when fewer than two exist.
    bool RemoveCurrentImage();
    /// Keeps only the current version; refused while the history is empty.
    bool RemoveAllOtherImages();

    int GetImageCount() const { return m_history.Count(); }
    int GetCurrentImageIndex() const { return m_history.Current(); }
    /// Index of the version that matches the file on disk, -1 for none.
    int GetSavedImageIndex() const { return m_history.Saved(); }
    /// The current version (the document keeps it), null while empty.
    wxImage* GetCurrentImage() const { return m_history.CurrentItem(); }
    int GetBusyCount() const { return m_busyCount; }

    /// The metadata of the file the document was opened from, written into
    /// every JPEG, TIFF and PNG it saves; every version shares it.
    const lmimage::PhotoMetadata& GetMetadata() const { return m_metadata; }
    /// The EXIF orientation (1 to 8) the opened picture was turned upright
    /// by; 1 when it came upright.
    int GetAppliedOrientation() const { return m_appliedOrientation; }

    /// Asks for the size of a blank white picture ("New Image") and adds it;
    /// false when the user cancelled. A size below 1 keeps the dialog's own.
    bool CreateNewImage(const wxSize& initialSize, wxWindow* parent);

    // --- pasting ------------------------------------------------------------

    /// Applies a paste the user is still placing, if any.
    void CommitPaste();
    /// Applies a placed paste (called by the paste window).
    void SubmitPaste(const wxPoint& position, const wxImage& image);
    /// Forgets the paste window (called by it when it closes).
    void ClearPasteWindow() { m_pasteWindow = nullptr; }
    /// Starts a paste of the clipboard's bitmap over the view's canvas.
    void PasteFromClipboard(ImageView* view);
    PasteWindow* GetPasteWindow() const { return m_pasteWindow; }

    // --- the document framework -----------------------------------------------

    /// A document made to open a file gets its view (and window) only once
    /// the file has been read: a file that cannot be read leaves no window
    /// behind and the picture on screen stays the active one.
    bool OnCreate(const wxString& path, long flags) override;
    bool Close() override;
    bool Save() override;
    bool SaveAs() override;
    bool OnSaveDocument(const wxString& filename) override;
    bool OnOpenDocument(const wxString& filename) override;
    bool OnNewDocument() override;
    /// The window the document's dialogs belong to: the top-level window of
    /// its view's frame. Under GTK an MDI child frame is a page of the main
    /// frame, not a window of its own, so dialogs are centred on (and kept
    /// above) the main frame instead.
    wxWindow* GetDocumentWindow() const override;

    /// Replaces the questions of Save and Save As (tests); null restores the
    /// dialogs.
    void SetSavePrompts(std::shared_ptr<SavePrompts> prompts) { m_savePrompts = std::move(prompts); }

protected:
    /// Sets the modified flag from the history and redraws the views.
    void HistoryChanged();
    /// The saved-version mark (-1 for none).
    void SetSavedImageIndex(int index) { m_history.SetSaved(index); }

private:
    /// Writes the current version to path as mimeType, replacing the file
    /// only when the whole write succeeded. Reports failures to the user.
    bool WriteCurrentImage(const wxString& path, const wxString& mimeType);
    /// The types the save dialog offers, in the document manager's order.
    std::vector<SaveFileType> SaveTypes() const;
    std::shared_ptr<SavePrompts> Prompts();

    PasteWindow* m_pasteWindow = nullptr;
    ImageHistory<wxImage> m_history;
    lmimage::PhotoMetadata m_metadata;
    int m_appliedOrientation = 1;
    int m_busyCount = 0;
    std::shared_ptr<SavePrompts> m_savePrompts;
    /// Set by OnCreate for a file still to be read: the flags of the view
    /// that OnOpenDocument makes once it has read it.
    bool m_viewPending = false;
    long m_viewFlags = 0;

    wxDECLARE_DYNAMIC_CLASS(ImageDocument);
};
