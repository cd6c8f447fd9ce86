#pragma once

#include <string>

// A file path split into folder, name and extension, with the checks the console makes
// before it builds a path or touches a file.
//
// A folder is absolute: it begins with '/', does not end with '/' unless it is the root,
// and holds no empty, "." or ".." segment, no '\' and no NUL. A name or an extension
// holds none of "/\:|*\"?<>" and no NUL; an extension no '.' either. A composed file
// name is never "." or "..", so a path built here always names an entry inside its
// folder.
struct SFilePathParts
{
    std::wstring m_Folder;    // without a trailing '/', except the root "/"
    std::wstring m_Name;      // without the extension
    std::wstring m_Extension; // without its dot; may be empty

    SFilePathParts() = default;
    // The file name is split at its last '.' when split is set, else taken whole.
    SFilePathParts(const std::wstring& folder, const std::wstring& fileName, bool split);
    SFilePathParts(const SFilePathParts&) = default;
    SFilePathParts& operator=(const SFilePathParts&) = default;
    ~SFilePathParts() = default;

    // Name, folder and extension, each exactly.
    bool operator==(const SFilePathParts& other) const
    {
        return m_Name == other.m_Name && m_Folder == other.m_Folder && m_Extension == other.m_Extension;
    }

    // Before and after the last '.'; without one the whole text is the name.
    static void SplitAtLastDot(const std::wstring& text, std::wstring& name, std::wstring& extension);

    static bool IsInvalidExtension(const std::wstring& text);
    static bool IsInvalidName(const std::wstring& text);
    static bool HasInvalidPathCharacters(const std::wstring& path);
    static bool IsValidFolder(const std::wstring& path);
    // Whether a path is complete and usable: a valid extension (or none, when allowed), a
    // valid name that does not make the path name its folder or the parent, a valid folder.
    // False for a null path.
    static bool IsValid(const SFilePathParts* path, bool allowNoExtension);

    // name + '.' + extension (just the name for an empty extension, when allowed).
    static bool ComposeFileName(std::wstring& out, const std::wstring& name, const std::wstring& extension,
                                bool allowEmptyExtension);
    // folder + '/' + file name.
    static bool BuildFullPath(std::wstring& out, const std::wstring& folder, const std::wstring& name,
                              const std::wstring& extension, bool allowEmptyExtension);

    // The full path of the parts, empty when it cannot be built.
    std::wstring GetFullPath() const;
    // name '.' extension when both are valid, else empty.
    std::wstring GetFileName() const;

    // Sets the name (and, when split, the extension); true when both are valid. The
    // composed name goes to composedOut when given.
    bool SetFileName(const std::wstring& fileName, bool split, std::wstring* composedOut);
    // Splits at the last '/' or '\'; the parts are set even when the result is false.
    bool SetFullPath(const std::wstring& fullPath, bool split, std::wstring* fullPathOut);

    // Whether the file exists; when it does and writableOut is given, whether it may be
    // written.
    bool Exists(bool* writableOut) const;
};
