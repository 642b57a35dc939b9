// The image view in the started application: zoom texts in the zoom box,
// status texts of the active document, the Page commands and their
// enabling, and the printed layout.
#include "docview/image_canvas.h"
#include "docview/image_document.h"
#include "docview/image_view.h"
#include "docview/zoom_text.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "shell/main_window_frame.h"
#include "shell/wx_combo_box_ex.h"
#include "support/app_fixture.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/mdi.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

class ImageViewTest : public lumenade_test::AppFixture
{
protected:
    // Opens a document on a PNG of the image, as a file given to the program.
    ImageDocument* Open(const wxImage& image, const std::string& name)
    {
        const std::string path = lumenade_test::MakeTempDir("img") + "/" + name + ".png";
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        auto* doc = dynamic_cast<ImageDocument*>(DocManager()->CreateDocument(path, wxDOC_SILENT));
        EXPECT_TRUE(doc) << "cannot open " << path;
        if (doc)
            WaitUntilShown(doc);
        return doc;
    }
    static ImageView* ViewOf(ImageDocument* doc)
    {
        return doc ? dynamic_cast<ImageView*>(doc->GetFirstView()) : nullptr;
    }
    wxString Status(int field) const { return Frame()->GetStatusBar()->GetStatusText(field); }
    wxComboBox* Combo() const { return Frame()->m_zoomCombo; }

    // What the menus would show for a command of the active view.
    static bool Enabled(ImageView* view, int id)
    {
        wxUpdateUIEvent e(id);
        view->ProcessEventLocally(e);
        return e.GetSetEnabled() && e.GetEnabled();
    }

    // Types text into the zoom box and presses Enter (or, with
    // wxEVT_COMBOBOX, picks that entry of the list). The event object first
    // carries another command through the active child frame, as when the
    // toolkit builds two events at one place on the stack: the document
    // framework must not take it for one it has already forwarded.
    void TypeZoom(const wxString& text, wxEventType type = wxEVT_TEXT_ENTER)
    {
        if (type == wxEVT_COMBOBOX)
            Combo()->SetSelection(Combo()->FindString(text, true));
        else
            Combo()->ChangeValue(text);
        wxCommandEvent e(wxEVT_MENU, wxID_HIGHEST + 999);
        if (wxView* view = DocManager()->GetCurrentView())
            view->GetFrame()->ProcessWindowEvent(e);
        e.SetEventType(type);
        e.SetId(ID_ZOOM_COMBO);
        e.SetEventObject(Combo());
        e.SetString(text);
        Combo()->GetEventHandler()->ProcessEvent(e);
        lumenade_test::PumpPending();
    }

    void Activate(ImageView* view)
    {
        auto* frame = dynamic_cast<wxMDIChildFrame*>(view->GetFrame());
        ASSERT_TRUE(frame);
        frame->Activate();
        ASSERT_TRUE(lumenade_test::PumpUntil(
            [&] { return DocManager()->GetCurrentView() == view; }));
        lumenade_test::PumpPending();
    }
};

