#pragma once

// The rows of the files comparison and the map in which the files of the two sides meet.
// A side row holds one side's values of a file while it waits for its partner, under the
// column ids of CRowFiles; a result row holds the left side's values under those ids, the
// right side's under the ids plus 200, the UUID in column 1 and the colours of the cells that
// differ. Every row holds copies of its values, so nothing in it refers back to a side.

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "gui/serverdiff/ServerDiffDefs.h"

#include <cstdint>
#include <map>
#include <memory>

namespace kez::serverdiff {

// Which file data a run fetches and compares; the same for both sides.
struct SFilesRequest
{
    std::uint32_t request = eRequestUntilFirstPreparation;
    bool withKeywordCount = false;
    bool withKeywords = false;
};

// What the options pane decides for the rows of a run.
struct SFilesCompareOptions
{
    bool showDifferences = true;
    bool showOnlyMissing = false;
    bool ignoreHistorySize = false;
};

// Background colour of both Size cells of a pair whose sizes differ while its checksums do not.
constexpr COLORREF kSizeOnlyColor = 0xCCFFFF;
// The kind of colour of CColorable::SetColor that the lists draw as background.
constexpr int kBackgroundColor = 2;

class CServerDiffFilesComparer
{
public:
    // The row icon of a record: the type's small icon with the variants its request allows.
    static int GetRowIcon(const VDBFD& record, std::uint32_t request);

    // Name and Type always, every further column whose request flag (or boolean) is set.
    static std::unique_ptr<CRowImageableSmall> CreateSideRow(const VDBFD& record, const SFilesRequest& request);

    // The pair of the record and the other side's waiting row; null when the options do not
    // show it.
    static std::unique_ptr<CRowColorableImageableSmall>
    CreateCompareRow(const VDBFD& record, const CRowImageableSmall& other, bool recordIsRight,
                     const SFilesRequest& request, const SFilesCompareOptions& options);

    // The row of a file that only one side has: its values, its icon, the light red Name
    // cell of the missing side and the UUID.
    static std::unique_ptr<CRowColorableImageableSmall>
    CreateMissingRow(const CUUID& uuid, const CRowImageableSmall& waiting, bool waitingIsLeft);
};

// The files of both sides by UUID, each entry waiting for its partner. Not locked: the frame
// guards it while both sides deliver.
class CServerDiffFilesMatchMap
{
public:
    struct SEntry
    {
        std::unique_ptr<CRowImageableSmall> left;
        std::unique_ptr<CRowImageableSmall> right;
    };
    using Map = std::map<CUUID, SEntry>;

    enum EMatch
    {
        eWaiting,  // stored; its partner has not come yet
        ePaired,   // compared with its partner, which left the map; result holds the row, if shown
        eNoMemory, // no side row could be made
        eBadEntry, // the entry already held this side's file (the same UUID twice on one side)
    };

    EMatch Match(const VDBFD& record, bool isRight, const SFilesRequest& request, const SFilesCompareOptions& options,
                 std::unique_ptr<CRowColorableImageableSmall>& result);

    Map& GetMap() { return m_map; }
    std::size_t GetCount() const { return m_map.size(); }
    void Clear() { m_map.clear(); }

private:
    Map m_map;
};

} // namespace kez::serverdiff
