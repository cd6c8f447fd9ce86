#pragma once

#include <string>

// What a text search bar drives in the view it searches.
class IVTextSearchInterface
{
public:
    // Finds and marks every occurrence; the first becomes the current result.
    virtual void Search(const std::wstring& strText, bool bMatchCase, bool bWholeWord) = 0;
    // Steps to the next (true) or previous (false) result, wrapping around.
    virtual void DoSelectNextOrPreviousSearchResult(bool bNext) = 0;
    virtual ~IVTextSearchInterface() = default;
};