TEST_F(ImageViewTest, ZoomBoxShowsTheCanvasZoomAndTakesTypedOnes)
{
    ImageDocument* doc = Open(wxImage(400, 300), "zoom");
    ImageView* view = ViewOf(doc);
    ASSERT_TRUE(view && view->GetCanvas());
    ImageCanvas* canvas = view->GetCanvas();

    struct MenuCase { int id; const char* text; } menuCases[] = {
        {ID_ZOOM_33, "33%"}, {ID_ZOOM_67, "67%"}, {ID_ZOOM_800, "800%"}, {ID_ZOOM_25, "25%"},
    };
    for (const MenuCase& c : menuCases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(SendCommand(c.id));
        EXPECT_EQ(Combo()->GetValue(), c.text);
        EXPECT_EQ(Combo()->GetSelection(), Combo()->FindString(c.text, true));
    }

    ASSERT_TRUE(SendCommand(ID_AUTOZOOM));
    EXPECT_TRUE(canvas->IsAutoZoom());
    EXPECT_EQ(Combo()->GetValue(), lumenade::FormatZoomText(canvas->GetXScale(), true));
    EXPECT_TRUE(Combo()->GetValue().EndsWith("% (Auto)"));

    struct TypedCase { const char* typed; double factor; const char* shown; } typed[] = {
        {"150%", 1.5, "150%"},      // no list entry: the text stays
        {" 50% ", 0.5, "50%"},      // the list entry is selected
        {"abc", 0.5, "50%"},        // refused: the zoom in force shows again
        {"-20", 0.5, "50%"},
        {"1e999", 0.5, "50%"},
        {"0", 0.0, "0%"},
        {"200", 2.0, "200%"},
    };
    for (const TypedCase& c : typed) {
        SCOPED_TRACE(c.typed);
        TypeZoom(c.typed);
        // The typed zoom reaches the canvas at the next idle time.
        lumenade_test::PumpUntil(
            [&] { return !canvas->IsAutoZoom() && canvas->GetXScale() == c.factor; });
        EXPECT_FALSE(canvas->IsAutoZoom());
        EXPECT_DOUBLE_EQ(canvas->GetXScale(), c.factor);
        EXPECT_EQ(Combo()->GetValue(), c.shown);
    }
    TypeZoom("AutoZoom");
    lumenade_test::PumpUntil([&] { return canvas->IsAutoZoom(); });
    EXPECT_TRUE(canvas->IsAutoZoom());

    // An entry picked from the list.
    TypeZoom("400%", wxEVT_COMBOBOX);
    lumenade_test::PumpUntil([&] { return canvas->GetXScale() == 4.0; });
    EXPECT_FALSE(canvas->IsAutoZoom());
    EXPECT_DOUBLE_EQ(canvas->GetXScale(), 4.0);
    EXPECT_EQ(Combo()->GetValue(), "400%");
}

// Which entry of the opened zoom list is highlighted, or -1 for none: read
// from GTK, whose own calls are looked up in the running program.
int HighlightedZoomEntry(wxComboBox* combo)
{
    using Call = void* (*)(void*);
    using Index = int (*)(void*, const void*);
    using Free = void (*)(void*);
    const auto popup = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gtk_combo_box_get_popup_accessible"));
    const auto widget = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gtk_accessible_get_widget"));
    const auto selected = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gtk_menu_shell_get_selected_item"));
    const auto children = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gtk_container_get_children"));
    const auto index = reinterpret_cast<Index>(dlsym(RTLD_DEFAULT, "g_list_index"));
    const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_list_free"));
    if (!popup || !widget || !selected || !children || !index || !release)
        return -2;
    void* menu = widget(popup(combo->GetHandle()));
    void* item = menu ? selected(menu) : nullptr;
    if (!item)
        return -1;
    void* items = children(menu);
    const int at = index(items, item);
    release(items);
    return at;
}

// Whether the zoom box's list is on the screen, as GTK has it.
bool ZoomListOpen(wxComboBox* combo)
{
    using Call = void* (*)(void*);
    using Mapped = int (*)(void*);
    const auto popup = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gtk_combo_box_get_popup_accessible"));
    const auto widget = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gtk_accessible_get_widget"));
    const auto mapped = reinterpret_cast<Mapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    if (!popup || !widget || !mapped)
        return false;
    void* menu = widget(popup(combo->GetHandle()));
    return menu && mapped(menu);
}

