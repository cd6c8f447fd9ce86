/*
 * Fills a row with a file value and three view columns that point at the value held in the row's
 * own column 1. Construction and copying both let the base class store column 1 first and then
 * take the address of the held value for the views.
 */
#include "base/abstractdata/RowExternalFileManaged.h"

namespace {

constexpr unsigned int kViewColumns[] = {CRowExternalFileManaged::eColFileView1, CRowExternalFileManaged::eColFileView2,
                                         CRowExternalFileManaged::eColFileView3};

} // namespace

const CRowExternalFileManagedPrimaryKey::CKey& CRowExternalFileManagedPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowExternalFileManagedPrimaryKey::CRowExternalFileManagedPrimaryKey(const CFileManagerFileInfo& file)
{
    AddColumn(eColFile, file);
}

CRowExternalFileManagedPrimaryKey::~CRowExternalFileManagedPrimaryKey() = default;

CRowExternalFileManaged::CRowExternalFileManaged(const CFileManagerFileInfo& file, const std::uint64_t* size)
    : CRowExternalFileManagedPrimaryKey(file)
{
    // The address comes from the stored column and not from the parameter, which may be gone while
    // the row still lives.
    const CFileManagerFileInfo* held = KezAD::Get(GetColumnHolder<CFileManagerFileInfo>(eColFile));
    for (const unsigned int id : kViewColumns)
        AddHolder(id, ADp<CFileManagerFileInfo>(held));
    if (size != nullptr)
        AddColumn<unsigned long>(eColSize, *size);
}

CRowExternalFileManaged::CRowExternalFileManaged(const CRowExternalFileManaged& other)
    : CRowExternalFileManagedPrimaryKey(other)
{
    // A plain copy of the views would still point into other's column 1 and dangle once other
    // is gone.
    const CFileManagerFileInfo* held = KezAD::Get(GetColumnHolder<CFileManagerFileInfo>(eColFile));
    for (const unsigned int id : kViewColumns) {
        // A view column that is absent in other stays absent in the copy.
        if (HasColumn(id))
            ReplaceValue(id, new ADp<CFileManagerFileInfo>(held));
    }
}

CRowExternalFileManaged::~CRowExternalFileManaged() = default;

CFileManagerFileInfo CRowExternalFileManaged::GetFileInfo() const
{
    return GetColumn<CFileManagerFileInfo>(eColFile);
}
