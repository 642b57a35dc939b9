// Each tool command's name and the command line of its tool.
#include "tools/tool_commands.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "docview/image_document.h"
#include "tools/command_line.h"

namespace {

// Builds with fixed arguments ("in", "out", false, "prog"), so the lines can be compared. Gives an
// empty string when a command has no command line.
wxString LineOf(const ExternalCommand& command)
{
    return command.GetCommandLine() ? command.GetCommandLine()->Build("in", "out", false, "prog")
                                     : wxString();
}

TEST(ToolCommands, EachNamesItselfAndRunsItsToolOnBitmaps)
{
    ImageDocument doc;
    doc.AddImage(new wxImage(4, 4));
    RetinexSettings settings;
    // Both edge commands share the name "Detect Edges" and differ only in their program.
    const struct
    {
        const char* name;
        const char* program;
        std::function<ExternalCommand*()> make;
    } cases[] = {
        {"Retinex", "retinexp.exe", [&] { return new RetinexCommand(&doc, settings); }},
        {"Servo", "servo.exe", [&] { return new ServoCommand(&doc); }},
        {"Autolevels", "autolevels.exe", [&] { return new AutolevelsCommand(&doc); }},
        {"Blur", "sblur.exe", [&] { return new BlurCommand(&doc); }},
        {"Despeckle", "median.exe", [&] { return new DespeckleCommand(&doc); }},
        {"Detect Edges", "latinhib.exe", [&] { return new EdgeLatInhibCommand(&doc); }},
        {"Detect Edges", "sobel.exe", [&] { return new EdgeSobelCommand(&doc); }},
        {"Grayscale", "rgb2gs.exe", [&] { return new GrayscaleCommand(&doc); }},
        {"Gamma", "gamma.exe", [&] { return new GammaCommand(&doc, 2.2); }},
        {"Histogram Equalization", "chisteq.exe", [&] { return new HistogramEqualizationCommand(&doc); }},
        {"Negative", "negative.exe", [&] { return new NegativeCommand(&doc); }},
        {"Resize", "interp.exe", [&] { return new ResizeCommand(&doc, wxSize(800, 600), 1); }},
        {"Sharpen", "sharpen.exe", [&] { return new SharpenCommand(&doc, 0.2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        std::unique_ptr<ExternalCommand> command(c.make());
        EXPECT_EQ(command->GetName(), c.name);
        EXPECT_FALSE(command->CanUndo());
        EXPECT_EQ(command->GetDocument(), &doc);
        ASSERT_NE(command->GetCommandLine(), nullptr);
        const wxString line = LineOf(*command);
        // The program path is quoted: the line opens with a quote, and a quote follows the program
        // name. " -fB" appears in every line.
        EXPECT_TRUE(line.StartsWith("\"")) << line;
        EXPECT_NE(line.Find(wxString(c.program) + "\""), wxNOT_FOUND) << line;
        EXPECT_NE(line.Find(" -fB"), wxNOT_FOUND) << line;
    }
}

TEST(ToolCommands, ParametersReachTheirSwitches)
{
    ImageDocument doc;
    doc.AddImage(new wxImage(4, 4));
    const wxString resize = LineOf(ResizeCommand(&doc, wxSize(800, 600), 1));
    // For 800x600 the switch reads "-S 600 800", height before width.
    EXPECT_NE(resize.Find(" -G -S 600 800 -fB"), wxNOT_FOUND) << resize;
    const wxString gamma = LineOf(GammaCommand(&doc, 2.2));
    // The gamma switch has two blanks and three decimals, and comes before " -fB". The sharpen
    // switch ends the line.
    EXPECT_LT(gamma.Find(" -g  2.200"), gamma.Find(" -fB")) << gamma;
    EXPECT_NE(gamma.Find(" -g  2.200"), wxNOT_FOUND) << gamma;
    const wxString sharpen = LineOf(SharpenCommand(&doc, 0.2));
    EXPECT_TRUE(sharpen.EndsWith(" -F 0.200")) << sharpen;
}

TEST(ToolCommands, RetinexKeepsItsOwnCopyOfTheSettings)
{
    ImageDocument doc;
    RetinexSettings settings;
    settings.processmode = RETINEX_MODE_PORTRAIT;
    // The command copies the settings when it is built, so the later changes leave its line as it
    // was. That line equals the one built from fresh settings with only PORTRAIT set, in bitmap
    // format.
    RetinexCommand command(&doc, settings);
    const wxString before = LineOf(command);
    settings.processmode = RETINEX_MODE_HIGH_CONTRAST;
    settings.gammafactor = 3.0;
    settings.alwaysgamma = true;
    EXPECT_EQ(LineOf(command), before);
    EXPECT_EQ(before, RetinexCommandLine(TOOL_FORMAT_BMP, [] {
                          RetinexSettings s;
                          s.processmode = RETINEX_MODE_PORTRAIT;
                          return s;
                      }()).Build("in", "out", false, "prog"));
}

TEST(ToolCommands, ResizeWithoutACurrentImageHasNoCommandLine)
{
    ImageDocument empty;
    // With no current image, Resize has no command line and Do returns false.
    ResizeCommand command(&empty, wxSize(800, 600), 1);
    EXPECT_EQ(command.GetCommandLine(), nullptr);
    EXPECT_FALSE(command.Do());
}

}  // namespace
