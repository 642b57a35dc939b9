// The in-memory image commands on a small document: rotate and flip, crop,
// copy, cut and paste, each as a new version of the image history.
#include <memory>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "docview/image_document.h"
#include "support/gui_test.h"
#include "tools/clipboard_copy_command.h"
#include "tools/clipboard_cut_command.h"
#include "tools/clipboard_paste_command.h"
#include "tools/crop_command.h"
#include "tools/rotate_flip_command.h"

namespace {

/// A w x h image whose pixels all differ; (x, y) holds (x * 20 + 1, y * 20 + 1, 7).
wxImage Numbered(int w, int h)
{
    // A 5 x 3 image gives red 1, 21, 41, 61, 81 and green 1, 21, 41, so every pixel can be told
    // apart.
    wxImage image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 20 + 1),
                         static_cast<unsigned char>(y * 20 + 1), 7);
    return image;
}

// Compares the RGB of one pixel in each image; alpha and mask are not compared.
bool SamePixel(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by)
{
    return a.GetRed(ax, ay) == b.GetRed(bx, by) && a.GetGreen(ax, ay) == b.GetGreen(bx, by) &&
           a.GetBlue(ax, ay) == b.GetBlue(bx, by);
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    // Compares the RGB bytes only, three per pixel, after the sizes match.
    return std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3,
                      b.GetData());
}

bool IsWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
}

class ImageCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_doc = std::make_unique<ImageDocument>();
        m_original = Numbered(5, 3);  // asymmetric: a swapped axis shows
        m_doc->AddImage(new wxImage(m_original.Copy()));
        // Adds the PNG handler only when it is missing, so repeated SetUp calls do not register it
        // again.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }

    /// Runs the command as the command processor would and deletes it.
    bool Run(wxCommand* command)
    {
        // The command is owned here and deleted when Run returns.
        std::unique_ptr<wxCommand> owned(command);
        // These commands report that they cannot undo; each one adds a version instead.
        EXPECT_FALSE(command->CanUndo());
        const bool done = command->Do();
        EXPECT_FALSE(command->Undo());
        return done;
    }

    const wxImage& Current() const { return *m_doc->GetCurrentImage(); }
    // Moves to the given version, copies it into m_seen and moves back. The reference stays valid
    // until the next call.
    const wxImage& Version(int index)
    {
        const int current = m_doc->GetCurrentImageIndex();
        m_doc->GoToImage(index);
        m_seen = *m_doc->GetCurrentImage();
        m_doc->GoToImage(current);
        return m_seen;
    }

    std::unique_ptr<ImageDocument> m_doc;
    wxImage m_original;
    wxImage m_seen;
};

TEST_F(ImageCommandTest, QuarterTurnsAndFlipsMatchTheToolkitsOwnOperations)
{
    // The toolkit's operations serve as an independent reference.
    const struct { int op; const char* name; wxImage expected; } cases[] = {
        {0, "rotate left", m_original.Rotate90(false)},
        {1, "rotate right", m_original.Rotate90(true)},
        {2, "half turn", m_original.Rotate180()},
        {3, "flip vertically", m_original.Mirror(false)},
        {4, "mirror", m_original.Mirror(true)},
    };
    // Operations 0 to 4 are compared with the toolkit's rotations and mirrors.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc->GoToImage(0);
        // Each case starts again from version 0, so the run replaces the previous case's version 1
        // and the count stays 2.
        const int countBefore = m_doc->GetCurrentImageIndex() + 1;
        ASSERT_TRUE(Run(new RotateFlipCommand(m_doc.get(), c.op, 0.0)));
        EXPECT_EQ(m_doc->GetImageCount(), countBefore + 1);
        EXPECT_EQ(m_doc->GetCurrentImageIndex(), 1);
        EXPECT_TRUE(SameImage(Current(), c.expected));
        EXPECT_FALSE(Current().HasMask());
        EXPECT_TRUE(SameImage(Version(0), m_original));  // the source version is untouched
    }
}

TEST_F(ImageCommandTest, RotateLeftMovesTheTopLeftPixelToTheBottomLeft)
{
    // A 5 x 3 image turned left becomes 3 x 5: pixel (0, 0) goes to (0, 4). Turned right, it goes
    // to (2, 0).
    ASSERT_TRUE(Run(new RotateFlipCommand(m_doc.get(), 0, 0.0)));
    ASSERT_EQ(Current().GetWidth(), 3);
    ASSERT_EQ(Current().GetHeight(), 5);
    EXPECT_TRUE(SamePixel(Current(), 0, 4, m_original, 0, 0));
    m_doc->GoToImage(0);
    ASSERT_TRUE(Run(new RotateFlipCommand(m_doc.get(), 1, 0.0)));
    EXPECT_TRUE(SamePixel(Current(), 2, 0, m_original, 0, 0));
}

