// The drop target of the side combos: archives only, the first of several, and never an
// effect that would make the source move or delete its archives.

#include "OptionsPaneFixture.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/platform/ui/Ole.h"
#include "gui/serverdiff/options/DropTargetServerArchive.h"

#include <QMimeData>

namespace kez::serverdiff::test {
namespace {

// Packs archives or files into the clipboard formats of the application and plays them as drags
// onto the drop target of the left server combo. Bytes turns a clipboard object into the payload,
// OfferArchives and OfferFiles wrap it as mime data, and DragOver and Drop send the target the
// calls of a drag, beginning with OnDragEnter. The tests check the effect returned to the source
// as well as the entries the combos hold afterwards.
QByteArray Bytes(ClipboardUtility::CClipboardKezObjectBase& object)
{
    object.PrepareHeader();
    const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
    // QByteArray copies the data, so the result does not depend on the local vector.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The rows keep the order of the vector, which decides what counts as the first archive of a drop.
std::unique_ptr<QMimeData> OfferArchives(const std::vector<SFilePathParts>& archives)
{
    ClipboardUtility::CClipboardKezArchives object;
    for (const SFilePathParts& archive : archives)
        object.AddRow(CRowExternalFile(archive.GetFullPath()));
    auto data = std::make_unique<QMimeData>();
    // The mime type is derived from the registered clipboard format, the same way for archives and
    // files, so the two offers differ in format and content alone.
    data->setData(MimeTypeOfFormat(ClipboardUtility::GetFormatKezArchives()), Bytes(object));
    return data;
}

std::unique_ptr<QMimeData> OfferFiles()
{
    // One file row under the files format; no archive format is offered beside it.
    ClipboardUtility::CClipboardKezFiles files(L"Studio@LOCALHOST", ClipboardUtility::kOperationNone, false);
    files.AddRow(CRowFiles(1, CUUID(7), L"f.png", 49, 0, false));
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeTypeOfFormat(ClipboardUtility::GetFormatKezFiles()), Bytes(files));
    return data;
}

class SDOptionsDropTarget : public OptionsPaneTest
{
protected:
    void SetUp() override
    {
        OptionsPaneTest::SetUp();
        // Open uses ASSERT itself; without this check a failure there would go on to use a null
        // pane.
        ASSERT_NO_FATAL_FAILURE(Open());
        // The cast yields null for a missing target or one of another class, and the next line
        // stops the test then.
        target = dynamic_cast<CVDropTargetServerArchive*>(pane->GetDropTarget(&pane->GetCbServerLeft()));
        ASSERT_NE(target, nullptr);
        ASSERT_NE(dynamic_cast<CVDropTargetServerArchive*>(pane->GetDropTarget(&pane->GetCbServerRight())), nullptr);
    }

    // Returns the effect of OnDragOver; that of OnDragEnter is dropped. The drag is left open, so
    // a caller that wants it ended sends OnDragLeave.
    DROPEFFECT DragOver(CWnd& wnd, const QMimeData& data)
    {
        COleDataObject object(&data);
        target->OnDragEnter(&wnd, &object, 0, CPoint(5, 5));
        return target->OnDragOver(&wnd, &object, 0, CPoint(5, 5));
    }
    DROPEFFECT Drop(CWnd& wnd, const QMimeData& data)
    {
        COleDataObject object(&data);
        target->OnDragEnter(&wnd, &object, 0, CPoint(5, 5));
        // The source proposes a move and permits copy and move, so an answer of DROPEFFECT_NONE
        // comes from the target and not from a limit set by the source.
        return target->OnDropEx(&wnd, &object, DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, CPoint(5, 5));
    }

    // Belongs to the left combo and is not deleted here; the tests hand it the window it should
    // act on.
    CVDropTargetServerArchive* target = nullptr;
};

TEST_F(SDOptionsDropTarget, FilesAreRefused)
{
    const std::unique_ptr<QMimeData> files = OfferFiles();
    EXPECT_EQ(DragOver(pane->GetCbServerLeft(), *files), DROPEFFECT_NONE);
    EXPECT_EQ(Drop(pane->GetCbServerLeft(), *files), DROPEFFECT_NONE);
    // A refused drop leaves the combo as Open filled it, with the placeholder as its sole entry.
    EXPECT_EQ(Handles(pane->GetCbServerLeft()), std::vector<std::uint16_t>{kArchivePlaceholder});
}

TEST_F(SDOptionsDropTarget, OfThreeArchivesOnlyTheFirstIsTaken)
{
    const std::vector<SFilePathParts> archives = {MakeArchive("one"), MakeArchive("two"), MakeArchive("three")};
    const std::unique_ptr<QMimeData> data = OfferArchives(archives);
    // While the drag hovers the answer is a copy, which shows that the archives are accepted; the
    // drop itself answers differently.
    EXPECT_EQ(DragOver(pane->GetCbServerLeft(), *data), DROPEFFECT_COPY);
    // Ends the hovering drag, since Drop begins another one with its own OnDragEnter.
    target->OnDragLeave(&pane->GetCbServerLeft());
    // The effect is none, so the source keeps its archives.
    EXPECT_EQ(Drop(pane->GetCbServerLeft(), *data), DROPEFFECT_NONE);
    // The left combo holds the path of "one" and nothing else: the other two archives are not
    // added, and the next lines show that the right side did not get them either.
    EXPECT_EQ(Texts(pane->GetCbServerLeft()), std::vector<std::wstring>{archives[0].GetFullPath()});
    EXPECT_EQ(pane->GetCbServerLeft().GetCurSel(), 0);
    EXPECT_EQ(Texts(pane->GetCbServerRight()), std::vector<std::wstring>{L"Drag'n'drop an archive here!"});
}

TEST_F(SDOptionsDropTarget, AWindowWithoutParentIsRefused)
{
    CWnd orphan;
    // The null parent is what sets this window apart from a side combo.
    ASSERT_TRUE(orphan.CreateEx(0, L"Frame", L"Orphan", 0, RECT{0, 0, 50, 20}, nullptr, 0));
    // The same kind of offer is accepted over the left combo, so the refusal here is due to the
    // window.
    const std::unique_ptr<QMimeData> data = OfferArchives({MakeArchive("one")});
    EXPECT_EQ(DragOver(orphan, *data), DROPEFFECT_NONE);
    EXPECT_EQ(Drop(orphan, *data), DROPEFFECT_NONE);
    // The target was taken from the left combo, yet that combo must not receive the archive as a
    // fallback.
    EXPECT_EQ(Handles(pane->GetCbServerLeft()), std::vector<std::uint16_t>{kArchivePlaceholder});
    orphan.DestroyWindow();
}

} // namespace
} // namespace kez::serverdiff::test
