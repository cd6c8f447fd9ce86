#pragma once

// A row of the Tavik import's two table lists: a table, its entries, its state (also the
// row's small image) and how many of its entries were processed.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowSpecialized.h"

#include <cstdint>
#include <string>

class CRowTables : public CRowSpecialized, public CImageableSmall
{
public:
    enum EColumn : unsigned int
    {
        eColName = 0,
        eColEntries = 1,
        eColState = 2,
        eColProcessed = 3,
    };
    // The states, each the index of its icon in the state image list.
    enum EState : std::uint16_t
    {
        eStateNone = 0,
        eStateInProgress = 1,
        eStateDone = 2,
        eStateFailed = 3,
        eStateRolledBack = 4,
        eStateWaitingForRollback = 5,
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColName}) {}
    };
    static const CKey& GetKey();

    // The count's low 32 bits are the entries; nothing processed yet, state none.
    CRowTables(const std::wstring& name, std::int64_t count);
    CRowTables(const CRowTables&) = default;
    CRowTables& operator=(const CRowTables&) = default;
    ~CRowTables() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowTables(*this); }
    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override;
    // Sets the state as well.
    void SetImageSmall(const int& image) override;

    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
    std::uint32_t GetEntries() const { return GetColumn<unsigned int>(eColEntries); }
    void SetEntries(std::uint32_t entries);
    std::uint16_t GetState() const { return GetColumn<unsigned short>(eColState); }
    void SetState(std::uint16_t state);
    std::int32_t GetProcessed() const { return GetColumn<int>(eColProcessed); }
    void SetProcessed(std::int32_t processed);
};
