/*
 * Drives the list control in report view with simulated mouse, keyboard, wheel-free help events
 * and label editing, and checks what its owner and the list itself are told. Notifications from
 * the list reach the parent's handler, which a test either writes itself or installs with Record
 * to keep typed copies. Notifications from the header and the tool tip reach the list's own
 * OnNotify, where the derived list notes them. Some notifications arrive after the input call has
 * returned, so tests run the event loop until they appear, or wait briefly to show that none
 * follows.
 */
#include "ListCtrlTestSupport.h"

#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/ImageList.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <optional>

namespace {

using kez::ui::test::ListCtrlFixture;
using kez::ui::test::RunLoopUntil;
// Returned by a handler for a notification it does not answer itself.
constexpr LRESULT kPass = kez::ui::test::CListTestParent::kPass;

// A list that records what reaches its own OnNotify (its header's notifications and the
// tool tip's text request) and offers a tool over each cell.
class CNotifiedList : public CListCtrl
{
public:
    // Copies of the common header alone. The full record belongs to the sender and is not kept, so
    // widths and divider indices are taken out into the vectors below while the notification is
    // being handled.
    std::vector<NMHDR> notified;
    std::vector<int> endTrackWidths;
    std::vector<int> dividerItems;
    // Off by default, in which case the hit test below offers no tool and the list falls back on
    // its own tips for cut cells.
    bool toolTips = false;

    // Returns the tool's id, or -1 for no tool, and fills in the rectangle it covers. The text is
    // left as a callback, so the tip asks for it with TTN_NEEDTEXTW, which OnNotify answers from
    // the same id.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override
    {
        if (!toolTips)
            return -1;
        LVHITTESTINFO info;
        info.pt = point;
        if (SubItemHitTest(&info) < 0) {
            // Over the header: the item under the point, as row -1.
            if (point.y < 0 || !const_cast<CNotifiedList*>(this)->GetHeaderCtrl())
                return -1;
            // Cell ids reach at most 39 * 10 + 2 = 392 with this fixture's 40 rows and three
            // columns, so 1000 cannot clash with one.
            pTI->uId = 1000;
            pTI->lpszText = LPSTR_TEXTCALLBACK;
            pTI->rect = RECT{0, 0, 50, 10};
            return 1000;
        }
        CRect cell;
        GetSubItemRect(info.iItem, info.iSubItem, LVIR_BOUNDS, cell);
        pTI->rect = cell;
        // Row and column are packed into one number: row 6, column 2 gives 62. This stays unique
        // as long as there are at most ten columns.
        pTI->uId = static_cast<UINT_PTR>(info.iItem * 10 + info.iSubItem);
        pTI->lpszText = LPSTR_TEXTCALLBACK;
        return static_cast<INT_PTR>(pTI->uId);
    }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Recording comes before any handling, so notifications answered here are noted as well as
        // those passed on.
        notified.push_back(*hdr);
        if (hdr->code == HDN_ENDTRACKW) {
            auto* nm = reinterpret_cast<NMHEADER*>(hdr);
            // The item pointer may be null, and its width is meaningful when HDI_WIDTH is set. A
            // notification without a width is recorded as -1, so it still counts as an end of
            // tracking.
            endTrackWidths.push_back(nm->pitem && (nm->pitem->mask & HDI_WIDTH) ? nm->pitem->cxy : -1);
        }
        if (hdr->code == HDN_DIVIDERDBLCLICKW)
            dividerItems.push_back(reinterpret_cast<NMHEADER*>(hdr)->iItem);
        if (hdr->code == TTN_NEEDTEXTW) {
            auto* tip = reinterpret_cast<NMTTDISPINFOW*>(hdr);
            // The id comes back in idFrom, so cell 62 yields "tip 62". Returning TRUE marks the
            // request as answered and keeps it from the base class.
            std::swprintf(tip->szText, 80, L"tip %d", static_cast<int>(hdr->idFrom));
            *pResult = 0;
            return TRUE;
        }
        // Everything else goes on to the base class, which the list needs to carry out its normal
        // work, such as telling the parent of a column click.
        return CListCtrl::OnNotify(wParam, lParam, pResult);
    }
};