// Opened, the zoom list highlights the entry of the zoom in force, and none
// for a zoom it does not offer, never the one chosen before.
TEST_F(ImageViewTest, TheOpenedZoomListHighlightsOnlyTheZoomInForce)
{
    ImageDocument* doc = Open(wxImage(400, 300), "list");
    ASSERT_TRUE(ViewOf(doc));
    // At the default width the zoom box waits in the toolbar's overflow.
    Frame()->SetSize(1200, 800);
    ASSERT_TRUE(lumenade_test::PumpUntil([&] { return Frame()->GetStatusBar()->GetSize().x > 1000; }))
        << "the frame never took its new width";
    struct Case {
        int command;        // a View menu command, or 0 to type `typed`
        const char* typed;
        double factor;      // what the typed zoom comes to
        int highlighted;
    } cases[] = {
        {ID_ZOOM_200, "", 0, 6}, {0, "150%", 1.5, -1}, {ID_ZOOM_33, "", 0, 1},
        {0, "123", 1.23, -1},    {ID_AUTOZOOM, "", 0, 9}, {0, "400", 4.0, 7},
    };
    ImageCanvas* canvas = ViewOf(doc)->GetCanvas();
    // Opened from here, the list has no click or key that opened it, and
    // GTK notes that.
    lumenade_test::ToolkitComplaintExpected opened("no trigger event for menu popup");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command ? wxString::Format("command %d", c.command) : wxString(c.typed));
        if (c.command) {
            ASSERT_TRUE(SendCommand(c.command));
        } else {
            TypeZoom(c.typed);
            // The typed zoom reaches the canvas at the next idle time.
            ASSERT_TRUE(
                lumenade_test::PumpUntil([&] { return std::abs(canvas->GetXScale() - c.factor) < 1e-9; }));
        }
        lumenade_test::PumpPending();
        Combo()->Popup();
        ASSERT_TRUE(lumenade_test::PumpUntil([&] { return ZoomListOpen(Combo()); }))
            << "the zoom list never opened";
        // The entry is highlighted as the list opens.
        lumenade_test::PumpUntil([&] { return HighlightedZoomEntry(Combo()) == c.highlighted; });
        EXPECT_EQ(HighlightedZoomEntry(Combo()), c.highlighted) << "shown: " << Combo()->GetValue();
        Combo()->Dismiss();
        ASSERT_TRUE(lumenade_test::PumpUntil([&] { return !ZoomListOpen(Combo()); }))
            << "the zoom list stayed open";
    }
}

TEST_F(ImageViewTest, TheZoomBoxStaysEnabledWhileAnImageViewIsActive)
{
    EXPECT_FALSE(Combo()->IsEnabled()) << "no image view yet";
    ImageDocument* a = Open(wxImage(400, 300), "a");
    ImageView* viewA = ViewOf(a);
    ASSERT_TRUE(viewA);
    const auto updateToolbar = [&] {
        Frame()->GetToolBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        lumenade_test::PumpPending();
    };
    const auto deactivateFrame = [&] {
        wxActivateEvent off(wxEVT_ACTIVATE, false);
        Frame()->ProcessWindowEvent(off);
        wxActivateEvent on(wxEVT_ACTIVATE, true);
        Frame()->ProcessWindowEvent(on);
        lumenade_test::PumpPending();
    };
    ImageDocument* b = nullptr;
    const auto openAndCloseAnother = [&] {
        b = Open(wxImage(40, 30), "b");
        ASSERT_TRUE(b && b->Close());
        b->DeleteAllViews();
        ASSERT_TRUE(lumenade_test::PumpUntil([&] { return DocManager()->GetCurrentView() == viewA; }))
            << "the first tab never became the active one again";
        lumenade_test::PumpPending();
    };
    const auto zoomAndSelect = [&] {
        ASSERT_TRUE(SendCommand(ID_ZOOM_800));
        ASSERT_TRUE(SendCommand(ID_SELECTION_TOOL));
        TypeZoom("400%");
        lumenade_test::PumpUntil([&] { return viewA->GetCanvas()->GetXScale() == 4.0; });
    };
    struct Step { const char* what; std::function<void()> run; } steps[] = {
        {"opened", [] {}},
        {"the toolbar's update-UI ran", updateToolbar},
        {"the main frame lost and regained activation", deactivateFrame},
        {"another tab was opened and closed", openAndCloseAnother},
        {"zoomed, typed a zoom and took the selection tool", zoomAndSelect},
        {"the toolbar's update-UI ran again", updateToolbar},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        ASSERT_EQ(DocManager()->GetCurrentView(), viewA);
        EXPECT_TRUE(Combo()->IsEnabled());
    }
}

