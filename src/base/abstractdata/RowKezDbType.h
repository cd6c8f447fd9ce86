#pragma once

// One object type of a server with the number and total size of its objects, for the
// object types dialog and the monitor's tables of files by type; the checkable variant
// adds a check box, the IS variant a small image. Rows with the same type id are the same
// key whatever their other columns.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>

class CRowKezDbTypePrimaryKey : public CRowSpecialized
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CRowKezDbTypePrimaryKey(const unsigned int& typeId);
    CRowKezDbTypePrimaryKey(const CRowKezDbTypePrimaryKey&) = default;
    CRowKezDbTypePrimaryKey& operator=(const CRowKezDbTypePrimaryKey&) = default;
    ~CRowKezDbTypePrimaryKey() override;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    unsigned int GetTypeId() const { return GetColumn<unsigned int>(1); }
};

class CRowKezDbType : public CRowKezDbTypePrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColTypeId = 1,
        eColName = 2,
        eColCount = 3,
        eColSize = 4, // bytes, as unsigned 64-bit
    };

    CRowKezDbType(const unsigned int& typeId, const std::wstring& name, const unsigned int& count,
                  const unsigned long& size);
    CRowKezDbType(const CRowKezDbType&) = default;
    CRowKezDbType& operator=(const CRowKezDbType&) = default;
    ~CRowKezDbType() override;

    CRow* CreateNew() const override { return new CRowKezDbType(0, std::wstring(), 0, 0); }
    CRow* Clone() const override { return new CRowKezDbType(*this); }

    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
    unsigned int GetCount() const { return GetColumn<unsigned int>(eColCount); }
    unsigned long GetSize() const { return GetColumn<unsigned long>(eColSize); }
};

class CRowKezDbTypeCheckable : public CRowKezDbType, public CCheckable
{
public:
    CRowKezDbTypeCheckable(const unsigned int& typeId, const std::wstring& name, const unsigned int& count,
                           const unsigned long& size, bool checked = false)
        : CRowKezDbType(typeId, name, count, size), CCheckable(checked)
    {
    }
    CRowKezDbTypeCheckable(const CRowKezDbTypeCheckable&) = default;
    CRowKezDbTypeCheckable& operator=(const CRowKezDbTypeCheckable&) = default;
    ~CRowKezDbTypeCheckable() override;

    CRow* CreateNew() const override { return new CRowKezDbTypeCheckable(0, std::wstring(), 0, 0, false); }
    CRow* Clone() const override { return new CRowKezDbTypeCheckable(*this); }
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};

class CRowKezDbTypeIS : public CRowKezDbType, public CImageableSmall
{
public:
    CRowKezDbTypeIS(const unsigned int& typeId, const std::wstring& name, const unsigned int& count,
                    const unsigned long& size, int imageSmall = 0)
        : CRowKezDbType(typeId, name, count, size), CImageableSmall(imageSmall)
    {
    }
    CRowKezDbTypeIS(const CRowKezDbTypeIS&) = default;
    CRowKezDbTypeIS& operator=(const CRowKezDbTypeIS&) = default;
    ~CRowKezDbTypeIS() override;

    CRow* CreateNew() const override { return new CRowKezDbTypeIS(0, std::wstring(), 0, 0, 0); }
    CRow* Clone() const override { return new CRowKezDbTypeIS(*this); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};