// Creates its own parent and list so that the list under test is a CNotifiedList. The three
// columns are 100 pixels wide each, and the 40 items have no stored text; the parent supplies it
// on request.
class ListCtrlInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 420, 300};
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, rect, nullptr, 0));
        ASSERT_TRUE(list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_EDITLABELS, rect,
                                &parent, 42));
        // Simulated input and item rectangles depend on a window that is really shown, so the
        // tests do not start before it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
        for (int i = 0; i < 3; ++i)
            list.InsertColumn(i, (L"Column " + std::to_wstring(i)).c_str(), LVCFMT_LEFT, 100, i);
        list.SetItemCountEx(40);
    }

    QTableView* View() const { return qobject_cast<QTableView*>(list.GetWidget()); }
    QWidget* Viewport() const { return View()->viewport(); }
    // The point is in viewport coordinates, ready for mouse events. Comparing it with a
    // notification's ptAction needs ClientFromViewport first.
    QPoint CellCenter(int row, int column) const
    {
        return View()->visualRect(View()->model()->index(row, column)).center();
    }

    // The notifications of one code the parent got, as their records.
    template <class T> std::vector<T> Received(UINT code) const
    {
        std::vector<T> out;
        for (const auto& [c, bytes] : records)
            if (c == code)
                out.push_back(*reinterpret_cast<const T*>(bytes.data()));
        return out;
    }

    // Installs a handler that copies each notification and passes it on unanswered. It replaces
    // any handler set before and does not clear earlier records, so tests do that themselves
    // between steps.
    void Record()
    {
        parent.handler = [this](NMHDR* hdr) -> LRESULT {
            // Codes not listed below are kept as a bare NMHDR. A test that reads more fields of
            // another code has to add its record size here.
            std::size_t size = sizeof(NMHDR);
            switch (hdr->code) {
            case NM_CLICK:
            case NM_RCLICK:
            case NM_DBLCLK:
            case NM_RDBLCLK:
                size = sizeof(NMITEMACTIVATE);
                break;
            case LVN_BEGINDRAG:
            case LVN_BEGINRDRAG:
                size = sizeof(NMLISTVIEW);
                break;
            case LVN_KEYDOWN:
                size = sizeof(NMLVKEYDOWN);
                break;
            default:
                break;
            }
            const auto* bytes = reinterpret_cast<const char*>(hdr);
            // The bytes are copied because the record behind hdr need not outlive the call.
            records.emplace_back(hdr->code, std::vector<char>(bytes, bytes + size));
            return kPass;
        };
    }

    // Sends a single event, which lets a test stop halfway through a drag. As in Qt, buttons is
    // the state after the event: a press includes its button, a release no longer does, and a move
    // has no button of its own.
    void SendMouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, Viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &event);
    }

    kez::ui::test::CListTestParent parent;
    // Declared after the parent, so it is destroyed before the window it was created in.
    CNotifiedList list;
    std::vector<std::pair<UINT, std::vector<char>>> records;
};

TEST_F(ListCtrlInputTest, ClickOnTheCheckBoxNamesTheStateIcon)
{
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    Record();
    CRect label;
    ASSERT_TRUE(list.GetItemRect(4, label, LVIR_LABEL));
    // The check box stands directly left of the label. Going 2 pixels over the gap and 8 more into
    // the box gives, for a label starting at 22, x = 12.
    const QPoint check = list.ViewportFromClient(QPoint(label.left - 2 - 8, label.CenterPoint().y));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, check);
    ASSERT_TRUE(RunLoopUntil([&] { return !Received<NMITEMACTIVATE>(NM_CLICK).empty(); }));
    const NMITEMACTIVATE click = Received<NMITEMACTIVATE>(NM_CLICK).back();
    EXPECT_EQ(click.iItem, 4);
    EXPECT_EQ(click.iSubItem, 0);
    UINT flags = 0;
    // The owner learns what was clicked by feeding ptAction back into HitTest, so the point must
    // be in client coordinates and accurate enough to tell the box from the label.
    EXPECT_EQ(list.HitTest(CPoint(click.ptAction.x, click.ptAction.y), &flags), 4);
    EXPECT_EQ(flags, LVHT_ONITEMSTATEICON);

    // Away from the box the same row is hit on its label.
    records.clear();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellCenter(4, 0));
    ASSERT_TRUE(RunLoopUntil([&] { return !Received<NMITEMACTIVATE>(NM_CLICK).empty(); }));
    const NMITEMACTIVATE onLabel = Received<NMITEMACTIVATE>(NM_CLICK).back();
    EXPECT_EQ(list.HitTest(CPoint(onLabel.ptAction.x, onLabel.ptAction.y), &flags), 4);
    EXPECT_EQ(flags, LVHT_ONITEMLABEL);
}

