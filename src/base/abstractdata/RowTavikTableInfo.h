#pragma once

// One Tavik table in the tables list of the Tavik comparison window: the table's UUID
// (the key), name, number of entries, type code, checksum and the flag the comparison
// reported with it (the table is identical on both servers), which selects the row's
// small image.

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>

class CVRowTavikTableInfo : public CRowSpecialized, public CImageableSmall
{
public:
    enum EColumn : unsigned int
    {
        eColUUID = 1,
        eColName = 2,
        eColEntries = 3,
        eColType = 4,
        eColCheckSum = 5,
        eColFlag = 6,
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColUUID}) {}
    };
    static const CKey& GetKey();

    CVRowTavikTableInfo(const CUUID& tableId, const std::wstring& name, const unsigned long& entries,
                        const unsigned char& type, const CCRC64& checkSum, const bool& flag);
    CVRowTavikTableInfo(const CVRowTavikTableInfo&) = default;
    CVRowTavikTableInfo& operator=(const CVRowTavikTableInfo&) = default;
    ~CVRowTavikTableInfo() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CVRowTavikTableInfo(*this); }
    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }

    const CUUID& GetTableId() const { return GetColumn<CUUID>(eColUUID); }
    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
    const unsigned long& GetEntries() const { return GetColumn<unsigned long>(eColEntries); }
    const unsigned char& GetType() const { return GetColumn<unsigned char>(eColType); }
    const CCRC64& GetCheckSum() const { return GetColumn<CCRC64>(eColCheckSum); }
    const bool& GetFlag() const { return GetColumn<bool>(eColFlag); }
};
