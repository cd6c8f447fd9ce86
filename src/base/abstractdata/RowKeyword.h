#pragma once

// The row of one keyword of a server as the keyword lists show it: id, text and the
// number of objects it is assigned to. A keyword row can be ticked in a list.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowSpecialized.h"

#include <deque>
#include <set>
#include <string>

class CKezDbI;

class CRowKeywordPrimaryKey : public CRowSpecialized, public CCheckable
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CRowKeywordPrimaryKey(const unsigned short& keywordId);
    CRowKeywordPrimaryKey(const CRowKeywordPrimaryKey&) = default;
    CRowKeywordPrimaryKey(CRowKeywordPrimaryKey&&) noexcept = default;
    CRowKeywordPrimaryKey& operator=(const CRowKeywordPrimaryKey&) = default;
    CRowKeywordPrimaryKey& operator=(CRowKeywordPrimaryKey&&) noexcept = default;
    ~CRowKeywordPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};

class CRowKeyword : public CRowKeywordPrimaryKey
{
public:
    // What GetKeywords reads and where it puts it; the caller owns the sets and the rows.
    struct SGetKeywordsParams
    {
        const CKezDbI* db = nullptr; // null reads nothing
        std::wstring filter{L"*"};   // name pattern of the client library
        std::deque<CRowKeyword*>* rows = nullptr;
        bool onlyAssigned = false; // leave out keywords no object carries
        const std::set<std::wstring>* excludedNames = nullptr;
        const std::set<unsigned short>* excludedIds = nullptr;
        bool expectEmpty = false;
        // When given: emptied, then every id the server enumerates, before any filtering.
        std::set<unsigned short>* seenIds = nullptr;
    };

    enum EColumn : unsigned int
    {
        eColKeywordId = 1,
        eColKeyword = 2,
        eColObjectCount = 3, // "No. of obj."
    };

    explicit CRowKeyword(const unsigned short& keywordId) : CRowKeywordPrimaryKey(keywordId) {}
    CRowKeyword(const CRowKeyword&) = default;
    CRowKeyword(CRowKeyword&&) noexcept = default;
    CRowKeyword& operator=(const CRowKeyword&) = default;
    CRowKeyword& operator=(CRowKeyword&&) noexcept = default;
    ~CRowKeyword() override = default;

    CRow* CreateNew() const override { return new CRowKeyword(0); }
    CRow* Clone() const override { return new CRowKeyword(*this); }
    // Appends a new row per accepted keyword of the server to params.rows, synchronously on the
    // calling thread. A failure of the server leaves the rows appended so far.
    static void GetKeywords(SGetKeywordsParams& params);

    // The clipboard and drag stream of keyword rows.
    void Serialize(CArchive& ar) override;

    const unsigned short& GetKeywordID() const { return GetColumn<unsigned short>(eColKeywordId); }
    const std::wstring& GetKeyword() const { return GetColumn<std::wstring>(eColKeyword); }

    // Add only when absent; true when the row holds the column afterwards.
    bool InsertKeyword(const std::wstring& keyword) { return AddColumn(eColKeyword, keyword); }
    bool InsertObjectCount(const unsigned long& count) { return AddColumn(eColObjectCount, count); }
};