TEST_F(ImageViewTest, EachTabShowsItsOwnZoomAndStatusTexts)
{
    ImageDocument* a = Open(wxImage(400, 300), "a");
    ImageDocument* b = Open(wxImage(120, 90), "b");
    ImageView* viewA = ViewOf(a);
    ImageView* viewB = ViewOf(b);
    ASSERT_TRUE(viewA && viewB);
    b->AddImage(new wxImage(120, 90));

    Activate(viewA);
    ASSERT_TRUE(SendCommand(ID_ZOOM_400));
    Activate(viewB);
    ASSERT_TRUE(SendCommand(ID_ZOOM_200));
    EXPECT_EQ(Combo()->GetValue(), "200%");
    EXPECT_EQ(Status(3), "120x90");
    EXPECT_EQ(Status(4), "Page 2 of 2");

    Activate(viewA);
    EXPECT_EQ(Combo()->GetValue(), "400%");
    EXPECT_TRUE(Combo()->IsEnabled());
    EXPECT_EQ(Status(3), "400x300");
    EXPECT_EQ(Status(4), "Page 1 of 1");

    // The background window's canvas reports to its own view only.
    Activate(viewB);
    const wxString pixel = Status(1);
    viewA->GetCanvas()->SetScale(0.5, 0.5);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(3, 3));
    viewA->GetCanvas()->GetEventHandler()->ProcessEvent(motion);
    EXPECT_EQ(Combo()->GetValue(), "200%");
    EXPECT_EQ(Status(1), pixel);
    EXPECT_EQ(Status(3), "120x90");
    EXPECT_DOUBLE_EQ(viewA->GetZoom(), 0.5);
    EXPECT_DOUBLE_EQ(viewB->GetZoom(), 2.0);
    Activate(viewA);
    EXPECT_EQ(Combo()->GetValue(), "50%");

    // The pointer over the active canvas is reported there.
    const wxPoint o = viewA->GetCanvas()->GetImageOrigin();
    wxMouseEvent over(wxEVT_MOTION);
    over.SetPosition(o + wxPoint(21, 11));
    viewA->GetCanvas()->GetEventHandler()->ProcessEvent(over);
    EXPECT_EQ(Status(1), "42,22");
    EXPECT_EQ(Status(2), "R:000,G:000,B:000");

    // With the last window gone the zoom box and the view's fields are emptied.
    b->GoToImage(0);  // back at the saved version: no question on closing
    ASSERT_TRUE(DocManager()->CloseDocuments(true));
    lumenade_test::PumpUntil([&] { return Combo()->GetValue().empty() && !Combo()->IsEnabled(); });
    EXPECT_EQ(Combo()->GetValue(), "");
    EXPECT_FALSE(Combo()->IsEnabled());
    EXPECT_EQ(Status(0), "");
    EXPECT_EQ(Status(3), "");
    EXPECT_EQ(Status(4), "");
}

