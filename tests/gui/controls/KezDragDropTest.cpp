/*
 * Puts real mime data, real Qt widgets and the Qt clipboard through the drop targets and the
 * copy-or-drag functions. Rows go into a clipboard object, which is placed on the clipboard or
 * handed to a drag; a target or a second clipboard object then reads them back for comparison. No
 * mouse is needed, because a drag hook receives each drag request and plays the receiving side,
 * while an override supplies the button state. Hook, override and server connections are set
 * globally, so the fixtures that set them also clear them. Rows hang on tree items as plain
 * pointers, so a row has to live as long as its item is in use.
 */
#include "gui/controls/KezDragDrop.h"

#include "ClipboardTestSupport.h"

#include "base/abstractdata/RowAddOnTemplate.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/abstractdata/ServerConnections.h"
#include "base/servers/KezDbServerBase.h"
#include "gui/platform/ui/TreeCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace ClipboardUtility;
using kez::controls::test::MakeFileRow;
using kez::controls::test::MakeUuid;

namespace {

// Records its drops; accepts the formats it is given.
class RecordingTarget : public CKezDropTarget
{
public:
    explicit RecordingTarget(CLIPFORMAT format) : CKezDropTarget(format) {}
    // Counts the drop before trying to read it, so a drop with unreadable data shows as a higher
    // drops value with droppedRows unchanged. Returning dropDefault keeps the effect the caller
    // had already settled.
    DROPEFFECT OnDropEx(CWnd*, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT, CPoint) override
    {
        ++drops;
        CClipboardKezFiles files;
        if (ReadFromDataObject(*dataObject, files, true))
            droppedRows = files.GetRows().size();
        return dropDefault;
    }
    // Returns a heap copy of the same dynamic type. Registration by reference keeps such a copy,
    // and a test may therefore cast the registered target back to RecordingTarget to read its
    // counters. The counters are copied with the rest.
    CKezDropTarget* Clone() const override { return new RecordingTarget(*this); }

