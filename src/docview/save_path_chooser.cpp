// The Save As decisions: filter, extension check, type and overwrite questions.
#include "docview/save_path_chooser.h"

#include "docview/save_prompts.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

namespace {

// The MIME types IsSaveableImageType accepts, compared exactly and case-sensitively.
const char* const kSaveableTypes[] = {"image/tiff", "image/pnm", "image/png", "image/jpeg",
                                      "image/x-bmp"};

/// path + "." + ext, never with two dots when path already ends in one.
wxString AppendExtension(wxString path, const wxString& ext)
{
    // Only one trailing dot is removed: "photo." and "photo" both become "photo.png" with "png".
    if (path.EndsWith("."))
        path.RemoveLast();
    return path + "." + ext;
}

// hasExt tells "name." (a dot but an empty extension) from "name", so FileName gives back "name."
// unchanged.
struct SplitName
{
    wxString directory;
    wxString name;
    wxString ext;
    bool hasExt = false;

    explicit SplitName(const wxString& path)
    {
        wxFileName::SplitPath(path, nullptr, &directory, &name, &ext, &hasExt);
    }

    /// The name with its extension, as the dialog shows it.
    wxString FileName() const { return hasExt ? name + "." + ext : name; }
};

wxString OverwriteQuestion(const wxString& path)
{
    return "The file '" + path + "' exists.\n\nDo you wish to overwrite it?";
}

}  // namespace

const wxString& UnknownImageType()
{
    // Built once, on the first call; the reference returned stays valid for the whole run.
    static const wxString type("image/unknown");
    return type;
}

const std::vector<SaveFileType>& ImageFileTypes()
{
    // The generic entry comes first, with an empty default extension; the Save code treats it as
    // "Determine from extension".
    static const std::vector<SaveFileType> types = {
        {"All Image Types", "*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.ppm", "", UnknownImageType()},
        {"TIFF Image", "*.tiff;*.tif", "tif", "image/tiff"},
        {"PPM Image", "*.ppm", "ppm", "image/pnm"},
        {"PNG Image", "*.png", "png", "image/png"},
        {"JPEG Image", "*.jpeg;*.jpg", "jpg", "image/jpeg"},
        {"Windows Bitmap", "*.bmp", "bmp", "image/x-bmp"},
    };
    return types;
}

wxString OpenDialogWildcard(const std::vector<SaveFileType>& types)
{
    wxString wildcard;
    for (const SaveFileType& t : types) {
        if (!wildcard.empty())
            wildcard += "|";
        // Each entry pairs a label with its patterns, as in "PNG Image (*.png) |*.png". Entries
        // are joined by "|".
        wildcard += t.description + " (" + t.filter + ") |" + t.filter;
    }
    return wildcard;
}

bool IsSaveableImageType(const wxString& mimeType)
{
    for (const char* type : kSaveableTypes) {
        if (mimeType == type)
            return true;
    }
    return false;
}

SavePathChooser::SavePathChooser(SavePrompts& prompts, std::vector<SaveFileType> types,
                                 FileExists fileExists)
    : m_prompts(prompts), m_types(std::move(types)), m_fileExists(std::move(fileExists))
{
    // Without a supplied test, the file system is asked.
    if (!m_fileExists)
        m_fileExists = [](const wxString& path) { return wxFileName::Exists(path); };
}

std::vector<SaveFileType> SavePathChooser::OrderForDocument(const std::vector<SaveFileType>& types,
                                                            const wxString& documentType,
                                                            int* ownIndex)
{
    // The loop does not stop at a match, so the last matching entry wins. For [A,B,C] with B
    // matching, the result is [B,A,C] and ownIndex is 1.
    int own = -1;
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i].typeName == documentType)
            own = static_cast<int>(i);
    }
    if (ownIndex)
        *ownIndex = own;
    std::vector<SaveFileType> ordered;
    ordered.reserve(types.size());
    if (own >= 0)
        ordered.push_back(types[own]);
    for (size_t i = 0; i < types.size(); ++i) {
        if (static_cast<int>(i) != own)
            ordered.push_back(types[i]);
    }
    return ordered;
}

