#pragma once

// A file on the local disk named by its directory, its file name and its extension: the
// archive files the user drags from the archives window and the files of the clipboard
// objects for archives and external files. All three columns are the key.

#include "base/abstractdata/RowSpecialized.h"

#include <string>

class CRowExternalFilePrimaryKey : public CRowSpecialized
{
public:
    enum EColumn : unsigned int
    {
        eColDirectory = 1, // before the last separator, without it
        eColFileName = 2,  // without the extension and its dot
        eColExtension = 3, // without the dot; empty when the name has none
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColDirectory, eColFileName, eColExtension}) {}
    };
    static const CKey& GetKey();

    // Splits at the last '\' or '/' and then at the last '.' of the rest; nothing else is
    // cleaned.
    explicit CRowExternalFilePrimaryKey(const std::wstring& path);
    // Trailing separators (and dots, for the directory and extension) go, then characters that
    // file names cannot hold are replaced; the directory keeps its separators.
    CRowExternalFilePrimaryKey(const std::wstring& directory, const std::wstring& fileName,
                               const std::wstring& extension);
    CRowExternalFilePrimaryKey(const CRowExternalFilePrimaryKey&) = default;
    CRowExternalFilePrimaryKey& operator=(const CRowExternalFilePrimaryKey&) = default;
    ~CRowExternalFilePrimaryKey() override;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    // Empty when the column is missing.
    std::wstring GetDirectory() const { return GetColumn<std::wstring>(eColDirectory); }
    std::wstring GetFileName() const { return GetColumn<std::wstring>(eColFileName); }
    std::wstring GetExtension() const { return GetColumn<std::wstring>(eColExtension); }
    // The folder, '/', the name and, when there is one, '.' and the extension.
    std::wstring GetFullPath() const;
};

class CRowExternalFile : public CRowExternalFilePrimaryKey
{
public:
    explicit CRowExternalFile(const std::wstring& path) : CRowExternalFilePrimaryKey(path) {}
    CRowExternalFile(const std::wstring& directory, const std::wstring& fileName, const std::wstring& extension)
        : CRowExternalFilePrimaryKey(directory, fileName, extension)
    {
    }
    CRowExternalFile(const CRowExternalFile&) = default;
    CRowExternalFile& operator=(const CRowExternalFile&) = default;
    ~CRowExternalFile() override;

    // Three present, empty columns.
    CRow* CreateNew() const override { return new CRowExternalFile(std::wstring()); }
    CRow* Clone() const override { return new CRowExternalFile(*this); }

    // A count of the present, non-null columns, then each as its id and its text in the wide
    // form. Loading empties the row first; a column id other than 1, 2 or 3 cannot be skipped
    // (its value's form is unknown), so loading stops there with a bad-schema exception and the
    // row keeps what was read. An early end or a wrong direction raise the archive's exception.
    void Serialize(CArchive& ar) override;
};