    int drops = 0;
    std::size_t droppedRows = 0;
};

// Builds the mime data a drag of that many file rows would offer, with rows numbered from 1. The
// clipboard object is a local and is gone on return, so whatever a target reads later has to come
// from the mime data itself.
std::unique_ptr<QMimeData> OfferFiles(std::size_t rows)
{
    CClipboardKezFiles object(L"s", kOperationNone, false);
    for (std::size_t i = 1; i <= rows; ++i)
        object.AddRow(MakeFileRow(static_cast<std::uint32_t>(i), 9));
    COleDataSource* source = object.CreateDataSource(true);
    source->DelayRenderFileData(GetFormatKezFiles());
    std::unique_ptr<QMimeData> mime(source->CreateMimeData());
    // Gives up this function's reference to the source once the mime data exists. Callers own only
    // the returned mime data.
    source->InternalRelease();
    return mime;
}

TEST(KezDropTarget, KeysChooseTheEffectAndTheOperation)
{
    // Effect and operation are separate expectations, since one does not follow from the other:
    // DROPEFFECT_COPY goes with kOperationDuplicate for Ctrl but with kOperationLink for Ctrl and
    // Shift.
    struct Case
    {
        const char* name;
        DWORD keys;
        DROPEFFECT effect;
        DWORD operation;
    };
    // No modifier means link. Shift alone moves and Ctrl alone copies, but adding Alt to either
    // turns the result back into a link. Ctrl with Shift shows the copy effect while the operation
    // is a link, and adding Alt to that pair changes nothing. The right button does not alter what
    // Shift chooses.
    const std::vector<Case> cases = {
        {"no key", MK_LBUTTON, DROPEFFECT_LINK, kOperationLink},
        {"Shift", MK_LBUTTON | MK_SHIFT, DROPEFFECT_MOVE, kOperationMove},
        {"Ctrl", MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY, kOperationDuplicate},
        {"Alt", MK_LBUTTON | MK_ALT, DROPEFFECT_LINK, kOperationLink},
        {"Ctrl and Shift", MK_LBUTTON | MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY, kOperationLink},
        {"Ctrl, Shift and Alt", MK_CONTROL | MK_SHIFT | MK_ALT, DROPEFFECT_COPY, kOperationLink},
        {"Alt and Shift", MK_ALT | MK_SHIFT, DROPEFFECT_LINK, kOperationLink},
        {"Alt and Ctrl", MK_ALT | MK_CONTROL, DROPEFFECT_LINK, kOperationLink},
        {"right button, Shift", MK_RBUTTON | MK_SHIFT, DROPEFFECT_MOVE, kOperationMove},
    };
    const std::unique_ptr<QMimeData> mime = OfferFiles(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each case, because the operation and the button flag stay in its drop
        // state and would carry over from the case before.
        RecordingTarget target(GetFormatKezFiles());
        COleDataObject data(mime.get());
        EXPECT_EQ(target.GetDropState().m_dwOperation, 0u);
        EXPECT_EQ(target.OnDragEnter(nullptr, &data, c.keys, CPoint()), c.effect);
        // The button is already recorded on entering, before any move over the window.
        EXPECT_EQ(target.GetDropState().m_bRightButtonDrag, (c.keys & MK_RBUTTON) != 0);
        EXPECT_EQ(target.OnDragOver(nullptr, &data, c.keys, CPoint()), c.effect);
        // Read only after OnDragOver, so this pins the operation at the point where a drop could
        // follow.
        EXPECT_EQ(target.GetDropState().m_dwOperation, c.operation);
        // Asking for the effect directly has to agree with what the two drag events returned for
        // the same keys.
        EXPECT_EQ(target.GetDropEffect(c.keys, true), c.effect);
    }
}

TEST(KezDropTarget, FoundFormatIsTheLowestAcceptedOneOffered)
{
    // The one-byte payloads are never read in this test; what matters is which formats the data
    // offers.
    QMimeData both;
    both.setData(MimeTypeOfFormat(GetFormatKezKeywords()), QByteArray("x"));
    both.setData(MimeTypeOfFormat(GetFormatKezFiles()), QByteArray("x"));
    COleDataObject data(&both);

    RecordingTarget target(GetFormatKezKeywords());
    target.AddFormat(GetFormatKezFiles());
    // 0 and 0xFFFF are not taken as formats, so the list stays at two. Both values have a meaning
    // in m_usFoundFormat: 0xFFFF before any search, 0 after a search that matched nothing.
    target.AddFormat(0);
    target.AddFormat(0xFFFF);
    EXPECT_EQ(target.GetFormats().size(), 2u);
    EXPECT_EQ(target.GetDropState().m_usFoundFormat, 0xFFFF);
    EXPECT_EQ(target.GetDropEffect(0, false), DROPEFFECT_NONE);
    target.OnDragEnter(nullptr, &data, 0, CPoint());
    // The keywords format was added first, yet the lower number wins, so the order of the
    // AddFormat calls does not decide the match.
    EXPECT_EQ(target.GetDropState().m_usFoundFormat, std::min(GetFormatKezFiles(), GetFormatKezKeywords()));

    QMimeData other;
    other.setText(QStringLiteral("text"));
    COleDataObject otherData(&other);
    // The same target enters a second drag. Its earlier match must not survive, so the search runs
    // again on entering and the found format drops to 0.
    EXPECT_EQ(target.OnDragEnter(nullptr, &otherData, 0, CPoint()), DROPEFFECT_NONE);
    EXPECT_EQ(target.GetDropState().m_usFoundFormat, 0);
    // Ctrl would choose copy, but without a matching format the keys are of no account.
    EXPECT_EQ(target.OnDragOver(nullptr, &otherData, MK_CONTROL, CPoint()), DROPEFFECT_NONE);
    EXPECT_FALSE(target.HasAcceptedFormat());
}

TEST(KezDropTarget, HasAcceptedFormatLooksAtTheClipboardOnce)
{
    CClipboardKezFiles object(L"s", kOperationDuplicate, false);
    object.AddRow(MakeFileRow(1, 9));
    // With false as second argument the object goes to the clipboard instead of into a drag. No
    // drop source is passed, since a copy given one is refused.
    ASSERT_TRUE(PutOnClipboardOrDrag(object, false, nullptr));
    RecordingTarget target(GetFormatKezFiles());
    EXPECT_TRUE(target.HasAcceptedFormat());
    QGuiApplication::clipboard()->clear();
    // The clipboard is empty by now, so this answer is the one remembered from the first call.
    // Code that needs the current state has to ask a new target, as the next lines do.
    EXPECT_TRUE(target.HasAcceptedFormat());
    RecordingTarget fresh(GetFormatKezFiles());
    EXPECT_FALSE(fresh.HasAcceptedFormat());
}

TEST(KezClipboardCopy, ACopyOffersTheNamesAsPlainTextBesideItsOwnFormat)
{
    CRowKeyword red(1);
    red.SetOrAddColumn(CRowKeyword::eColKeyword, std::wstring(L"red"));
    CRowKeyword blue(2);
    blue.SetOrAddColumn(CRowKeyword::eColKeyword, std::wstring(L"blue"));
    // The object is made by a function rather than stored, so each one is built inside the loop
    // after the clipboard has been reset, and is then used only through its base class.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CClipboardKezObjectBase>()> make;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"files",
         [] {
             // A folder row adds its name just as a file row does. Names are joined by a single
             // newline, with none after the last.
             auto o = std::make_unique<CClipboardKezFiles>(L"s", kOperationNone, false);
             o->AddRow(MakeFileRow(1, 9));
             o->AddRow(MakeFileRow(2, CRowFiles::kTypeFolder));
             return o;
         },
         "object1\nobject2"},
        {"keywords",
         [&] {
             // The lambda captures the two keyword rows by reference, which holds because they are
             // declared before the table and live to the end of the test.
             auto o = std::make_unique<CClipboardKezKeywords>(L"s", kOperationNone);
             o->AddRow(red);
             o->AddRow(blue);
             return o;
         },
         "red\nblue"},
        {"archives",
         [] {
             // An archive's text is its name, a dot and its extension, so the first row gives
             // "week 1.kza". An empty extension adds no dot, so the second gives just "plain".
             auto o = std::make_unique<CClipboardKezArchives>(kOperationNone);
             o->AddRow(CRowExternalFile(L"/data", L"week 1", L"kza"));
             o->AddRow(CRowExternalFile(L"/data", L"plain", L""));
             return o;
         },
         "week 1.kza\nplain"},
        {"add-on templates",
         [] {
             auto o = std::make_unique<CClipboardKezAddOnTemplates>(L"", kOperationNone);
             o->AddRow(CRowAddOnTemplate(MakeUuid(5), L"tpl"));
             return o;
         },
         "tpl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A known text is put there first, so a copy that failed to replace the clipboard's text
        // would show up in the comparison.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        std::unique_ptr<CClipboardKezObjectBase> object = c.make();
        ASSERT_TRUE(PutOnClipboardOrDrag(*object, false, nullptr));
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        EXPECT_TRUE(mime->hasFormat(QStringLiteral("text/plain")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(IsFormatOnClipboard(object->GetClipboardFormat()));
    }
}

// Gives each test a top-level parent and a child window to register targets on. A failed assertion
// in SetUp keeps the test body from running with windows that were never created.
class DropWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", 0, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(zone.CreateEx(0, nullptr, L"zone", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, &parent, 1));
    }
    // Declared before the zone so that it is destroyed after it; members go in reverse order and
    // the child must not outlast its parent.
    CWnd parent;
    CWnd zone;
};

