// The labels of a dialog's static texts, in the order they were created,
// for tests that read what a dialog shows.
#pragma once

#include <string>
#include <vector>

#include <wx/stattext.h>
#include <wx/window.h>

namespace lumenade_test {

inline std::vector<std::string> StaticTexts(const wxWindow* window)
{
    std::vector<std::string> texts;
    for (const wxWindow* child : window->GetChildren())
        if (const auto* text = dynamic_cast<const wxStaticText*>(child))
            texts.push_back(text->GetLabel().utf8_string());
    return texts;
}

}  // namespace lumenade_test
