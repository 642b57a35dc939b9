// The document manager of the image documents.
#pragma once

#include <wx/docview.h>

class LumenadeDocManager : public wxDocManager
{
public:
    explicit LumenadeDocManager(long flags = 0, bool initialize = true);
};