TEST_F(ImageViewTest, TheSelectionTextGoesWithTheSelection)
{
    ImageDocument* a = Open(wxImage(400, 300), "selected");
    ImageView* view = ViewOf(a);
    ASSERT_TRUE(view && view->GetCanvas());
    ImageCanvas* canvas = view->GetCanvas();
    ASSERT_TRUE(SendCommand(ID_ZOOM_100));
    ASSERT_TRUE(SendCommand(ID_SELECTION_TOOL));
    const wxPoint o = canvas->GetImageOrigin();
    auto mouse = [&](wxEventType type, int x, int y, bool down) {
        wxMouseEvent e(type);
        e.SetPosition(o + wxPoint(x, y));
        e.m_leftDown = down;
        canvas->GetEventHandler()->ProcessEvent(e);
    };
    mouse(wxEVT_LEFT_DOWN, 10, 10, true);
    mouse(wxEVT_MOTION, 40, 30, true);
    mouse(wxEVT_LEFT_UP, 40, 30, false);
    lumenade_test::PumpUntil([&] { return Status(0).StartsWith("Selection: "); });
    ASSERT_TRUE(Status(0).StartsWith("Selection: ")) << Status(0);

    // A new picture in front: its own (empty) selection text, not the other's.
    ImageDocument* b = Open(wxImage(120, 90), "other");
    ASSERT_TRUE(b);
    EXPECT_EQ(Status(0), "");
    Activate(view);
    EXPECT_TRUE(Status(0).StartsWith("Selection: ")) << Status(0);

    // The selection cut away: its text goes too.
    ASSERT_TRUE(SendCommand(ID_CUT));
    lumenade_test::PumpUntil([&] { return Status(0).empty(); });
    EXPECT_EQ(view->GetSelection(), nullptr);
    EXPECT_EQ(Status(0), "");
}

TEST_F(ImageViewTest, PageCommandsStepThroughTheHistoryAndAreRefusedWhileBusy)
{
    ImageDocument* doc = Open(wxImage(40, 30), "pages");
    ImageView* view = ViewOf(doc);
    ASSERT_TRUE(view);
    for (int i = 0; i < 4; ++i)
        doc->AddImage(new wxImage(50 + i, 30));
    ASSERT_EQ(doc->GetImageCount(), 5);
    ASSERT_TRUE(doc->GetImageCount() == 5 && doc->GoToImage(3));
    lumenade_test::PumpPending();

    EXPECT_TRUE(Enabled(view, ID_PAGE_NEXT));
    EXPECT_TRUE(Enabled(view, ID_PAGE_LAST));
    EXPECT_TRUE(Enabled(view, ID_PAGE_PREVIOUS));
    EXPECT_TRUE(Enabled(view, ID_PAGE_FIRST));
    ASSERT_TRUE(SendCommand(ID_PAGE_LAST));
    EXPECT_EQ(doc->GetCurrentImageIndex(), 4);
    EXPECT_EQ(Status(4), "Page 5 of 5");
    EXPECT_EQ(Status(3), "53x30");
    EXPECT_FALSE(Enabled(view, ID_PAGE_NEXT));
    EXPECT_FALSE(Enabled(view, ID_REDO));

    ASSERT_TRUE(SendCommand(ID_UNDO));
    EXPECT_EQ(doc->GetCurrentImageIndex(), 3);
    ASSERT_TRUE(SendCommand(ID_PAGE_FIRST));
    EXPECT_EQ(doc->GetCurrentImageIndex(), 0);
    EXPECT_EQ(Status(4), "Page 1 of 5");
    EXPECT_FALSE(Enabled(view, ID_PAGE_PREVIOUS));
    EXPECT_FALSE(Enabled(view, ID_UNDO));
    EXPECT_FALSE(Enabled(view, ID_PAGE_FIRST));
    EXPECT_TRUE(Enabled(view, ID_PAGE_NEXT));
    ASSERT_TRUE(SendCommand(ID_REDO));
    EXPECT_EQ(doc->GetCurrentImageIndex(), 1);

    // While a tool runs the commands are off, and a stale menu cannot run them.
    struct Busy { const char* name; bool viewDisabled; } cases[] = {
        {"view disabled", true}, {"document busy", false},
    };
    for (const Busy& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.viewDisabled)
            view->Enable(false);
        else
            doc->SetBusy(true);
        const int ids[] = {ID_PAGE_NEXT, ID_PAGE_PREVIOUS, ID_REMOVE_CURRENT_IMAGE,
                           ID_ZOOM_100, wxID_CLOSE};
        for (int id : ids)
            EXPECT_FALSE(Enabled(view, id)) << id;
        SendCommand(ID_PAGE_NEXT);
        SendCommand(ID_REMOVE_CURRENT_IMAGE);
        SendCommand(ID_ZOOM_800);
        EXPECT_EQ(doc->GetCurrentImageIndex(), 1);
        EXPECT_EQ(doc->GetImageCount(), 5);
        EXPECT_FALSE(view->GetCanvas()->GetXScale() == 8.0 && !view->GetCanvas()->IsAutoZoom());
        if (c.viewDisabled)
            view->Enable(true);
        else
            doc->SetBusy(false);
        EXPECT_TRUE(Enabled(view, ID_PAGE_NEXT));
    }
    EXPECT_EQ(view->GetDisableCount(), 0);

    ASSERT_TRUE(SendCommand(ID_REMOVE_OTHER_IMAGES));
    EXPECT_EQ(doc->GetImageCount(), 1);
    EXPECT_EQ(Status(4), "Page 1 of 1");
    EXPECT_EQ(Status(3), "50x30");
}

