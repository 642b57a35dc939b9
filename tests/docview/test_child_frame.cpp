// The image child frame: once its destruction is asked for, nothing reaches
// its view any more, and the frame itself goes at the next idle time.
#include "docview/lumenade_child_frame.h"

#include "docview/image_document.h"

#include "support/gui_test.h"

#include <gtest/gtest.h>

#include <wx/docmdi.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace {

class CountingView : public wxView
{
public:
    CountingView()
    {
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++menuEvents; });
    }
    void OnDraw(wxDC*) override {}
    int menuEvents = 0;
};

TEST(LumenadeChildFrame, DestroyCutsTheViewLinkAndDeletesAtIdleTime)
{
    wxDocManager manager;
    auto* parent = new wxDocMDIParentFrame(&manager, nullptr, wxID_ANY, "parent");
    parent->Show();
    ImageDocument doc;
    CountingView view;
    view.SetDocument(&doc);
    wxWeakRef<LumenadeChildFrame> frame(
        new LumenadeChildFrame(&doc, &view, parent, wxID_ANY, "child"));
    frame->Show();
    EXPECT_EQ(view.GetFrame(), frame.get());
    view.Activate(true);

    // Not propagated: what the frame itself forwards, not what its parent does.
    wxCommandEvent before(wxEVT_MENU, wxID_ANY);
    before.StopPropagation();
    frame->GetEventHandler()->ProcessEvent(before);
    EXPECT_EQ(view.menuEvents, 1);

    EXPECT_TRUE(frame->Destroy());
    ASSERT_TRUE(frame) << "deleted later, not inside the caller";
    EXPECT_EQ(frame->GetView(), nullptr);
    EXPECT_EQ(view.GetFrame(), nullptr);
    wxCommandEvent after(wxEVT_MENU, wxID_ANY);
    after.StopPropagation();
    frame->GetEventHandler()->ProcessEvent(after);
    EXPECT_EQ(view.menuEvents, 1) << "nothing reaches the view after Destroy";
    EXPECT_TRUE(frame->Destroy()) << "a second request is harmless";

    EXPECT_TRUE(lumenade_test::PumpUntil([&] { return !frame; }));
    view.SetDocument(nullptr);
    lumenade_test::DestroyAndWait(parent);
}

}  // namespace
