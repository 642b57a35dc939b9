// The Save As decisions: which file and type a sequence of answers leads to,
// and which questions are asked on the way.
#include "docview/save_path_chooser.h"

#include "docview/scripted_save_prompts.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using lumenade_test::ScriptedSavePrompts;
using Answer = SavePrompts::Answer;

// The visible templates, in the order the application registers them.
std::vector<SaveFileType> Templates()
{
    // The open-dialog wildcard test at the end expects this order: TIFF, PPM, PNG, JPEG and BMP.
    return ImageFileTypes();
}

// One table row holds the scripted replies and the outcome expected from them. Each file dialog
// takes the next entry of files, which is a path and a filter index. Each choice question takes
// the next index from choices, and the rows named "cancelled" use -1 there. Each yes/no/cancel
// question takes the next entry of answers.
struct SaveAsCase
{
    const char* what;
    const char* documentType;
    std::vector<ScriptedSavePrompts::FileAnswer> files;
    std::vector<int> choices;
    std::vector<Answer> answers;
    // The existence callback matches these exactly as std::string, so "/p/x" and "/p/x.tif" count
    // as different files.
    std::set<std::string> existing;
    bool ok;
    const char* path;      // the file written
    const char* typeName;  // as what
    std::vector<std::string> captions;  // questions, in order
};

// Google Test calls this to print a parameter in a failure message, so the report shows the row's
// description and not its raw bytes.
void PrintTo(const SaveAsCase& c, std::ostream* os)
{
    *os << c.what;
}

class SaveAsTable : public testing::TestWithParam<SaveAsCase>
{
};

// Runs one table row: it feeds the replies in, calls ChooseSaveAs once and checks the outcome, the
// questions asked and that every reply was used.
TEST_P(SaveAsTable, AnswersLeadToFileAndType)
{
    const SaveAsCase& c = GetParam();
    ScriptedSavePrompts prompts;
    prompts.files.assign(c.files.begin(), c.files.end());
    prompts.choices.assign(c.choices.begin(), c.choices.end());
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    // The document's own type comes first, so the filter indices in a row refer to this reordered
    // list and not to Templates().
    const auto types = SavePathChooser::OrderForDocument(Templates(), c.documentType);
    SavePathChooser chooser(prompts, types, [&](const wxString& p) {
        return c.existing.count(p.ToStdString()) > 0;
    });

    wxString path;
    int typeIndex = -1;
    // The current document path gives the dialog its starting folder and file name, as
    // DialogOpensOnTheDocumentsTypeAndItsFolder checks.
    const bool ok = chooser.ChooseSaveAs("/pics/old.tif", path, typeIndex);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
        EXPECT_EQ(path, c.path);
        // Stops here before types is indexed with -1.
        ASSERT_GE(typeIndex, 0);
        EXPECT_EQ(types[typeIndex].typeName, c.typeName);
    }
    // The questions are compared in order, so a row with the right file still fails if a question
    // is extra, missing or out of place.
    EXPECT_EQ(prompts.Captions(), c.captions);
    // This catches a flow that ended early, for example one that skipped an overwrite question it
    // was scripted to answer.
    EXPECT_TRUE(prompts.Exhausted()) << "not every scripted answer was asked for";
}

// Captions of the three kinds of question: the type question, the extension question and the
// overwrite question.
const char* const kType = "Unknown file extension";
const char* const kExt = "Incorrect file extension";
const char* const kOver = "Overwrite file?";

