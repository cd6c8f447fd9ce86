#pragma once

// What the add-on dialogs share: texts from UTF-8, check states, and the rows of texts
// that name the properties of their property lists.

#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/CheckButton.h"

#include <string>

// The UTF-8 text as a wide text.
inline std::wstring FromUtf8(const std::string& text)
{
    return kez::utils::Utf8ToWide(text);
}

// The check state of a check box that shows checked.
inline int CheckState(bool checked)
{
    return checked ? static_cast<int>(BST_CHECKED) : static_cast<int>(BST_UNCHECKED);
}

// A property's key in its list and the text that names it.
struct SPropertyText
{
    unsigned key;
    const wchar_t* text;
};
