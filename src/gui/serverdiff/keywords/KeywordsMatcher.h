#pragma once

// The match of the keywords comparison: keywords of both sides paired by id. A keyword seen on
// one side waits in the map; when the other side delivers the same id the pair is compared at
// once (a difference row or nothing). CompareKeywords turns the keywords left on one side into
// rows. Rows hold copies of what they show.

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/utilities/LightLock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace kez::serverdiff {

class CKeywordsMatcher
{
public:
    static constexpr std::uint32_t kColName = 2;
    static constexpr std::uint32_t kColCount = 3;

    struct SOptions
    {
        bool showDifferences = true;
        bool showOnlyMissing = false;
    };

    using RowSink = std::function<void(CRowForVListCtrl* row)>;
    using StopTest = std::function<bool()>;
    using Progress = std::function<void(bool isRange, std::uint32_t value, const std::wstring& text)>;

    CKeywordsMatcher() = default;
    ~CKeywordsMatcher();
    CKeywordsMatcher(const CKeywordsMatcher&) = delete;
    CKeywordsMatcher& operator=(const CKeywordsMatcher&) = delete;

    void SetOptions(const SOptions& options) { m_options = options; }
    const SOptions& GetOptions() const { return m_options; }

    // One keyword of one side; locked: take the lock (while both sides may deliver). A row
    // made goes to sink. False when no row could be allocated.
    bool AddKeyword(std::uint16_t id, const std::wstring& name, unsigned long count, bool isLeft, bool locked,
                    const RowSink& sink);
    // The row of a keyword both sides have, or null when the options do not keep it.
    CRowColorable* BuildComparisonRow(std::uint16_t id, const std::wstring& name, unsigned long count,
                                      const CRow& other, bool otherIsLeft) const;
    // The keywords seen on one side only, in id order; a stop ends it without final progress.
    void CompareKeywords(const StopTest& stop, const RowSink& sink, const Progress& progress);

    void Clear();
    std::size_t GetPendingCount() const { return m_pending.size(); }

private:
    using Pending = std::map<std::uint16_t, std::pair<CRow*, CRow*>>;

    bool AddKeywordLocked(std::uint16_t id, const std::wstring& name, unsigned long count, bool isLeft,
                          const RowSink& sink);

    SOptions m_options;
    Pending m_pending;
    CVLightLock m_lock;
};

} // namespace kez::serverdiff
