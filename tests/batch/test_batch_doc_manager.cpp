// The batch document manager and its one invisible template.
#include "batch/batch_doc_manager.h"

#include "batch/batch_document.h"
#include "batch/batch_view.h"
#include "shell/command_ids.h"
#include "shell/lumenade_app.h"
#include "shell/lumenade_doc_manager.h"
#include "support/app_fixture.h"

#include <gtest/gtest.h>

namespace {

// Started application with no state of its own.
class BatchManagerTest : public lumenade_test::AppFixture
{
};

}  // namespace

TEST_F(BatchManagerTest, TemplateIsMadeOnFirstUseAndAgainAfterClear)
{
    // No template exists until the first request.
    BatchDocManager* manager = App().GetBatchDocManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetTemplates().empty());

    // The first call creates the template; later calls return the same one.
    wxDocTemplate* batchTemplate = manager->GetBatchTemplate();
    ASSERT_NE(batchTemplate, nullptr);
    EXPECT_EQ(manager->GetBatchTemplate(), batchTemplate);
    EXPECT_EQ(manager->GetTemplates().size(), 1u);
    EXPECT_EQ(batchTemplate->GetDescription(), "Batch file list");
    EXPECT_EQ(batchTemplate->GetFileFilter(), "*");
    EXPECT_EQ(batchTemplate->GetDirectory(), "");
    EXPECT_EQ(batchTemplate->GetDefaultExtension(), "");
    EXPECT_EQ(batchTemplate->GetDocumentName(), "BatchDocument");
    EXPECT_EQ(batchTemplate->GetViewName(), "BatchView");
    // Hidden, so it is never offered where the user picks a document kind.
    EXPECT_FALSE(batchTemplate->IsVisible());
    EXPECT_EQ(batchTemplate->GetDocClassInfo(), wxCLASSINFO(BatchDocument));
    EXPECT_EQ(batchTemplate->GetViewClassInfo(), wxCLASSINFO(BatchView));

    // Clearing drops every template; the next request builds the template again.
    manager->Clear(true);
    EXPECT_TRUE(manager->GetTemplates().empty());
    EXPECT_NE(manager->GetBatchTemplate(), nullptr);
    EXPECT_EQ(manager->GetTemplates().size(), 1u);
}

TEST_F(BatchManagerTest, EachBatchCommandOpensItsOwnDocument)
{
    // Two commands must give two separate documents, each with exactly one batch view.
    ASSERT_TRUE(SendCommand(ID_BATCH_PROCESSING));
    ASSERT_TRUE(SendCommand(ID_BATCH_PROCESSING));
    const wxList& docs = App().GetBatchDocManager()->GetDocuments();
    ASSERT_EQ(docs.size(), 2u);
    for (wxList::compatibility_iterator node = docs.GetFirst(); node; node = node->GetNext()) {
        auto* doc = dynamic_cast<BatchDocument*>(node->GetData());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetDocumentName(), "BatchDocument");
        EXPECT_EQ(doc->GetViews().size(), 1u);
        EXPECT_NE(dynamic_cast<BatchView*>(doc->GetFirstView()), nullptr);
    }
    EXPECT_NE(docs.GetFirst()->GetData(), docs.GetLast()->GetData());
    // The image documents know nothing of them.
    EXPECT_TRUE(App().GetDocManager()->GetDocuments().empty());
}