// A picture whose top-left quarter is red and the rest blue.
wxImage Marked(int w, int h)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 0, 0, 255);
    image.SetRGB(wxRect(0, 0, w / 4, h / 4), 255, 0, 0);
    return image;
}

wxImage PrintPage(ImageView* view, int pw, int ph)
{
    wxBitmap page(pw, ph, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    view->OnDraw(&dc);
    double sx = 0, sy = 0;
    dc.GetUserScale(&sx, &sy);
    EXPECT_DOUBLE_EQ(sx, 1.0);  // restored
    EXPECT_DOUBLE_EQ(sy, 1.0);
    dc.SelectObject(wxNullBitmap);
    return page.ConvertToImage();
}

enum class Ink { White, Red, Blue, Other };

Ink InkAt(const wxImage& page, int x, int y)
{
    const int r = page.GetRed(x, y), g = page.GetGreen(x, y), b = page.GetBlue(x, y);
    if (r == 255 && g == 255 && b == 255)
        return Ink::White;
    if (r == 255 && g == 0 && b == 0)
        return Ink::Red;
    if (r == 0 && g == 0 && b == 255)
        return Ink::Blue;
    return Ink::Other;
}

TEST_F(ImageViewTest, PrintingRotatesFitsAndCentresALargeImage)
{
    // 400x300 on a 200x300 portrait page: turned to 300x400, scaled by
    // min(200/300, 300/400) = 2/3 to 200x266 and centred 17 pixels down.
    ImageView* view = ViewOf(Open(Marked(400, 300), "large"));
    ASSERT_TRUE(view);
    const wxImage page = PrintPage(view, 200, 300);
    struct Spot { int x, y; Ink ink; } spots[] = {
        {100, 8, Ink::White},    // margin above
        {100, 292, Ink::White},  // margin below
        {195, 22, Ink::Red},     // the top-left corner turned to the top right
        {5, 22, Ink::Blue},
        {100, 150, Ink::Blue},
        {195, 200, Ink::Blue},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        EXPECT_EQ(InkAt(page, s.x, s.y), s.ink);
    }
}

TEST_F(ImageViewTest, PrintingLeavesASmallImageUnscaledAtTheTopLeft)
{
    ImageView* view = ViewOf(Open(Marked(60, 40), "small"));
    ASSERT_TRUE(view);
    const wxImage page = PrintPage(view, 200, 300);
    EXPECT_EQ(InkAt(page, 2, 2), Ink::Red);
    EXPECT_EQ(InkAt(page, 16, 12), Ink::Blue);
    EXPECT_EQ(InkAt(page, 59, 39), Ink::Blue);
    EXPECT_EQ(InkAt(page, 61, 20), Ink::White);
    EXPECT_EQ(InkAt(page, 20, 41), Ink::White);
}

}  // namespace