wxString SavePathChooser::BuildSaveFilter(const std::vector<SaveFileType>& types)
{
    wxString wildcard;
    for (const SaveFileType& type : types) {
        if (!wildcard.empty())
            wildcard += "|";
        const wxString entry =
            type.typeName == UnknownImageType() ? wxString("Determine from extension")
                                                : type.description;
        // Each entry ends in ";.", as in "TIFF Image (*.tiff;*.tif) |*.tiff;*.tif;.". The generic
        // entry is labelled "Determine from extension" instead of its description.
        wildcard += entry + " (" + type.filter + ") |" + type.filter + ";.";
    }
    return wildcard;
}

bool SavePathChooser::MatchesFileFilter(const wxString& filter, const wxString& path,
                                        bool ignoreCase, bool dotSpecial)
{
    // Case is ignored by upper-casing both the pattern and the path. STRTOK mode skips empty
    // tokens from ";;". The pattern is matched against the whole path, so "*.png" matches
    // "/dir/a.PNG".
    const wxString text = ignoreCase ? path.Upper() : path;
    wxStringTokenizer patterns(filter, ";", wxTOKEN_STRTOK);
    while (patterns.HasMoreTokens()) {
        wxString pattern = patterns.GetNextToken();
        if (ignoreCase)
            pattern.MakeUpper();
        if (wxMatchWild(pattern, text, dotSpecial))
            return true;
    }
    return false;
}

bool SavePathChooser::ConfirmOverwrite(const wxString& path, bool& retry)
{
    // retry stays false unless the answer is No. A missing file needs no question; Yes allows the
    // write; No asks for another name; Cancel gives up.
    retry = false;
    if (!m_fileExists(path))
        return true;
    switch (m_prompts.Ask(OverwriteQuestion(path), "Overwrite file?", false)) {
    case SavePrompts::Answer::Yes:
        return true;
    case SavePrompts::Answer::No:
        retry = true;
        return false;
    case SavePrompts::Answer::Cancel:
        break;
    }
    return false;
}

wxString SavePathChooser::SelectSavePath(const wxString& message, wxString& directory,
                                         wxString& fileName, int& filterIndex, bool askOverwrite)
{
    const wxString wildcard = BuildSaveFilter(m_types);
    // The dialog reopens when the extension question is cancelled or the overwrite question is
    // answered No. directory and fileName were updated by then, so it reopens on the last choice.
    for (;;) {
        wxString path = m_prompts.ChooseFile(message, directory, fileName, wildcard, filterIndex);
        if (path.empty())
            return wxString();
        // An index outside the types is treated as a cancel.
        if (filterIndex < 0 || filterIndex >= static_cast<int>(m_types.size())) {
            wxLogDebug("NO TEMPLATE");
            return wxString();
        }
        const SaveFileType& type = m_types[filterIndex];
        wxLogDebug("Filename is '%s'", path);

        const SplitName split(path);
        directory = split.directory;
        fileName = split.FileName();

        // A name with no extension, or ending in a dot, gets the type's default extension: "photo"
        // saved as PNG becomes "photo.png". The generic entry has no default, so its path stays as
        // typed.
        if (!split.hasExt || split.ext.empty()) {
            if (!type.defaultExt.empty())
                path = AppendExtension(path, type.defaultExt);
        } else if (MatchesFileFilter(type.filter, path, true, false) || type.defaultExt.empty()) {
            // a suitable extension, or one the generic entry judges later
        } else {
            // For "photo.gif" saved as PNG, the offers are "photo.gif.png", "photo.png" and
            // "photo.gif". Choice 2 leaves the path unchanged.
            wxArrayString choices;
            choices.Add("'" + split.name + "." + split.ext + "." + type.defaultExt + "' (Append)");
            choices.Add("'" + split.name + "." + type.defaultExt + "' (Replace)");
            choices.Add("'" + split.name + "." + split.ext + "' (NOT RECOMMENDED)");
            const wxString question = "You are saving a " + type.description +
                                      " but have not provided\na suitable extension. The extension '." +
                                      type.defaultExt +
                                      "' is recommended.\n\nWhat would you like the filename to be?";
            const int choice = m_prompts.ChooseOne(question, "Incorrect file extension", choices);
            // Cancelling this question returns to the file dialog.
            if (choice < 0)
                continue;
            if (choice == 0)
                path = AppendExtension(path, type.defaultExt);
            else if (choice == 1)
                path = wxFileName(split.directory, split.name + "." + type.defaultExt).GetFullPath();
        }
        wxLogDebug("Filename is '%s'", path);

        // The overwrite question comes after the extension is settled, so it concerns the name
        // that will really be written.
        if (askOverwrite) {
            bool retry = false;
            if (!ConfirmOverwrite(path, retry)) {
                if (retry)
                    continue;
                return wxString();
            }
        }
        return path;
    }
}

