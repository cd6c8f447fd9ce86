#pragma once

// AD<CFileManagerFileInfo> and ADp<CFileManagerFileInfo>: a file of a local file tree as a
// column value. The text is the file's full path with the tree's root path; values order by
// those texts in UTF-16 code-unit order and are equal when they name the same entry of the
// same tree. The stream form is the path; reading skips one word and keeps the value, since
// a reference into a tree cannot be rebuilt from text.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/FileManagerFileInfo.h"

#include <istream>
#include <ostream>
#include <string>

template <> struct KezAD::ADValueTraits<CFileManagerFileInfo> : KezAD::ADValueTraitsBase<CFileManagerFileInfo>
{
    // Empty for the all-null pair.
    static std::wstring& GetText(std::wstring& out, const CFileManagerFileInfo& value);
    static bool IsLess(const CFileManagerFileInfo& a, const CFileManagerFileInfo& b);
    static bool IsEqual(const CFileManagerFileInfo& a, const CFileManagerFileInfo& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const CFileManagerFileInfo& value);
    static std::wistream& Read(std::wistream& is, AD<CFileManagerFileInfo>& holder);
};