TEST_F(DropWindowTest, RegisteringTwiceKeepsTheFirstTargetAndRevokingForgetsIt)
{
    // The targets outlive the registrations, which revoke them when they go.
    RecordingTarget first(GetFormatKezFiles());
    RecordingTarget second(GetFormatKezKeywords());
    CKezDropable dropable;
    // Passing the target by reference registers a copy of it, which is why the pointer found below
    // differs from the address of first.
    ASSERT_TRUE(dropable.RegisterDropTarget(&zone, first));
    CKezDropTarget* registered = dropable.GetDropTarget(&zone);
    ASSERT_NE(registered, nullptr);
    EXPECT_NE(registered, &first);
    // A second registration reports success but changes nothing: the window keeps its first target
    // and the second one's formats are not used.
    EXPECT_TRUE(dropable.RegisterDropTarget(&zone, second));
    EXPECT_EQ(dropable.GetDropTarget(&zone), registered);
    EXPECT_TRUE(zone.GetWidget()->acceptDrops());
    dropable.RevokeDropTarget(&zone);
    EXPECT_EQ(dropable.GetDropTarget(&zone), nullptr);
    EXPECT_FALSE(zone.GetWidget()->acceptDrops());
    // Passing a pointer registers that very object without copying it, so it has to stay alive
    // until it is revoked. It also shows that a revoked window can be registered again.
    EXPECT_TRUE(dropable.RegisterDropTarget(&zone, &second));
    EXPECT_EQ(dropable.GetDropTarget(&zone), &second);
}

