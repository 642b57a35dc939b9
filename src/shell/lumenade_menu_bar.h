// The application's menu bar: the main frame and every image child frame
// get their own complete copy.
#pragma once

#include <wx/menu.h>

class wxDocManager;

class LumenadeMenuBar : public wxMenuBar
{
public:
    /// Builds the eight menus (File, Edit, View, Image, Tools, Page,
    /// Settings, Help) and appends them in that order.
    LumenadeMenuBar();
    /// Detaches the File menu from the file history first.
    ~LumenadeMenuBar() override;

    /// Lets the manager's file history keep the File menu up to date.
    void UseFileHistory(wxDocManager* docManager);
    /// Appends the history's current entries to the File menu.
    void AddFileHistoryToMenu();
    /// Stops the history from updating the File menu (safe to call twice).
    void RemoveFileHistoryMenu();

    wxMenu* GetFileMenu() const { return m_fileMenu; }

private:
    wxDocManager* m_docManager = nullptr;
    wxMenu* m_fileMenu = nullptr;
    wxMenu* m_editMenu = nullptr;
    wxMenu* m_viewMenu = nullptr;
    wxMenu* m_imageMenu = nullptr;
    wxMenu* m_toolsMenu = nullptr;
    wxMenu* m_pageMenu = nullptr;
    wxMenu* m_settingsMenu = nullptr;
    wxMenu* m_helpMenu = nullptr;
};