TEST_F(ImageCommandTest, FreeRotationKeepsWhitePixelsOpaqueAndTheSourceUnchanged)
{
    // A picture with white inside it: no mask may turn those pixels
    // transparent, in the result or in the version it came from.
    wxImage withWhite = Numbered(20, 10);
    // A white 4 x 4 square inside the picture.
    withWhite.SetRGB(wxRect(8, 3, 4, 4), 255, 255, 255);
    m_doc->AddImage(new wxImage(withWhite.Copy()));
    // Operation 5 rotates freely by the given amount. The enlarged result has white blank corners.
    ASSERT_TRUE(Run(new RotateFlipCommand(m_doc.get(), 5, 0.15)));
    const wxImage& rotated = Current();
    EXPECT_GT(rotated.GetWidth(), 20);
    EXPECT_GT(rotated.GetHeight(), 10);
    EXPECT_FALSE(rotated.HasMask());
    EXPECT_FALSE(rotated.HasAlpha());
    EXPECT_TRUE(IsWhite(rotated, 0, 0));                                        // blank corner
    EXPECT_TRUE(IsWhite(rotated, rotated.GetWidth() - 1, rotated.GetHeight() - 1));
    // Version 1 is the picture added above, which the rotation used as its source.
    const wxImage& source = Version(1);
    EXPECT_FALSE(source.HasMask());
    EXPECT_TRUE(SameImage(source, withWhite));
}

/// Answers a message box with OK and records its caption and text.
class RecordMessage : public wxExpectModalBase<wxMessageDialog, RecordMessage>
{
public:
    explicit RecordMessage(std::string* seen) : m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_seen = (dialog->GetTitle() + "|" + dialog->GetMessage()).utf8_string();
        return wxID_OK;
    }

private:
    std::string* m_seen;
};

TEST_F(ImageCommandTest, AnUnknownOperationIsShownAndAddsNothing)
{
    bool done = true;
    std::string seen;
    // Operation 6 is unknown: a message box shows the code and no version is added.
    wxTEST_DIALOG(done = Run(new RotateFlipCommand(m_doc.get(), 6, 0.0)), RecordMessage(&seen));
    EXPECT_FALSE(done);
    EXPECT_EQ(seen, "Message|Command=6");
    EXPECT_EQ(m_doc->GetImageCount(), 1);
}

TEST_F(ImageCommandTest, CropTakesARectangleInsideTheImageOnly)
{
    // A rectangle covering the whole 5 x 3 image is accepted and copies it unchanged.
    ASSERT_TRUE(Run(new CropCommand(m_doc.get(), wxRect(0, 0, 5, 3))));
    EXPECT_EQ(m_doc->GetImageCount(), 2);
    EXPECT_TRUE(SameImage(Current(), m_original));

    ASSERT_TRUE(Run(new CropCommand(m_doc.get(), wxRect(3, 1, 2, 2))));
    ASSERT_EQ(Current().GetWidth(), 2);
    EXPECT_TRUE(SamePixel(Current(), 0, 0, m_original, 3, 1));
    EXPECT_TRUE(SamePixel(Current(), 1, 1, m_original, 4, 2));  // last column and row

    const int count = m_doc->GetImageCount();
    // Each rectangle is refused: it runs past the right edge (1 + 5 > 5), starts at a negative x,
    // or has zero width. A wrong success from version 0 would drop two versions and give a count
    // of 2 instead of 3.
    for (const wxRect& outside : {wxRect(1, 0, 5, 3), wxRect(-1, 0, 2, 2), wxRect(0, 0, 0, 1)}) {
        m_doc->GoToImage(0);
        EXPECT_FALSE(Run(new CropCommand(m_doc.get(), outside)));
        EXPECT_EQ(m_doc->GetImageCount(), count);
    }
}

TEST_F(ImageCommandTest, CommandsThatChangeThePictureWaitWhileAToolRuns)
{
    // Crop, rotate and cut are refused while the document is busy.
    m_doc->SetBusy(true);
    EXPECT_FALSE(Run(new CropCommand(m_doc.get(), wxRect(0, 0, 2, 2))));
    EXPECT_FALSE(Run(new RotateFlipCommand(m_doc.get(), 1, 0.0)));
    EXPECT_FALSE(Run(new ClipboardCutCommand(m_doc.get(), wxRect(0, 0, 2, 2))));
    EXPECT_EQ(m_doc->GetImageCount(), 1);
    m_doc->SetBusy(false);
    EXPECT_TRUE(Run(new RotateFlipCommand(m_doc.get(), 1, 0.0)));
}