// Index 0 of a TIFF document's dialog is "TIFF Image", 1 "Determine from
// extension", 2 PPM, 3 PNG, 4 JPEG, 5 BMP. Its type question lists TIFF,
// PPM, PNG, JPEG, BMP.
const SaveAsCase kCases[] = {
    {"typed entry with its extension", "image/tiff", {{"/p/x.tif", 0}}, {}, {}, {},
     true, "/p/x.tif", "image/tiff", {}},
    {"extension decides, case ignored", "image/tiff", {{"/p/x.JPEG", 1}}, {}, {}, {},
     true, "/p/x.JPEG", "image/jpeg", {}},
    {"unknown extension asks the type and appends", "image/tiff", {{"/p/x.gif", 1}}, {2}, {}, {},
     true, "/p/x.gif.png", "image/png", {kType}},
    {"typed entry appends its extension", "image/tiff", {{"/p/name", 3}}, {}, {}, {},
     true, "/p/name.png", "image/png", {}},
    {"no extension: type question, one dot", "image/tiff", {{"/p/name", 1}}, {0}, {}, {},
     true, "/p/name.tif", "image/tiff", {kType}},
    {"trailing dot gets no second dot", "image/tiff", {{"/p/name.", 1}}, {0}, {}, {},
     true, "/p/name.tif", "image/tiff", {kType}},
    {"wrong extension: replace", "image/tiff", {{"/pics/beach.jpg", 0}}, {1}, {}, {},
     true, "/pics/beach.tif", "image/tiff", {kExt}},
    {"wrong extension: append", "image/tiff", {{"/pics/beach.jpg", 0}}, {0}, {}, {},
     true, "/pics/beach.jpg.tif", "image/tiff", {kExt}},
    {"wrong extension: keep it", "image/tiff", {{"/pics/beach.jpg", 0}}, {2}, {}, {},
     true, "/pics/beach.jpg", "image/tiff", {kExt}},
    {"extension question cancelled reopens the dialog", "image/tiff",
     {{"/pics/beach.jpg", 0}, {"", 0}}, {-1}, {}, {}, false, "", "", {kExt}},
    {"type question cancelled reopens the dialog", "image/tiff", {{"/p/x.gif", 1}, {"/p/x.png", 1}},
     {-1}, {}, {}, true, "/p/x.png", "image/png", {kType}},
    {"file dialog cancelled", "image/tiff", {{"", 0}}, {}, {}, {}, false, "", "", {}},
    {"overwrite yes", "image/tiff", {{"/p/x.tif", 0}}, {}, {Answer::Yes}, {"/p/x.tif"},
     true, "/p/x.tif", "image/tiff", {kOver}},
    {"overwrite no reopens the dialog", "image/tiff", {{"/p/x.tif", 0}, {"/p/y.tif", 0}}, {},
     {Answer::No}, {"/p/x.tif"}, true, "/p/y.tif", "image/tiff", {kOver}},
    {"overwrite cancel ends", "image/tiff", {{"/p/x.tif", 0}}, {}, {Answer::Cancel},
     {"/p/x.tif"}, false, "", "", {kOver}},
    {"appended extension asks again about overwriting", "image/tiff", {{"/p/x", 1}}, {0},
     {Answer::Cancel}, {"/p/x.tif"}, false, "", "", {kType, kOver}},
    {"both names exist: asked for each", "image/tiff", {{"/p/x", 1}}, {0},
     {Answer::Yes, Answer::Yes}, {"/p/x", "/p/x.tif"}, true, "/p/x.tif", "image/tiff",
     {kOver, kType, kOver}},
    {"no to the longer name reopens the dialog", "image/tiff", {{"/p/x", 1}, {"/p/z.tif", 0}}, {0},
     {Answer::No}, {"/p/x.tif"}, true, "/p/z.tif", "image/tiff", {kType, kOver}},
    {"new image: first entry is determine from extension", "image/unknown", {{"/p/a.bmp", 0}}, {},
     {}, {}, true, "/p/a.bmp", "image/x-bmp", {}},
};

// Test names may hold only letters, digits and underscores, so every other character becomes '_';
// "overwrite yes" becomes "overwrite_yes".
INSTANTIATE_TEST_SUITE_P(Cases, SaveAsTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SaveAsCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// No file is scripted, so the only dialog ends the flow without a file and ChooseSaveAs returns
// false. The test only looks at how that dialog was set up.
TEST(SavePathChooser, DialogOpensOnTheDocumentsTypeAndItsFolder)
{
    ScriptedSavePrompts prompts;
    const auto types = SavePathChooser::OrderForDocument(Templates(), "image/tiff");
    SavePathChooser chooser(prompts, types, [](const wxString&) { return false; });
    wxString path;
    int typeIndex;
    EXPECT_FALSE(chooser.ChooseSaveAs("/pics/old.tif", path, typeIndex));
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].directory, "/pics");
    EXPECT_EQ(prompts.fileDialogs[0].fileName, "old.tif");
    // Each pattern list in the save wildcard ends in ";.", and "Determine from extension" comes
    // right after the document's own type.
    EXPECT_TRUE(prompts.fileDialogs[0].wildcard.StartsWith(
        "TIFF Image (*.tiff;*.tif) |*.tiff;*.tif;.|"
        "Determine from extension (*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.ppm) |"
        "*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.ppm;.|PPM Image"));
    EXPECT_TRUE(prompts.fileDialogs[0].wildcard.EndsWith("Windows Bitmap (*.bmp) |*.bmp;."));
}

