/*
 * Cuts one part, chosen by kind, out of a file's full path. GetText asks the value's file manager
 * for the path and passes it to TextOfPath; IsLess compares two GetText results, so the order
 * follows the text shown.
 */
#include "base/abstractdata/ADTexterOrLesserDataFileManagerFileInfo.h"

#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/utilities/CaseFold.h"

namespace {

std::wstring NameWithExtension(const std::wstring& path)
{
    // Only '/' separates folders: "a/b.txt" gives "b.txt", and a path that ends in '/' gives an
    // empty name.
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

std::wstring ADTexterOrLesserDataFileManagerFileInfo::TextOfPath(const std::wstring& fullPath, std::uint32_t kind)
{
    switch (kind) {
    case eFullPath:
        return fullPath;
    case eFolder: {
        // The slash itself is dropped: "root/a/b.txt" gives "root/a".
        const std::size_t slash = fullPath.rfind(L'/');
        return slash == std::wstring::npos ? fullPath : fullPath.substr(0, slash);
    }
    case eNameWithExtension:
        return NameWithExtension(fullPath);
    case eName:
    case eExtension: {
        std::wstring name;
        std::wstring extension;
        // The folders are removed before the split, so a dot in a folder name does not count:
        // "a.b/c" is split as "c".
        SFilePathParts::SplitAtLastDot(NameWithExtension(fullPath), name, extension);
        return kind == eName ? name : kez::utils::CaseFold(extension);
    }
    default:
        return {};
    }
}

std::wstring& ADTexterOrLesserDataFileManagerFileInfo::GetText(std::wstring& out,
                                                               const CFileManagerFileInfo& value) const
{
    out.clear();
    // Either pointer being null gives an empty text, which is also what IsLess then compares.
    if (value.m_pFileManager == nullptr || value.m_pFile == nullptr)
        return out;
    out = TextOfPath(value.m_pFileManager->GetFullPath(value.m_pFile, true), m_uiKind);
    return out;
}

bool ADTexterOrLesserDataFileManagerFileInfo::IsLess(const CFileManagerFileInfo& a, const CFileManagerFileInfo& b) const
{
    std::wstring left;
    std::wstring right;
    GetText(left, a);
    GetText(right, b);
    return kez::utils::CompareNoCase(left, right) < 0;
}
