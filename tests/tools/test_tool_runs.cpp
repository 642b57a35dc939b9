// The real tool programs of the build tree run on a document through the
// started application: its settings choose the tool and scratch folders.
#include <memory>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "docview/image_document.h"
#include "shell/app_settings.h"
#include "shell/lumenade_app.h"
#include "support/app_fixture.h"
#include "support/test_env.h"
#include "tools/progress_dialog_driver.h"
#include "tools/tool_commands.h"

namespace {

using lumenade_test::ExchangeFilesIn;
using lumenade_test::HaveTool;

// The empty subclass gives the TEST_F cases below their fixture name; m_tmp, m_scratch and App()
// are used here without being declared in this file.
class ToolRunTest : public lumenade_test::ToolRunFixture
{
};

TEST_F(ToolRunTest, NegativeAddsOneInvertedVersionAndLeavesNoExchangeFile)
{
    // Both programs must be present for the command to run, so the test is skipped rather than
    // failed when either is missing.
    if (!HaveTool("negative.exe") || !HaveTool("lmspawn.exe"))
        GTEST_SKIP() << "the tool programs are not built";
    wxImage original(7, 5, false);
    // Red is 30*x (0 to 180) and green is 50*y (0 to 200), so every pixel differs; for example,
    // pixel (2,3) is (60,150,77) and its negative must be (195,105,178).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            original.SetRGB(x, y, static_cast<unsigned char>(30 * x), static_cast<unsigned char>(50 * y), 77);
    ImageDocument doc;
    // The document gets a copy, so original stays untouched for the per-pixel comparison.
    doc.AddImage(new wxImage(original.Copy()));

    // The driver exists before the command runs, and LastLog() is appended to the failure message
    // if Do() returns false.
    lumenade_test::ProgressDialogDriver driver;
    NegativeCommand command(&doc);
    ASSERT_TRUE(command.Do()) << driver.LastLog();
    // A count of 2 means the result was added beside the original rather than replacing it, and
    // the current image is then the new one.
    ASSERT_EQ(doc.GetImageCount(), 2);
    const wxImage& negative = *doc.GetCurrentImage();
    ASSERT_EQ(negative.GetSize(), original.GetSize());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(negative.GetRed(x, y), 255 - original.GetRed(x, y));
            EXPECT_EQ(negative.GetGreen(x, y), 255 - original.GetGreen(x, y));
            EXPECT_EQ(negative.GetBlue(x, y), 255 - original.GetBlue(x, y));
        }
    // Neither folder may hold exchange files once the command has finished.
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
    EXPECT_TRUE(ExchangeFilesIn(m_scratch).empty());
}

TEST_F(ToolRunTest, RetinexBrightensTheShadowsOfAPhotograph)
{
    if (!HaveTool("retinexp.exe") || !HaveTool("lmspawn.exe"))
        GTEST_SKIP() << "the Retinex engine is not built";
    wxImage photo;
    ASSERT_TRUE(photo.LoadFile(wxString::FromUTF8(lumenade_test::DataDir() + "/photo_small.jpg")));
    ImageDocument doc;
    doc.AddImage(new wxImage(photo.Copy()));

    lumenade_test::ProgressDialogDriver driver;
    // The Retinex parameters come from the running application's settings.
    RetinexCommand command(&doc, App().GetSettings()->GetRetinexSettings());
    ASSERT_TRUE(command.Do()) << driver.LastLog();
    ASSERT_EQ(doc.GetImageCount(), 2);
    const wxImage& result = *doc.GetCurrentImage();
    ASSERT_EQ(result.GetSize(), photo.GetSize());
    // The lower half of this backlit picture is dark ground: it gets lighter.
    double before = 0, after = 0;
    // The loop starts at row height/2, so only the lower half is summed, over all three channels.
    for (int y = photo.GetHeight() / 2; y < photo.GetHeight(); ++y)
        for (int x = 0; x < photo.GetWidth(); ++x) {
            before += photo.GetRed(x, y) + photo.GetGreen(x, y) + photo.GetBlue(x, y);
            after += result.GetRed(x, y) + result.GetGreen(x, y) + result.GetBlue(x, y);
        }
    // The sum must grow by more than 5%; for example, a before of 1,000,000 needs an after above
    // 1,050,000.
    EXPECT_GT(after, before * 1.05);
    EXPECT_TRUE(ExchangeFilesIn(m_tmp).empty());
    EXPECT_TRUE(ExchangeFilesIn(m_scratch).empty());
}

}  // namespace