TEST_F(DropWindowTest, QtDragEventsReachTheTargetWithTheirKeys)
{
    CKezDropable dropable;
    // A temporary is enough here, because the registration holds its own copy. The counters must
    // be read from that copy, hence the cast on the next line.
    ASSERT_TRUE(dropable.RegisterDropTarget(&zone, RecordingTarget(GetFormatKezFiles())));
    auto* target = static_cast<RecordingTarget*>(dropable.GetDropTarget(&zone));
    const std::unique_ptr<QMimeData> mime = OfferFiles(3);
    const QPointF at(10, 10);
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    QDragEnterEvent enter(at.toPoint(), all, mime.get(), Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(zone.GetWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);

    // Ctrl replaces the Shift of the enter event. The effect therefore has to be worked out again
    // on each move and not kept from the entry.
    QDragMoveEvent move(at.toPoint(), all, mime.get(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(zone.GetWidget(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    EXPECT_EQ(target->GetDropState().m_dwOperation, kOperationDuplicate);

    // A drag that does not allow the chosen effect is refused there.
    QDragMoveEvent copyOnly(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zone.GetWidget(), &copyOnly);
    // Without a modifier the target chooses link, while this source allows copy only. The event is
    // left unaccepted instead of falling back to the copy that would have been allowed.
    EXPECT_FALSE(copyOnly.isAccepted());

    QDropEvent drop(at, all, mime.get(), Qt::LeftButton, Qt::ControlModifier);
    // The event is built by hand, so the action settled by the earlier Ctrl move is set by hand
    // too.
    drop.setDropAction(Qt::CopyAction);
    QCoreApplication::sendEvent(zone.GetWidget(), &drop);
    EXPECT_EQ(target->drops, 1);
    // All three offered rows arrive, although the object that held them was destroyed inside
    // OfferFiles.
    EXPECT_EQ(target->droppedRows, 3u);
    EXPECT_TRUE(drop.isAccepted());
}

// ---- Putting on the clipboard and dragging ----

class DragTest : public ::testing::Test
{
protected:
    // Both settings outlive a test. The hooks capture the test's locals by reference, so one left
    // in place would use dead variables at the next drag.
    void TearDown() override
    {
        SetDragHook(nullptr);
        SetMouseKeyStateOverride(std::nullopt);
    }
};

TEST_F(DragTest, LeftDragLeavesTheClipboardAndRightDragLeavesTheObjectOnIt)
{
    struct Case
    {
        const char* name;
        DWORD buttons;
        bool onClipboard;
    };
    for (const Case& c : {Case{"left", MK_LBUTTON, false}, Case{"right", MK_RBUTTON, true}}) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Stands in for the pressed mouse button, which decides whether the object is also left on
        // the clipboard.
        SetMouseKeyStateOverride(c.buttons);
        std::size_t rowsSeen = 0;
        // Plays the window under the mouse: it enters, moves and drops on a target with the
        // requested data, then reports link as the outcome. The expectations inside count only if
        // the hook runs, which the check of rowsSeen afterwards confirms.
        SetDragHook([&](const DragRequest& request) {
            EXPECT_EQ(request.allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
            EXPECT_NE(request.dropSource, nullptr);
            COleDataObject data(request.data);
            RecordingTarget target(GetFormatKezFiles());
            target.OnDragEnter(nullptr, &data, c.buttons, CPoint());
            target.OnDragOver(nullptr, &data, c.buttons, CPoint());
            target.OnDropEx(nullptr, &data, DROPEFFECT_LINK, DROPEFFECT_LINK, CPoint());
            rowsSeen = target.droppedRows;
            return DROPEFFECT_LINK;
        });
        {
            // The object lives in a block of its own, so the paste below works from the clipboard
            // after the object has been destroyed.
            CClipboardKezFiles object(L"s", kOperationNone, false);
            object.AddRow(MakeFileRow(1, 9));
            object.AddRow(MakeFileRow(2, 9));
            ASSERT_TRUE(PutOnClipboardOrDrag(object, true, new COleDropSourceKez(nullptr, nullptr)));
        }
        EXPECT_EQ(rowsSeen, 2u);
        // After a right-button drag the rows can still be pasted. After a left-button drag the
        // earlier text is untouched.
        EXPECT_EQ(IsFormatOnClipboard(GetFormatKezFiles()), c.onClipboard);
        if (c.onClipboard) {
            CClipboardKezFiles pasted;
            COleDataObject data;
            ASSERT_TRUE(ReadFromClipboard(data, pasted, true));
            EXPECT_EQ(pasted.GetRows().size(), 2u);
        } else {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        }
    }
}

TEST_F(DragTest, DropSourceWithoutDragIsRefusedAndArchiveRowsDrag)
{
    CClipboardKezKeywords object(L"s", kOperationNone);
    // A drop source makes sense only for a drag, so passing one together with false is refused.
    EXPECT_FALSE(PutOnClipboardOrDrag(object, false, new COleDropSourceKez(nullptr, nullptr)));
    int drags = 0;
    SetDragHook([&](const DragRequest& request) {
        ++drags;
        COleDataObject data(request.data);
        EXPECT_TRUE(data.IsDataAvailable(GetFormatKezArchives()));
        return DROPEFFECT_COPY;
    });
    // The row is a temporary, and the drag runs within the call, so the row is still alive while
    // the hook looks at the data.
    EXPECT_TRUE(CopyOrDragRowArchive(CRowExternalFile(L"/a/b.kza"), kOperationNone, true, nullptr));
    EXPECT_EQ(drags, 1);
}

// ---- Copy and drag from a tree ----

constexpr unsigned short kConnectedServer = 3;

// One connected server, at index 3.
class OneServerConnections : public KezAD::IServerConnections
{
public:
    // Registers itself as the global connections, so code under test that looks up a server by
    // index reaches this object as long as it lives.
    OneServerConnections()
        : m_server(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite, CKezDbI::eReceiveNone,
                   L"NULL", 0, true)
    {
        KezAD::SetServerConnections(this);
    }
    ~OneServerConnections() override { KezAD::SetServerConnections(nullptr); }
    // Copying is ruled out because a copy's destructor would clear the global registration while
    // the original was still in use.
    OneServerConnections(const OneServerConnections&) = delete;
    OneServerConnections& operator=(const OneServerConnections&) = delete;

    CKezDbI* GetServer(unsigned short index) const override
    {
        // Every other index gives null, which stands for a server that is not connected. The cast
        // is needed because the function is const but has to return a non-const pointer.
        return index == kConnectedServer ? const_cast<CKezDbServerBase*>(&m_server) : nullptr;
    }
    std::wstring GetNameAndUser(unsigned short) const override { return std::wstring(); }
    const CKezDbServerBase& Server() const { return m_server; }

private:
    CKezDbServerBase m_server;
};

class TreeDragTest : public DragTest
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 300, 200};
        ASSERT_TRUE(m_owner.CreateEx(0, L"Owner", L"Owner", WS_OVERLAPPED, rect, nullptr, 0));
        ASSERT_TRUE(m_tree.Create(L"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE, rect, &m_owner, 1));
        m_folder = m_tree.InsertItem(L"folder");
        m_folderRow = std::make_unique<CRowFiles>(MakeFileRow(1, CRowFiles::kTypeFolder, kConnectedServer));
        // Item data is a bare integer, so the pointer is first converted to CRow* and stored as
        // that base type. Every row in these tests is stored this way, whatever its class, so the
        // reader can take it back as a CRow* and then find out which kind it is.
        m_tree.SetItemData(m_folder, reinterpret_cast<DWORD_PTR>(static_cast<CRow*>(m_folderRow.get())));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // Adds an item under the given parent and attaches the row without taking ownership; callers
    // pass their locals. A null row leaves the item data at 0, which is the case of an item with
    // nothing to copy.
    HTREEITEM AddChild(CRowFiles* row, HTREEITEM parent)
    {
        HTREEITEM item = m_tree.InsertItem(L"child", parent);
        m_tree.SetItemData(item, row ? reinterpret_cast<DWORD_PTR>(static_cast<CRow*>(row)) : 0);
        return item;
    }

    // The files object on the clipboard, or none.
    std::unique_ptr<CClipboardKezFiles> Pasted() const
    {
        auto pasted = std::make_unique<CClipboardKezFiles>();
        COleDataObject data;
        if (!ReadFromClipboard(data, *pasted, true))
            return nullptr;
        return pasted;
    }

    // Declared first, so the server is registered before the windows exist and stays so until they
    // are gone. The owner window precedes the tree for the same reason.
    OneServerConnections m_connections;
    CWnd m_owner;
    CTreeCtrl m_tree;
    HTREEITEM m_folder = nullptr;
    std::unique_ptr<CRowFiles> m_folderRow;
};

TEST_F(TreeDragTest, TreeItemRowsTravelWithTheirFolder)
{
    const CUUID ownFolder = MakeUuid(77);
    struct Case
    {
        const char* name;
        unsigned short server;
        bool ownFolderColumn;
        bool underFolder;
        // The folder the copied row and the tree's row carry afterwards; null for none.
        const CUUID* folder;
    };
    // A row below the folder item takes the folder's UUID only if it has no folder column yet. A
    // column set beforehand, here 77, stays although the parent item is another folder. A row at
    // the root gets no column at all.
    const std::vector<Case> cases = {
        {"the parent's row is the folder", kConnectedServer, false, true, &m_folderRow->GetUUID()},
        {"a folder of its own stays", kConnectedServer, true, true, &ownFolder},
        {"a top-level row has none", kConnectedServer, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case, because the copy may write a folder column into it and that
        // would decide the next case.
        CRowFiles row = MakeFileRow(2, 9, c.server);
        if (c.ownFolderColumn)
            row.AddFolderUUID(ownFolder.GetGUID());
        HTREEITEM item = AddChild(&row, c.underFolder ? m_folder : TVI_ROOT);
        ASSERT_TRUE(CopyOrDragTreeItemRowFiles(m_tree, item, kOperationDuplicate, false));
        const std::unique_ptr<CClipboardKezFiles> pasted = Pasted();
        ASSERT_NE(pasted, nullptr);
        // The source text is not passed in; it is derived from the server that the row's index
        // leads to.
        EXPECT_EQ(pasted->GetSourceText(), CKezDbServerBase::GetDisplayName(&m_connections.Server()));
        EXPECT_EQ(pasted->GetOperationCode(), kOperationDuplicate);
        ASSERT_EQ(pasted->GetRows().size(), 1u);
        const auto* copied = dynamic_cast<const CRowFiles*>(pasted->GetRows()[0]);
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->GetUUID(), row.GetUUID());
        if (c.folder) {
            ASSERT_TRUE(copied->HasColumn(CRowFiles::eColFolderUUID));
            EXPECT_EQ(copied->GetFolderUUID(), *c.folder);
            // The tree's own row is changed as well as the copied one, so the caller's row is not
            // left as it was.
            ASSERT_TRUE(row.HasColumn(CRowFiles::eColFolderUUID));
            EXPECT_EQ(row.GetFolderUUID(), *c.folder);
        } else {
            EXPECT_FALSE(copied->HasColumn(CRowFiles::eColFolderUUID));
        }
        // Removes the item while its row still exists. The row is local to this pass, and the tree
        // would otherwise keep a pointer to it.
        m_tree.DeleteItem(item);
    }
}

TEST_F(TreeDragTest, NothingTravelsWithoutAFileRowOrAConnectedServer)
{
    CRowFiles disconnected = MakeFileRow(2, 9, 0);
    // The connections know index 3 only, so looking up 4 gives null just as 0 does.
    CRowFiles unknownServer = MakeFileRow(2, 9, 4);
    CRowKeyword keyword(5);
    struct Case
    {
        const char* name;
        HTREEITEM item;
    };
    const std::vector<Case> cases = {
        {"no item", nullptr},
        {"an item without data", AddChild(nullptr, m_folder)},
        {"server index 0", AddChild(&disconnected, m_folder)},
        {"a server that is not connected", AddChild(&unknownServer, m_folder)},
    };
    // Built by hand because AddChild takes file rows only. The item has data, but of the wrong row
    // class.
    HTREEITEM keywordItem = m_tree.InsertItem(L"keyword", m_folder);
    m_tree.SetItemData(keywordItem, reinterpret_cast<DWORD_PTR>(static_cast<CRow*>(&keyword)));
    int drags = 0;
    SetDragHook([&](const DragRequest&) {
        ++drags;
        return DROPEFFECT_COPY;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways are tried, since a refusal must come before the clipboard is written as well
        // as before a drag starts.
        for (const bool drag : {false, true})
            EXPECT_FALSE(CopyOrDragTreeItemRowFiles(m_tree, c.item, kOperationMove, drag));
    }
    EXPECT_FALSE(CopyOrDragTreeItemRowFiles(m_tree, keywordItem, kOperationMove, false));
    EXPECT_EQ(drags, 0);
    // The text is still there, so the refused calls did not even clear the clipboard on their way.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // A null item makes the template call fail on a plain copy too, although a row is given, and
    // again the clipboard is left alone.
    EXPECT_FALSE(CopyOrDragRowAddOnTemplate(m_tree, nullptr, L"s", keyword, kOperationNone, false));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(TreeDragTest, DraggedRowsAndTemplatesCarryTheTreesImage)
{
    struct Case
    {
        const char* name;
        // Wraps three functions with different parameters in one signature, so the loop can start
        // each drag from the same tree item.
        std::function<bool(CTreeCtrl&, HTREEITEM)> start;
        CLIPFORMAT format;
    };
    CRowFiles row = MakeFileRow(2, 9, kConnectedServer);
    CRowKeyword templateRow(6);
    const std::vector<Case> cases = {
        {"file row of an item",
         [](CTreeCtrl& tree, HTREEITEM item) { return CopyOrDragTreeItemRowFiles(tree, item, kOperationNone, true); },
         GetFormatKezFiles()},
        {"one file row",
         [&](CTreeCtrl& tree, HTREEITEM item) {
             return CopyOrDragRowFiles(true, tree, item, row, L"archive", kOperationNone, true);
         },
         GetFormatKezFiles()},
        {"an add-on template",
         [&](CTreeCtrl& tree, HTREEITEM item) {
             return CopyOrDragRowAddOnTemplate(tree, item, L"add-ons", templateRow, kOperationNone, true);
         },
         GetFormatKezAddOnTemplates()},
    };
    HTREEITEM item = AddChild(&row, m_folder);
    SetMouseKeyStateOverride(MK_LBUTTON);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool offered = false;
        bool imaged = false;
        // Set anew in each pass, because it captures that pass's flags and case by reference.
        SetDragHook([&](const DragRequest& request) {
            COleDataObject data(request.data);
            offered = data.IsDataAvailable(c.format);
            // The request carries the drop source as a base pointer. If it is null or of another
            // class the cast gives null and the image counts as missing, so the test fails instead
            // of crashing.
            const auto* source = dynamic_cast<const COleDropSourceKez*>(request.dropSource);
            imaged = source && source->HasImage();
            return DROPEFFECT_COPY;
        });
        EXPECT_TRUE(c.start(m_tree, item));
        EXPECT_TRUE(offered);
        EXPECT_TRUE(imaged);
        // A left-button drag leaves the clipboard as it was.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }
}

} // namespace
