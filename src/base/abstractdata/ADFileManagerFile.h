#pragma once

// AD<CFileManagerFile>: an entry of a local file tree held as a value. The holder keeps
// its own copy of the entry, which holds its own reference on the entry's directory;
// the tree must outlive the holder. Lists show and sort such values through the
// policies of FileManagerPolicies.h, which know the tree; the value's own text is the
// entry's name.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/FileManagerFile.h"

template <> struct KezAD::ADValueTraits<CFileManagerFile> : KezAD::ADValueTraitsBase<CFileManagerFile>
{
    static std::wstring& GetText(std::wstring& out, const CFileManagerFile& value)
    {
        out = value.GetName();
        return out;
    }
};
