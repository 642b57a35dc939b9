// A document manager with the application's image templates.
#include "docview/document_fixture.h"

#include "docview/image_files.h"
#include "docview/image_handlers.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <algorithm>

#include <wx/docview.h>

namespace lumenade_test {

// Image handlers are registered before the templates are added, then a fresh temporary directory
// is made and the log is cleared, so each test starts from the same state.
void DocumentFixture::SetUp()
{
    InitImageHandlers();
    m_manager = std::make_unique<wxDocManager>();
    AddImageTemplates(*m_manager);
    m_dir = MakeTempDir("docs");
    ClearLog();
}

// The documents are deleted before the manager is reset.
void DocumentFixture::TearDown()
{
    // Deleted here, not by the manager, which would ask about unsaved changes.
    for (ImageDocument* doc : m_documents)
        delete doc;
    m_documents.clear();
    m_manager.reset();
}

// The manager's templates are walked in order; the first whose document name equals type is
// returned, or null when none matches.
wxDocTemplate* DocumentFixture::Template(const wxString& type) const
{
    for (auto node = m_manager->GetTemplates().GetFirst(); node; node = node->GetNext()) {
        auto* t = static_cast<wxDocTemplate*>(node->GetData());
        if (t->GetDocumentName() == type)
            return t;
    }
    return nullptr;
}

// If no template matches type, the document gets a null template; either way it is recorded in
// m_documents so that TearDown deletes it.
ImageDocument* DocumentFixture::NewDocument(const wxString& type)
{
    auto* doc = new ImageDocument;
    wxDocTemplate* t = Template(type);
    doc->SetDocumentTemplate(t);
    doc->SetDocumentName(type);
    m_manager->AddDocument(doc);
    m_documents.push_back(doc);
    return doc;
}

// On failure the document is taken out of m_documents before it is deleted, so TearDown does not
// delete it a second time.
ImageDocument* DocumentFixture::Open(const std::string& path)
{
    ImageDocument* doc = NewDocument();
    if (doc->OnOpenDocument(wxString::FromUTF8(path)))
        return doc;
    m_documents.erase(std::find(m_documents.begin(), m_documents.end(), doc));
    delete doc;
    return nullptr;
}

// The prompts are shared, so the test can go on reading the recorded questions and adding answers
// after installing them.
std::shared_ptr<ScriptedSavePrompts> DocumentFixture::Script(ImageDocument* doc)
{
    auto prompts = std::make_shared<ScriptedSavePrompts>();
    doc->SetSavePrompts(prompts);
    return prompts;
}

}  // namespace lumenade_test
