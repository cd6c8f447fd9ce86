#pragma once

// One file of an in-memory tree of local folders and files (CFileManager), as the import of
// external files lists it. Column 1 holds the file; columns 2 to 4 refer to that value so a
// list can show the same file under three columns with different texters. The row does not
// own the tree: its creator keeps the tree alive as long as any row refers to it.

#include "base/abstractdata/ADFileManagerFileInfo.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/RowSpecialized.h"

#include <cstdint>

class CRowExternalFileManagedPrimaryKey : public CRowSpecialized
{
public:
    enum EColumn : unsigned int
    {
        eColFile = 1,
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColFile}) {}
    };
    static const CKey& GetKey();

    explicit CRowExternalFileManagedPrimaryKey(const CFileManagerFileInfo& file);
    CRowExternalFileManagedPrimaryKey(const CRowExternalFileManagedPrimaryKey&) = default;
    CRowExternalFileManagedPrimaryKey& operator=(const CRowExternalFileManagedPrimaryKey&) = default;
    ~CRowExternalFileManagedPrimaryKey() override;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
};

class CRowExternalFileManaged : public CRowExternalFileManagedPrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColFileView1 = 2, // ADp to column 1's value
        eColFileView2 = 3,
        eColFileView3 = 4,
        eColSize = 5, // bytes; only when the creator gave a size
    };

    // size may be null: no column 5.
    CRowExternalFileManaged(const CFileManagerFileInfo& file, const std::uint64_t* size);
    // The view columns of the copy refer to the copy's own column 1.
    CRowExternalFileManaged(const CRowExternalFileManaged& other);
    CRowExternalFileManaged& operator=(const CRowExternalFileManaged&) = delete;
    ~CRowExternalFileManaged() override;

    CRow* Clone() const override { return new CRowExternalFileManaged(*this); }

    // The all-null pair when column 1 is missing or null.
    CFileManagerFileInfo GetFileInfo() const;
};
