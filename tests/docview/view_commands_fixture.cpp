// The application, one open picture, and recording stand-in tools.
#include "docview/view_commands_fixture.h"

#include <sys/stat.h>

#include <wx/docview.h>

#include "docview/image_document.h"
#include "docview/image_view.h"
#include "docview/image_canvas_event.h"
#include "shell/lumenade_doc_manager.h"
#include "support/gui_test.h"
#include "support/test_env.h"

namespace lumenade_test {

void ViewCommandsFixture::SetUp()
{
    // The base SetUp runs first; m_tools and the picture below rely on the application it starts.
    AppFixture::SetUp();
    // After the start-up, so these tools replace the application's.
    m_tools = std::make_unique<ToolFixtureDir>();
    // Each pixel is distinct: red is 40 times x and green 60 times y, with blue fixed at 90, so
    // (5, 3) is 200, 180, 90.
    m_picture.Create(6, 4, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            m_picture.SetRGB(x, y, static_cast<unsigned char>(40 * x), static_cast<unsigned char>(60 * y), 90);
    // The picture goes through a BMP file, which stores these 8-bit values exactly, so the opened
    // document's pixels can be compared with m_picture.
    m_view = OpenPicture(m_picture, "picture.bmp");
    // ASSERT_NE returns from SetUp on failure, so later lines never use a null view.
    ASSERT_NE(m_view, nullptr);
    m_doc = m_view->GetImageDocument();
    ASSERT_NE(m_doc, nullptr);
}

ImageView* ViewCommandsFixture::OpenPicture(const wxImage& image, const std::string& name)
{
    // The file is always written as BMP, whatever extension the name carries.
    const std::string path = MakeTempDir("pictures") + "/" + name;
    if (!image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP))
        return nullptr;
    wxDocument* doc = DocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    // A failed save, a failed open or a failed WaitUntilShown each yields null, as does a first
    // view that is not an ImageView.
    if (!doc || !WaitUntilShown(doc))
        return nullptr;
    return dynamic_cast<ImageView*>(doc->GetFirstView());
}

bool ViewCommandsFixture::Enabled(int id) const
{
    wxUpdateUIEvent event(id);
    m_view->ProcessEvent(event);
    // The check fails for an id that no update handler claims, instead of silently returning the
    // event's default state.
    EXPECT_TRUE(event.GetSetEnabled()) << "no rule for id " << id;
    return event.GetEnabled();
}

std::string ViewCommandsFixture::ItemText(int id) const
{
    wxUpdateUIEvent event(id);
    m_view->ProcessEvent(event);
    return event.GetSetText() ? event.GetText().utf8_string() : std::string();
}

void ViewCommandsFixture::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    m_view->ProcessEvent(event);
}

void ViewCommandsFixture::Select(const wxRect* rect)
{
    // ProcessEvent handles the event before returning, so the caller's rectangle only has to
    // outlive this call.
    ImageCanvasEvent event(wxEVT_CANVAS_SELECTION);
    event.m_selection = rect;
    m_view->ProcessEvent(event);
}

std::string ViewCommandsFixture::ArgumentsFile(const std::string& program) const
{
    return m_tools->Dir() + "/" + program + ".args";
}

void ViewCommandsFixture::InstallRecordingTool(const std::string& program)
{
    const std::string path = m_tools->Dir() + "/" + program;
    // The script empties the arguments file, appends each argument on its own line, then picks the
    // values after -i and -o and copies one to the other; called with "-i a.bmp -o b.bmp", it
    // records four lines and runs cp a.bmp b.bmp.
    const std::string script =
        "#!/bin/sh\n"
        ": > '" + ArgumentsFile(program) + "'\n"
        "for a in \"$@\"; do echo \"$a\" >> '" + ArgumentsFile(program) + "'; done\n"
        "while [ $# -gt 0 ]; do\n"
        "  case \"$1\" in -i) in=\"$2\"; shift;; -o) out=\"$2\"; shift;; esac\n"
        "  shift\n"
        "done\n"
        "cp \"$in\" \"$out\"\n";
    ASSERT_TRUE(WriteFile(path, script));
    // Mode 0755 makes the script runnable as a program.
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

}  // namespace lumenade_test
