/*
 * Pairs a list control with a parent window that plays the application's part. The list is created
 * with LVS_OWNERDATA, so it keeps no item texts and asks its parent for them through WM_NOTIFY.
 * WindowProc routes those messages to OnNotify, which logs the code, lets a test's handler step
 * in, and otherwise fills in the answer. The fixture creates the parent before the list and waits
 * until the window is exposed, so that the viewport can be grabbed.
 */
#pragma once

#include "support/UiTestSupport.h"

#include "gui/platform/ui/ListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace kez::ui::test {

// A parent that answers display requests (text "r<row>c<column>", image row % 3, state
// image 2 for the rows in `checked`, else 1) and hands every notification to `handler`
// first when one is set; a handler answering anything but kPass has handled it.
class CListTestParent : public CWnd
{
public:
    std::vector<UINT> codes;
    std::set<int> checked;
    std::vector<NMLVDISPINFO> requests;
    std::function<LRESULT(NMHDR*)> handler;
    // The lowest LRESULT is the marker because 0 and small values are real answers a handler may
    // want to give.
    static constexpr LRESULT kPass = std::numeric_limits<LRESULT>::min();

    LRESULT OnNotify(WPARAM wParam, LPARAM lParam)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Logged before the handler runs, so Count also sees notifications that a handler answers
        // itself.
        codes.push_back(hdr->code);
        if (handler) {
            const LRESULT result = handler(hdr);
            if (result != kPass)
                return result;
        }
        if (hdr->code == LVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
            LVITEM& item = info->item;
            if (item.mask & LVIF_TEXT)
                std::swprintf(item.pszText, static_cast<std::size_t>(item.cchTextMax), L"r%dc%d", item.iItem,
                              item.iSubItem);
            if (item.mask & LVIF_IMAGE)
                item.iImage = item.iItem % 3;
            // The state image index sits in the upper bits of the state: the macro turns index 2
            // into 0x2000 and index 1 into 0x1000.
            if (item.mask & LVIF_STATE)
                item.state = INDEXTOSTATEIMAGEMASK(checked.count(item.iItem) ? 2u : 1u);
            // Only requests answered here are kept, not those a handler took. The copy is shallow:
            // its pszText still points at the asking side's buffer.
            requests.push_back(*info);
        }
        return 0;
    }

    int Count(UINT code) const
    {
        int count = 0;
        for (const UINT c : codes)
            count += c == code ? 1 : 0;
        return count;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY)
            return OnNotify(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ListCtrlFixture : public ::testing::Test
{
protected:
    static constexpr UINT kListId = 42;

    void SetUp() override
    {
        const RECT rect{0, 0, 420, 300};
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, rect, nullptr, 0));
        ASSERT_TRUE(list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_EDITLABELS, rect,
                                &parent, kListId));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    }

    void AddColumns(int count, int width = 100)
    {
        for (int i = 0; i < count; ++i) {
            const std::wstring name = L"Column " + std::to_wstring(i);
            // The column number is also passed as the subitem, so column 2 asks for texts ending
            // in c2. A failed assertion leaves this helper only, not the calling test.
            ASSERT_EQ(list.InsertColumn(i, name.c_str(), LVCFMT_LEFT, width, i), i);
        }
    }

    QTableView* View() const { return qobject_cast<QTableView*>(list.GetWidget()); }
    QWidget* Viewport() const { return View()->viewport(); }
    // The viewport as painted now.
    QImage Grab() const { return Viewport()->grab().toImage(); }
    QPoint ToViewport(const CPoint& client) const { return list.ViewportFromClient(QPoint(client.x, client.y)); }

    CListTestParent parent;
    CListCtrl list;
};

} // namespace kez::ui::test
