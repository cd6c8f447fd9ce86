#pragma once

#include "gui/controls/EditTyped.h"

#include <string>

// The value field of an XML entry. Its window text is what the row shows (the full path of a
// loaded file, or the text computed for the row); the document, the file's title and extension
// travel with the value. The path only serves to read the document on first use.
class CEditXML : public CEditString
{
public:
    std::wstring m_strXML;
    std::wstring m_strPath;
    std::wstring m_strTitle;
    std::wstring m_strExtension;
};