TEST_F(ImageCommandTest, WithoutAnImageNothingHappens)
{
    ImageDocument empty;
    EXPECT_FALSE(Run(new RotateFlipCommand(&empty, 1, 0.0)));
    EXPECT_FALSE(Run(new CropCommand(&empty, wxRect(0, 0, 1, 1))));
    EXPECT_FALSE(Run(new ClipboardCopyCommand(&empty, wxRect(0, 0, 1, 1))));
    EXPECT_FALSE(Run(new ClipboardCutCommand(&empty, wxRect(0, 0, 1, 1))));
    EXPECT_EQ(empty.GetImageCount(), 0);
    // A paste into an empty document makes the pasted image its first version.
    const wxImage pasted = Numbered(2, 2);
    // The paste point (5, 5) lies outside a 2 x 2 image, yet the result equals the pasted image.
    EXPECT_TRUE(Run(new ClipboardPasteCommand(&empty, pasted, wxPoint(5, 5))));
    ASSERT_EQ(empty.GetImageCount(), 1);
    EXPECT_TRUE(SameImage(*empty.GetCurrentImage(), pasted));
}

wxImage ClipboardImage()
{
    // Stays an invalid image if the clipboard cannot be opened or holds no bitmap.
    wxImage result;
    if (wxTheClipboard->Open()) {
        wxBitmapDataObject data;
        if (wxTheClipboard->IsSupported(data.GetFormat()) && wxTheClipboard->GetData(data))
            result = data.GetBitmap().ConvertToImage();
        wxTheClipboard->Close();
    }
    return result;
}

TEST_F(ImageCommandTest, CopyPutsTheRectangleOnTheClipboardAndLeavesTheHistory)
{
    // A copy must leave the modified flag as it was.
    const bool modified = m_doc->IsModified();
    ASSERT_TRUE(Run(new ClipboardCopyCommand(m_doc.get(), wxRect(1, 1, 3, 2))));
    EXPECT_EQ(m_doc->GetImageCount(), 1);
    EXPECT_EQ(m_doc->IsModified(), modified);
    const wxImage copied = ClipboardImage();
    ASSERT_TRUE(copied.IsOk());
    ASSERT_EQ(copied.GetWidth(), 3);
    ASSERT_EQ(copied.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(SamePixel(copied, x, y, m_original, x + 1, y + 1)) << x << "," << y;
}

TEST_F(ImageCommandTest, CutWhitensTheRectangleInANewVersionAndCopiesIt)
{
    // Covers x 2..4 and y 1..2 of the 5 x 3 image.
    const wxRect rect(2, 1, 3, 2);  // reaches the last column and row
    ASSERT_TRUE(Run(new ClipboardCutCommand(m_doc.get(), rect)));
    ASSERT_EQ(m_doc->GetImageCount(), 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            if (rect.Contains(x, y))
                EXPECT_TRUE(IsWhite(Current(), x, y)) << x << "," << y;
            else
                EXPECT_TRUE(SamePixel(Current(), x, y, m_original, x, y)) << x << "," << y;
        }
    EXPECT_TRUE(SameImage(Version(0), m_original));
    const wxImage copied = ClipboardImage();
    ASSERT_TRUE(copied.IsOk());
    // Pixel (2, 1) of the copy is the last pixel of the rectangle, original (4, 2).
    EXPECT_TRUE(SamePixel(copied, 2, 1, m_original, 4, 2));
}

TEST_F(ImageCommandTest, PasteCopiesOnlyThePartThatFallsInsideTheImage)
{
    m_doc->AddImage(new wxImage(50, 50));  // black
    const wxImage pasted = Numbered(100, 100);
    // Pasted at (-10, -20), so document pixel (x, y) takes pasted pixel (x + 10, y + 20), checked
    // every 7 pixels.
    ASSERT_TRUE(Run(new ClipboardPasteCommand(m_doc.get(), pasted, wxPoint(-10, -20))));
    ASSERT_EQ(Current().GetWidth(), 50);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 50; x += 7)
            EXPECT_TRUE(SamePixel(Current(), x, y, pasted, x + 10, y + 20)) << x << "," << y;
    // The last pixel (49, 49) takes pasted pixel (59, 69).
    EXPECT_TRUE(SamePixel(Current(), 49, 49, pasted, 59, 69));

    // Beyond the right edge nothing is copied, but a new version still comes.
    const int count = m_doc->GetImageCount();
    const wxImage before = Current().Copy();
    // x = 60 lies beyond the 50-pixel width.
    ASSERT_TRUE(Run(new ClipboardPasteCommand(m_doc.get(), pasted, wxPoint(60, 0))));
    EXPECT_EQ(m_doc->GetImageCount(), count + 1);
    EXPECT_TRUE(SameImage(Current(), before));
}

TEST_F(ImageCommandTest, PasteIgnoresThePastedMask)
{
    wxImage pasted = Numbered(2, 2);
    pasted.SetRGB(0, 0, 255, 255, 255);
    // Pasted (0, 0) is white and set as the mask colour. It lands at (1, 1), where the original
    // pixel (21, 21, 7) is not white, so white there shows the mask was ignored.
    pasted.SetMaskColour(255, 255, 255);
    ASSERT_TRUE(Run(new ClipboardPasteCommand(m_doc.get(), pasted, wxPoint(1, 1))));
    EXPECT_TRUE(IsWhite(Current(), 1, 1));
    EXPECT_TRUE(SamePixel(Current(), 2, 2, pasted, 1, 1));
}

}  // namespace
