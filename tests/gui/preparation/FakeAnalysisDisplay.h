/*
 * Takes the place of the dialog's controls: each call that would change a control changes a plain
 * member instead, and a test reads those members afterwards. Tree items sit in one vector and
 * their handles are 1-based positions in it, so items may only be appended while handles are in
 * use. TreeLines and WarningLines turn the records into short texts that can be compared as a
 * whole. Totals are compared by a helper that several tests can share.
 */
#pragma once

// What an analysis shows, recorded as the dialog's controls would hold it, and a session
// holder that never has to wait.

#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/servers/VExecuteSessionThread.h"
#include "gui/preparation/ServerCopyAnalysis.h"
#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::preparation::test {

using NVServerCopyEtcAnalysis::CRowWarning;
using NVServerCopyEtcAnalysis::CTreeEntrySource;

// Records what the analysis shows, as the dialog's controls would hold it.
class CFakeDisplay : public IServerCopyAnalysisDisplay
{
public:
    struct SItem
    {
        std::size_t parent = 0; // 0: the root, else the index + 1 of the parent item
        std::wstring text;
        // Borrowed from the caller of InsertTreeItem. It must still be alive when TreeLines reads
        // the name through it.
        CTreeEntrySource* entry = nullptr;
        unsigned long color = 0;
    };
    struct SBar
    {
        std::uint64_t upper = 100;
        std::uint64_t position = 0;
    };

    void SetItemText(int id, const std::wstring& text) override
    {
        texts[id] = text;
        // The text is stored before the callback runs, so the callback already finds it in texts.
        // It runs inside the analysis's own call, which lets a test request a stop at an exact
        // step.
        if (onText)
            onText(id, text);
    }
    void ShowItem(int id, bool show) override { visible[id] = show; }
    void SetProgressRange(int id, std::uint64_t upper) override { bars[id].upper = upper; }
    void SetProgressPos(int id, std::uint64_t position) override
    {
        bars[id].position = position;
        // Moving a bar also counts as showing it, without a call of ShowItem.
        visible[id] = true;
    }
    void StepProgress(int id) override
    {
        SBar& bar = bars[id];
        // A step past the upper end starts again at 0: with upper 100, a bar at 99 goes to 100 and
        // then to 0.
        bar.position = bar.position + 1 > bar.upper ? 0 : bar.position + 1;
        visible[id] = true;
    }
    void EnableOk(bool enable) override { okEnabled = enable; }
    void SetOkText(const std::wstring& text) override { okText = text; }
    HTREEITEM InsertTreeItem(HTREEITEM parent, const std::wstring& text, int, CTreeEntrySource* entry) override
    {
        // A handle other than the root is already the parent's index + 1 and is stored as it is.
        // The first item gets handle 1; its child stores parent 1 and gets handle 2. No item gets
        // handle 0, which would read as null.
        items.push_back({parent == TVI_ROOT ? 0 : reinterpret_cast<std::size_t>(parent), text, entry, 0});
        return reinterpret_cast<HTREEITEM>(items.size());
    }
    void SetTreeItemColor(HTREEITEM item, unsigned long color) override
    {
        // at() throws for a handle that was never given out, null included, since 0 - 1 wraps to
        // the largest index.
        items.at(reinterpret_cast<std::size_t>(item) - 1).color = color;
    }
    void RedrawTree() override { ++redraws; }
    void AddWarningRow(std::unique_ptr<CRowWarning> row) override { warnings.push_back(std::move(row)); }
    void EnsureLastWarningVisible() override { ++scrolls; }
    void Beep() override { ++beeps; }
    void TypeFilterChanged(const STypeInfo& info) override { typeRows[info.type] = info.uuids.size(); }

    // The tree as lines: two spaces per level, the object's name, "*" for a repeated item.
    std::vector<std::wstring> TreeLines() const
    {
        std::vector<std::wstring> lines;
        for (const SItem& item : items) {
            std::size_t depth = 0;
            // Ends at the root, because a parent has its handle before a child can name it.
            for (std::size_t parent = item.parent; parent != 0; parent = items[parent - 1].parent)
                ++depth;
            lines.push_back(std::wstring(depth * 2, L' ') + (item.entry ? item.entry->m_name : L"?") +
                            (item.color ? L"*" : L""));
        }
        return lines;
    }

    // The warning rows as lines: the message, " #" and the text colour (0: none).
    std::vector<std::wstring> WarningLines() const
    {
        std::vector<std::wstring> lines;
        for (const auto& row : warnings) {
            unsigned long color = 0;
            CVListCtrlColor found;
            if (row->GetColor(found, 0, CVListCtrlColorInfo::kTextColor, false) && found.HasColor())
                color = found.GetColor();
            lines.push_back(row->GetMessage() + L" #" + std::to_wstring(color));
        }
        return lines;
    }

    std::map<int, std::wstring> texts;
    std::map<int, bool> visible;
    std::map<int, SBar> bars;
    bool okEnabled = true;
    std::wstring okText = L"OK";
    std::vector<SItem> items;
    std::vector<std::unique_ptr<CRowWarning>> warnings;
    std::map<std::uint16_t, std::size_t> typeRows;
    int redraws = 0;
    int scrolls = 0;
    int beeps = 0;
    std::function<void(int, const std::wstring&)> onText;
};

// The counts and sizes an analysis ends with.
struct STotals
{
    // Callers fill this by position, main before referenced in each pair, so the order of the
    // fields matters.
    std::uint64_t mainCount, referencedCount;
    std::uint64_t mainSize, referencedSize;
    std::uint64_t mainTransfer, referencedTransfer;
};

// Uses EXPECT, so that one run reports each total that differs.
inline void ExpectTotals(const CServerCopyAnalysis& analysis, const STotals& expected)
{
    EXPECT_EQ(analysis.GetMainCount(), expected.mainCount);
    EXPECT_EQ(analysis.GetReferencedCount(), expected.referencedCount);
    EXPECT_EQ(analysis.GetMainSize(), expected.mainSize);
    EXPECT_EQ(analysis.GetReferencedSize(), expected.referencedSize);
    EXPECT_EQ(analysis.GetMainTransferSize(), expected.mainTransfer);
    EXPECT_EQ(analysis.GetReferencedTransferSize(), expected.referencedTransfer);
}

class CHolder : public IVExecuteSessionThread
{
public:
    void WaitForThreadEnd() override {}
};

} // namespace kez::preparation::test