TEST_F(ListCtrlInputTest, RightButtonClicksAndDoubleClicks)
{
    Record();
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, CellCenter(2, 1));
    QTest::mouseDClick(Viewport(), Qt::RightButton, {}, CellCenter(3, 2));
    // The double click comes last, so once its notification is here the earlier single click has
    // been told too.
    ASSERT_TRUE(RunLoopUntil([&] { return !Received<NMITEMACTIVATE>(NM_RDBLCLK).empty(); }));
    ASSERT_FALSE(Received<NMITEMACTIVATE>(NM_RCLICK).empty());
    // The first record is used because the double click's own presses may add further NM_RCLICK
    // records.
    const NMITEMACTIVATE click = Received<NMITEMACTIVATE>(NM_RCLICK).front();
    EXPECT_EQ(click.iItem, 2);
    EXPECT_EQ(click.iSubItem, 1);
    // ptAction is measured from the list's client area, not from the viewport that received the
    // mouse event.
    const QPoint client = list.ClientFromViewport(CellCenter(2, 1));
    EXPECT_EQ(click.ptAction.x, client.x());
    EXPECT_EQ(click.ptAction.y, client.y());
    const NMITEMACTIVATE dbl = Received<NMITEMACTIVATE>(NM_RDBLCLK).back();
    EXPECT_EQ(dbl.iItem, 3);
    EXPECT_EQ(dbl.iSubItem, 2);
}

TEST_F(ListCtrlInputTest, LabelEdit)
{
    struct Case
    {
        const char* name;
        bool veto;
        // Typed text and the key that ends the edit; no key: CancelEditLabel.
        const char* typed;
        std::optional<Qt::Key> endKey;
        bool expectText;
    };
    // Each case opens an edit on item 5 and ends it in a different way. An empty end key stands
    // for ending by CancelEditLabel, and with a veto no editor opens, so there is nothing to end.
    const std::vector<Case> cases = {
        {"Enter commits", false, "new name", Qt::Key_Return, true},
        {"Escape cancels", false, "dropped", Qt::Key_Escape, false},
        {"CancelEditLabel cancels", false, "dropped", std::nullopt, false},
        {"the owner refuses", true, "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int begins = 0;
        std::vector<std::optional<std::wstring>> ends;
        std::wstring beginText;
        parent.handler = [&](NMHDR* hdr) -> LRESULT {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
            if (hdr->code == LVN_BEGINLABELEDITW) {
                ++begins;
                EXPECT_EQ(info->item.iItem, 5);
                beginText = info->item.pszText ? info->item.pszText : L"";
                // The owner can reach (and subclass) the editor while it decides.
                EXPECT_NE(list.GetEditControl(), nullptr);
                // TRUE from the begin notification refuses the edit; EditLabel then returns null.
                return c.veto ? TRUE : FALSE;
            }
            if (hdr->code == LVN_ENDLABELEDITW) {
                EXPECT_EQ(info->item.iItem, 5);
                // The editor is gone when the owner hears of the end.
                EXPECT_EQ(list.GetEditControl(), nullptr);
                // A null text pointer means the edit was cancelled. It is stored as an empty
                // optional, which keeps it apart from a label edited to an empty string.
                ends.push_back(info->item.pszText ? std::optional<std::wstring>(info->item.pszText) : std::nullopt);
                return TRUE;
            }
            return kPass;
        };
        CEdit* edit = list.EditLabel(5);
        // The begin notification is sent within EditLabel, so the count can be checked without
        // running the event loop. The text is the parent's answer for row 5, column 0.
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(beginText, L"r5c0");
        if (c.veto) {
            EXPECT_EQ(edit, nullptr);
            EXPECT_EQ(list.GetEditControl(), nullptr);
            EXPECT_TRUE(ends.empty());
            continue;
        }
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(list.GetEditControl(), edit);
        auto* line = qobject_cast<QLineEdit*>(edit->GetWidget());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QStringLiteral("r5c0"));
        // Over the first column's label.
        CRect label;
        list.GetItemRect(5, label, LVIR_LABEL);
        EXPECT_TRUE(View()->viewport()->geometry().contains(line->geometry().center()));
        // With the old text selected, typing replaces it, so a commit reports "new name" and not
        // "r5c0new name".
        line->selectAll();
        QTest::keyClicks(line, c.typed);
        if (c.endKey)
            QTest::keyClick(line, *c.endKey);
        else
            EXPECT_TRUE(list.CancelEditLabel());
        ASSERT_TRUE(RunLoopUntil([&] { return !ends.empty(); }));
        ASSERT_EQ(ends.size(), 1u);
        if (c.expectText)
            EXPECT_EQ(ends[0], std::optional<std::wstring>(L"new name"));
        else
            EXPECT_EQ(ends[0], std::nullopt);
        EXPECT_EQ(list.GetEditControl(), nullptr);
        // Nothing more arrives later (the editor's loss of focus included).
        QTest::qWait(20);
        EXPECT_EQ(ends.size(), 1u);
    }
    // Valid items run from 0 to 39, so 40 is one past the end. No edit is started, which leaves
    // nothing for the cancel that follows.
    EXPECT_EQ(list.EditLabel(40), nullptr);
    EXPECT_FALSE(list.CancelEditLabel());
}