bool SavePathChooser::ChooseSaveAs(const wxString& documentPath, wxString& path, int& typeIndex)
{
    // current holds the path each reopened dialog starts from.
    wxString current = documentPath;
    for (;;) {
        const SplitName split(current);
        wxString directory = split.directory;
        wxString fileName = split.FileName();
        int filterIndex = -1;
        const wxString chosen = SelectSavePath("Save as", directory, fileName, filterIndex, true);
        if (chosen.empty())
            return false;
        if (filterIndex < 0) {
            wxLogDebug("NO TEMPLATE");
            return false;
        }
        // A typed entry's path was already checked against its own filter in SelectSavePath.
        if (m_types[filterIndex].typeName != UnknownImageType()) {
            path = chosen;
            typeIndex = filterIndex;
            return true;
        }

        // "Determine from extension": the first typed entry whose filter matches.
        for (size_t i = 0; i < m_types.size(); ++i) {
            const SaveFileType& type = m_types[i];
            if (type.typeName != UnknownImageType() &&
                MatchesFileFilter(type.filter, chosen, true, false)) {
                wxLogDebug("'%s' matched filter '%s'", chosen, type.filter);
                path = chosen;
                typeIndex = static_cast<int>(i);
                return true;
            }
        }

        wxArrayString choices;
        std::vector<int> choiceTypes;
        // choiceTypes maps each answer back to its index in m_types, since the generic entry is
        // left out. With the generic entry at 0, answer 0 means m_types[1].
        for (size_t i = 0; i < m_types.size(); ++i) {
            const SaveFileType& type = m_types[i];
            if (type.typeName == UnknownImageType())
                continue;
            choices.Add(type.description + " (using '." + type.defaultExt + "' extension)");
            choiceTypes.push_back(static_cast<int>(i));
        }
        const int choice = m_prompts.ChooseOne(
            "A suitable image type could not be determined from the extension\nyou provided.  "
            "What type of image would you like to save?",
            "Unknown file extension", choices);
        // Cancelling the type question reopens the file dialog on the name just chosen.
        if (choice < 0 || choice >= static_cast<int>(choiceTypes.size())) {
            current = chosen;
            continue;
        }
        const int chosenType = choiceTypes[choice];
        // The extension is appended, not substituted: "scan.xyz" saved as PPM becomes
        // "scan.xyz.ppm".
        const wxString longer = AppendExtension(chosen, m_types[chosenType].defaultExt);
        // The overwrite question was answered for the name without the
        // extension; the file that will really be replaced is this one.
        bool retry = false;
        if (!ConfirmOverwrite(longer, retry)) {
            if (retry) {
                // Answering No reopens the dialog on the longer name.
                current = longer;
                continue;
            }
            return false;
        }
        path = longer;
        typeIndex = chosenType;
        return true;
    }
}
