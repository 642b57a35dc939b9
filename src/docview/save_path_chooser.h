// The Save As decisions: the save dialog's filter, the extension check, the
// type question and the overwrite question, independent of the dialogs that
// ask them.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

class SavePrompts;

/// One entry of the save dialog: a visible document template.
struct SaveFileType
{
    wxString description;   ///< "TIFF Image"
    wxString filter;        ///< "*.tiff;*.tif"
    wxString defaultExt;    ///< "tif"; empty for "Determine from extension"
    wxString typeName;      ///< the MIME type; UnknownImageType() for the generic entry
};

/// "image/unknown": the type name of a document whose type is not known yet,
/// and of the templates that find the type from a file's contents.
const wxString& UnknownImageType();

/// The image file types the application opens and saves, in the order it
/// registers their document templates (the generic entry first).
const std::vector<SaveFileType>& ImageFileTypes();

/// The Open dialog's filter list, one "description (filter) |filter" entry a
/// type in the given order.
wxString OpenDialogWildcard(const std::vector<SaveFileType>& types);

/// Whether documents of this MIME type can be written (TIFF, PPM, PNG, JPEG
/// and Windows bitmap).
bool IsSaveableImageType(const wxString& mimeType);

class SavePathChooser
{
public:
    /// Tells whether a file exists at a path (tests replace it).
    using FileExists = std::function<bool(const wxString&)>;

    SavePathChooser(SavePrompts& prompts, std::vector<SaveFileType> types,
                    FileExists fileExists = FileExists());

    /// The types in dialog order: the last one whose type name equals
    /// documentType moved to the front, the others in their order. ownIndex
    /// receives that entry's index in the given list (-1 for none).
    static std::vector<SaveFileType> OrderForDocument(const std::vector<SaveFileType>& types,
                                                      const wxString& documentType,
                                                      int* ownIndex = nullptr);

    /// The save dialog's wildcard for the types.
    static wxString BuildSaveFilter(const std::vector<SaveFileType>& types);

    /// Whether path matches one of the ';'-separated patterns of filter.
    static bool MatchesFileFilter(const wxString& filter, const wxString& path, bool ignoreCase,
                                  bool dotSpecial);

    /// The save dialog loop with the extension check and, when askOverwrite,
    /// the overwrite question. directory and fileName go in as the dialog's
    /// defaults and come out as those of the file chosen. Empty when cancelled.
    wxString SelectSavePath(const wxString& message, wxString& directory, wxString& fileName,
                            int& filterIndex, bool askOverwrite);

    /// The whole choice of Save As, starting from the document's path: the
    /// path to write and the index of the type to write it as. False when
    /// the user cancelled.
    bool ChooseSaveAs(const wxString& documentPath, wxString& path, int& typeIndex);

    const std::vector<SaveFileType>& Types() const { return m_types; }

private:
    bool ConfirmOverwrite(const wxString& path, bool& retry);

    SavePrompts& m_prompts;
    std::vector<SaveFileType> m_types;
    FileExists m_fileExists;
};