TEST_F(ListCtrlInputTest, TypedCharactersFindTheOwnersItem)
{
    std::vector<std::pair<std::wstring, int>> finds;
    // Captured by reference, so a later assignment changes what the same handler returns.
    LRESULT answer = 17;
    parent.handler = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != LVN_ODFINDITEMW)
            return kPass;
        auto* find = reinterpret_cast<NMLVFINDITEM*>(hdr);
        EXPECT_TRUE(find->lvfi.flags & LVFI_STRING);
        EXPECT_TRUE(find->lvfi.flags & LVFI_PARTIAL);
        finds.emplace_back(find->lvfi.psz, find->iStart);
        return answer;
    };
    list.SetItemState(3, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    View()->setFocus();
    QTest::keyClicks(View(), "ab");
    ASSERT_EQ(finds.size(), 2u);
    // A first character starts the search after the focused item 3, at 4. The next one extends the
    // text to "ab" and starts at the current item 17 itself, because that item may still match the
    // longer text.
    EXPECT_EQ(finds[0], (std::pair<std::wstring, int>{L"a", 4}));
    EXPECT_EQ(finds[1], (std::pair<std::wstring, int>{L"ab", 17}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 17);
    // The selection moved to the found item: item 3 is no longer selected, and nothing follows 17.
    EXPECT_EQ(list.GetNextItem(17, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 17);

    // No match leaves the selection.
    answer = -1;
    QTest::keyClicks(View(), "x");
    // The characters collect even though the last search succeeded, so the owner is asked for
    // "abx". Its answer of -1 leaves focus where it was.
    EXPECT_EQ(finds.back().first, L"abx");
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 17);
}

TEST_F(ListCtrlInputTest, KeysReachTheOwnerAsVirtualKeys)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        WORD vkey;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Delete, Qt::NoModifier, 0x2E}, {Qt::Key_F2, Qt::NoModifier, 0x71},
        {Qt::Key_A, Qt::ControlModifier, 'A'},  {Qt::Key_Space, Qt::NoModifier, 0x20},
        {Qt::Key_Down, Qt::NoModifier, 0x28},
    };
    Record();
    View()->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vkey);
        records.clear();
        QTest::keyClick(View(), c.key, c.modifiers);
        // A modifier is a key of its own, told first.
        const auto keys = Received<NMLVKEYDOWN>(LVN_KEYDOWN);
        // Ctrl+A is told as two key presses, Ctrl and then A, so two records are expected and the
        // last one is compared.
        ASSERT_EQ(keys.size(), c.modifiers == Qt::NoModifier ? 1u : 2u);
        EXPECT_EQ(keys.back().wVKey, c.vkey);
        EXPECT_EQ(keys.back().hdr.hwndFrom, list.GetSafeHwnd());
    }
}

