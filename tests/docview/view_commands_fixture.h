// The started application with one small picture open in an image view,
// and stand-in tools that record how they were called, for the tests of
// the view's commands.
#pragma once

#include <string>

#include <wx/gdicmn.h>
#include <wx/image.h>

#include "support/app_fixture.h"
#include "tools/tool_fixture.h"

class ImageDocument;
class ImageView;

namespace lumenade_test {

class ViewCommandsFixture : public AppFixture
{
protected:
    void SetUp() override;

    /// Opens a picture file as the user would; returns its view.
    ImageView* OpenPicture(const wxImage& image, const std::string& name);

    /// The enabled state the view reports for a command.
    bool Enabled(int id) const;
    /// The text the view gives a menu item (empty when it sets none).
    std::string ItemText(int id) const;
    /// Sends a menu command to the view.
    void Command(int id);
    /// The canvas reports a selection (null: none).
    void Select(const wxRect* rect);

    /// A stand-in for a tool program: records its arguments, one a line, in
    /// ArgumentsFile(program), then copies its input to its output.
    void InstallRecordingTool(const std::string& program);
    std::string ArgumentsFile(const std::string& program) const;

    ImageDocument* m_doc = nullptr;
    ImageView* m_view = nullptr;
    wxImage m_picture;
    std::unique_ptr<ToolFixtureDir> m_tools;
};

}  // namespace lumenade_test
