#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CFileManagerDirectory;

// One entry of a CFileManager tree: one path segment and the directory that holds it
// (null directly under the root). The directory pointer does not own the directory but
// counts as a reference on it, for tree entries and outside copies alike.
//
// A tree may hold millions of entries, so an entry is two pointers: the name is one heap
// block of UTF-16 code units behind its length (none for an empty name), half the size
// of wide characters here. Names compare and order by those code units.
class CFileManagerFile
{
public:
    // (directory, name) of an entry, for look-ups that build no entry.
    struct SKey
    {
        const CFileManagerDirectory* pDirectory = nullptr;
        std::u16string_view name;
    };

    CFileManagerFile() = default;
    CFileManagerFile(const CFileManagerDirectory* pDirectory, std::wstring_view name);
    CFileManagerFile(const CFileManagerFile& other);
    CFileManagerFile& operator=(const CFileManagerFile& other);
    ~CFileManagerFile();

    std::wstring GetName() const;
    void AppendNameTo(std::wstring& out) const;
    std::u16string_view GetNameUnits() const;
    const CFileManagerDirectory* GetDirectory() const { return m_pDirectory; }
    SKey GetKey() const { return SKey{m_pDirectory, GetNameUnits()}; }

    // Heap bytes of the name (0 for an empty name).
    std::size_t GetNameStorageSize() const;

    // By directory address, then by name; a proper prefix first.
    bool operator<(const CFileManagerFile& other) const { return IsKeyLess(GetKey(), other.GetKey()); }
    bool operator==(const CFileManagerFile& other) const;

    static bool IsKeyLess(const SKey& a, const SKey& b);
    static std::u16string ToUnits(std::wstring_view text);
    static std::wstring FromUnits(std::u16string_view units);
    static void AppendUnits(std::wstring& out, std::u16string_view units);

protected:
    void ReleaseDirectory();

private:
    void AssignName(std::u16string_view units);
    void FreeName();

    char16_t* m_pName = nullptr; // two units of length (low, high), then the units
    const CFileManagerDirectory* m_pDirectory = nullptr;
};

// Transparent order of the manager's sets: entries and keys mix in look-ups.
struct CFileManagerFileLess
{
    using is_transparent = void;
    bool operator()(const CFileManagerFile& a, const CFileManagerFile& b) const
    {
        return CFileManagerFile::IsKeyLess(a.GetKey(), b.GetKey());
    }
    bool operator()(const CFileManagerFile& a, const CFileManagerFile::SKey& b) const
    {
        return CFileManagerFile::IsKeyLess(a.GetKey(), b);
    }
    bool operator()(const CFileManagerFile::SKey& a, const CFileManagerFile& b) const
    {
        return CFileManagerFile::IsKeyLess(a, b.GetKey());
    }
};