TEST_F(ListCtrlInputTest, MovingAPressedButtonBeginsADrag)
{
    struct Case
    {
        Qt::MouseButton button;
        UINT code;
    };
    const std::vector<Case> cases = {{Qt::LeftButton, LVN_BEGINDRAG}, {Qt::RightButton, LVN_BEGINRDRAG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code == LVN_BEGINDRAG ? "left" : "right");
        Record();
        records.clear();
        const QPoint start = CellCenter(2, 1);
        // The drag starts once the pointer has moved far enough from the press. With a distance of
        // 10, the move by 5 must stay silent, the move by 11 begins the drag, and the later move
        // must not begin another.
        const int distance = QApplication::startDragDistance();
        SendMouse(QEvent::MouseButtonPress, start, c.button, c.button);
        SendMouse(QEvent::MouseMove, start + QPoint(distance / 2, 0), Qt::NoButton, c.button);
        EXPECT_TRUE(Received<NMLISTVIEW>(c.code).empty());
        SendMouse(QEvent::MouseMove, start + QPoint(distance + 1, 0), Qt::NoButton, c.button);
        SendMouse(QEvent::MouseMove, start + QPoint(distance + 30, 40), Qt::NoButton, c.button);
        const auto drags = Received<NMLISTVIEW>(c.code);
        ASSERT_EQ(drags.size(), 1u);
        EXPECT_EQ(drags[0].iItem, 2);
        EXPECT_EQ(drags[0].iSubItem, 1);
        // The notification gives the point of the press, not the point where the pointer had moved
        // far enough.
        const QPoint client = list.ClientFromViewport(start);
        EXPECT_EQ(drags[0].ptAction.x, client.x());
        EXPECT_EQ(drags[0].ptAction.y, client.y());
        SendMouse(QEvent::MouseButtonRelease, start + QPoint(distance + 30, 40), c.button, Qt::NoButton);
        // A click may be told with a delay, so the test waits before concluding that none came.
        QTest::qWait(20);
        // A drag ends without a click, and a left drag does not stretch the selection.
        EXPECT_TRUE(Received<NMITEMACTIVATE>(c.button == Qt::LeftButton ? NM_CLICK : NM_RCLICK).empty());
        EXPECT_LE(list.GetSelectedCount(), 1u);
    }

    // A press below the last item drags nothing.
    list.SetItemCountEx(2);
    records.clear();
    const QPoint below(20, Viewport()->height() - 5);
    SendMouse(QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, below + QPoint(50, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, below + QPoint(50, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(Received<NMLISTVIEW>(LVN_BEGINDRAG).empty());
}

TEST_F(ListCtrlInputTest, HeaderTellsTheListOfClicksAndTracking)
{
    Record();
    QHeaderView* header = View()->horizontalHeader();
    QWidget* headerViewport = header->viewport();
    const int y = header->height() / 2;

    // With columns of 100 pixels, x = 150 is the middle of column 1 and well away from a divider.
    QTest::mouseClick(headerViewport, Qt::RightButton, {}, QPoint(150, y));
    ASSERT_TRUE(RunLoopUntil([&] {
        return std::any_of(list.notified.begin(), list.notified.end(),
                           [](const NMHDR& h) { return h.code == NM_RCLICK; });
    }));
    const auto rclick =
        std::find_if(list.notified.begin(), list.notified.end(), [](const NMHDR& h) { return h.code == NM_RCLICK; });
    EXPECT_EQ(rclick->idFrom, 0u);
    EXPECT_EQ(rclick->hwndFrom, list.GetHeaderCtrl()->GetSafeHwnd());
    // The header's right click is the list's to handle, not its parent's.
    EXPECT_EQ(parent.Count(NM_RCLICK), 0);

    list.notified.clear();
    QTest::mouseClick(headerViewport, Qt::LeftButton, {}, QPoint(150, y));
    ASSERT_TRUE(RunLoopUntil([&] { return parent.Count(LVN_COLUMNCLICK) == 1; }));
    ASSERT_FALSE(list.notified.empty());
    // The list hears of the header's click first, and the parent receives it as LVN_COLUMNCLICK.
    EXPECT_EQ(list.notified.front().code, HDN_ITEMCLICKW);

    // A divider drag ends with HDN_ENDTRACK and the new width.
    const QPoint divider(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, y);
    auto send = [&](QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, headerViewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(headerViewport, &event);
    };
    send(QEvent::MouseButtonPress, divider, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, divider + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, divider + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, divider + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(list.endTrackWidths.size(), 1u);
    // The reported width must be the one the column ends up with, so an owner that stores it keeps
    // what the user sees.
    EXPECT_EQ(list.endTrackWidths[0], list.GetColumnWidth(0));
    EXPECT_GT(list.GetColumnWidth(0), 100);

    list.notified.clear();
    // Read after the drag, because widening column 0 has moved the second divider to the right.
    const QPoint secondDivider(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, y);
    QTest::mouseDClick(headerViewport, Qt::LeftButton, {}, secondDivider);
    const auto dbl = std::find_if(list.notified.begin(), list.notified.end(),
                                  [](const NMHDR& h) { return h.code == HDN_DIVIDERDBLCLICKW; });
    ASSERT_NE(dbl, list.notified.end());
    EXPECT_EQ(list.dividerItems, std::vector<int>{1});
}

TEST_F(ListCtrlInputTest, ToolTipsAskTheListAndItsCallbackText)
{
    list.toolTips = true;
    const QPoint cell = CellCenter(6, 2);
    // A help event made by hand asks for the tip at once, without hovering over the cell for the
    // usual delay.
    QHelpEvent help(QEvent::ToolTip, cell, Viewport()->mapToGlobal(cell));
    QApplication::sendEvent(Viewport(), &help);
    EXPECT_EQ(list.LastToolTipText(), QStringLiteral("tip 62"));
    EXPECT_TRUE(std::any_of(list.notified.begin(), list.notified.end(),
                            [](const NMHDR& h) { return h.code == TTN_NEEDTEXTW && h.idFrom == 62; }));

    QWidget* header = View()->horizontalHeader()->viewport();
    const QPoint onHeader(20, 5);
    QHelpEvent headerHelp(QEvent::ToolTip, onHeader, header->mapToGlobal(onHeader));
    QApplication::sendEvent(header, &headerHelp);
    EXPECT_EQ(list.LastToolTipText(), QStringLiteral("tip 1000"));

    // Without tool tips nothing is asked.
    list.EnableToolTips(FALSE);
    list.notified.clear();
    QApplication::sendEvent(Viewport(), &help);
    EXPECT_TRUE(list.notified.empty());
}

} // namespace

namespace {

// A cell whose text is wider than the room its column draws it in shows it whole as its tip;
// a cell that shows its whole text has none.
TEST_F(ListCtrlInputTest, CutCellsShowTheirWholeTextAsToolTip)
{
    // The derived list's toolTips flag stays false here, so the tips come from the list's own
    // handling of cut cells.
    const std::wstring longText = L"File not overwritten! (Reason: the file is checked out by another user)";
    parent.handler = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != LVN_GETDISPINFOW)
            return kPass;
        LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(hdr)->item;
        if (item.mask & LVIF_TEXT) {
            const std::wstring text = item.iSubItem == 1 ? longText : L"r" + std::to_wstring(item.iItem);
            std::wcsncpy(item.pszText, text.c_str(), static_cast<std::size_t>(item.cchTextMax));
        }
        return 0;
    };
    // Measured with the view's font, so the two widths built from it lie just below and just above
    // what the cell needs, whatever the font.
    const int longWidth = View()->fontMetrics().horizontalAdvance(QString::fromStdWString(longText));
    const struct
    {
        int column;
        int width;
        bool cut;
    } cases[] = {
        {0, 100, false},            // short text, wide column
        {0, 8, true},               // short text, column narrower than it
        {1, 100, true},             // long text, ordinary column
        {1, longWidth + 40, false}, // long text, column wider than it
        {1, longWidth, true},       // the text's own width leaves no room for the cell's margins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " width " << c.width);
        list.SetColumnWidth(c.column, c.width);
        const int row = 3;
        const std::wstring expected = c.column == 1 ? longText : L"r3";
        const QPoint cell = View()->visualRect(View()->model()->index(row, c.column)).center();
        QHelpEvent help(QEvent::ToolTip, cell, Viewport()->mapToGlobal(cell));
        QApplication::sendEvent(Viewport(), &help);
        // A cell that shows its text in full must leave the tip empty, including right after a
        // case that set one.
        EXPECT_EQ(list.LastToolTipText(), c.cut ? QString::fromStdWString(expected) : QString());
        // The width is put back to 100 so that the next case differs from the fixture in one
        // column at most.
        list.SetColumnWidth(c.column, 100);
    }
}

} // namespace
