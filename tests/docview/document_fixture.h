// A document manager with the application's image templates and helpers to
// make documents on it, for tests of the image documents.
#pragma once

#include "docview/image_document.h"
#include "docview/scripted_save_prompts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lumenade_test {

class DocumentFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The first template whose document name is type.
    wxDocTemplate* Template(const wxString& type) const;
    /// A document of the template for type, registered with the manager.
    ImageDocument* NewDocument(const wxString& type = "image/unknown");
    /// A document opened from path as the generic template does; null when
    /// the open failed.
    ImageDocument* Open(const std::string& path);
    /// Scripted prompts installed on doc.
    std::shared_ptr<ScriptedSavePrompts> Script(ImageDocument* doc);

    std::unique_ptr<wxDocManager> m_manager;
    std::vector<ImageDocument*> m_documents;
    std::string m_dir;
};

}  // namespace lumenade_test