// First reply: beach.jpg at index 0, which is PNG for a PNG document, so the extension question
// comes up. The -1 choice cancels it and the dialog reopens. Second reply: x.gif at index 1, the
// extension entry, so the type question comes up. Choice 0 picks PNG, and ".png" is appended.
TEST(SavePathChooser, QuestionsCarryTheirTextsAndDocumentOrder)
{
    ScriptedSavePrompts prompts;
    prompts.files = {{"/pics/beach.jpg", 0}, {"/pics/x.gif", 1}};
    prompts.choices = {-1, 0};
    // For a PNG document, PNG is at 0, "Determine from extension" at 1 and TIFF at 2.
    const auto types = SavePathChooser::OrderForDocument(Templates(), "image/png");
    EXPECT_EQ(types[0].description, "PNG Image");
    EXPECT_EQ(types[2].description, "TIFF Image");
    SavePathChooser chooser(prompts, types, [](const wxString&) { return false; });
    wxString path;
    int typeIndex;
    ASSERT_TRUE(chooser.ChooseSaveAs("/pics/a.png", path, typeIndex));
    EXPECT_EQ(path, "/pics/x.gif.png");

    ASSERT_EQ(prompts.questions.size(), 2u);
    const auto& ext = prompts.questions[0];
    EXPECT_EQ(ext.message, "You are saving a PNG Image but have not provided\na suitable extension. "
                           "The extension '.png' is recommended.\n\nWhat would you like the "
                           "filename to be?");
    // The order Append, Replace, NOT RECOMMENDED is the order of the choice indices 0, 1 and 2 in
    // the table's wrong-extension rows.
    ASSERT_EQ(ext.choices.size(), 3u);
    EXPECT_EQ(ext.choices[0], "'beach.jpg.png' (Append)");
    EXPECT_EQ(ext.choices[1], "'beach.png' (Replace)");
    EXPECT_EQ(ext.choices[2], "'beach.jpg' (NOT RECOMMENDED)");
    // The dialog reopened with the defaults of the file chosen before.
    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    EXPECT_EQ(prompts.fileDialogs[1].fileName, "beach.jpg");

    const auto& type = prompts.questions[1];
    // The type question lists only the five real types, with the document's type first and no
    // "Determine from extension" entry.
    ASSERT_EQ(type.choices.size(), 5u);
    EXPECT_EQ(type.choices[0], "PNG Image (using '.png' extension)");
    EXPECT_EQ(type.choices[1], "TIFF Image (using '.tif' extension)");
    EXPECT_EQ(type.choices[4], "Windows Bitmap (using '.bmp' extension)");
}

// SelectSavePath is called here with the templates as registered, and every path is reported as
// existing. The single Yes lets the first file through. The folder and the file name come back
// through dir and name.
TEST(SavePathChooser, OverwriteQuestionNamesTheFile)
{
    ScriptedSavePrompts prompts;
    prompts.files = {{"/p/x.tif", 0}};
    prompts.answers = {Answer::Yes};
    SavePathChooser chooser(prompts, Templates(), [](const wxString&) { return true; });
    wxString dir, name;
    int index = -1;
    EXPECT_EQ(chooser.SelectSavePath("Save as", dir, name, index, true), "/p/x.tif");
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].message,
              "The file '/p/x.tif' exists.\n\nDo you wish to overwrite it?");
    EXPECT_FALSE(prompts.questions[0].warning);
    EXPECT_EQ(dir, "/p");
    EXPECT_EQ(name, "x.tif");
}

// The cases show the rules. Patterns are split at ';' and empty entries are skipped. Only the file
// name is matched, so "/a.tif/b" fails. The whole name must fit, so "x.jpe" fails "*.jpeg". '?'
// stands for one character. An empty filter matches nothing.
TEST(SavePathChooser, MatchesFileFilterPatterns)
{
    struct Case
    {
        const char* filter;
        const char* path;
        bool ignoreCase;
        bool match;
    };
    const Case cases[] = {
        {"*.tiff;*.tif", "/a/b.TIF", true, true},
        {"*.tiff;*.tif", "/a/b.TIF", false, false},
        {"*.tiff;*.tif", "/a.tif/b", true, false},
        {";;*.png;", "x.png", true, true},
        {"*.jpeg;*.jpg", "x.jpe", true, false},
        {"?.bmp", "a.bmp", true, true},
        {"", "a.bmp", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.path);
        EXPECT_EQ(SavePathChooser::MatchesFileFilter(c.filter, c.path, c.ignoreCase, false),
                  c.match);
    }
}

// Only these five types are accepted; gif, xpm, unknown and the empty string are refused.
TEST(SaveableTypes, OnlyTheFiveWrittenTypes)
{
    for (const char* t : {"image/tiff", "image/pnm", "image/png", "image/jpeg", "image/x-bmp"})
        EXPECT_TRUE(IsSaveableImageType(t)) << t;
    for (const char* t : {"image/gif", "image/xpm", "image/unknown", ""})
        EXPECT_FALSE(IsSaveableImageType(t)) << t;
}

}  // namespace

// Unlike the save wildcard, these pattern lists have no trailing ";." entry.
TEST(OpenDialogWildcard, EachTemplateShowsItsFilterAndSelectsIt)
{
    // Every entry is "description (filter) |filter", the generic one first,
    // with the templates' filters as they are.
    EXPECT_EQ(OpenDialogWildcard(ImageFileTypes()),
              "All Image Types (*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.ppm) "
              "|*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.ppm"
              "|TIFF Image (*.tiff;*.tif) |*.tiff;*.tif"
              "|PPM Image (*.ppm) |*.ppm"
              "|PNG Image (*.png) |*.png"
              "|JPEG Image (*.jpeg;*.jpg) |*.jpeg;*.jpg"
              "|Windows Bitmap (*.bmp) |*.bmp");
    // An empty type list gives an empty string, not even the generic "All Image Types" entry.
    EXPECT_EQ(OpenDialogWildcard({}), "");
}
