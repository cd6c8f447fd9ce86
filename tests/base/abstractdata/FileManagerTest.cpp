/*
 * Exercises CFileManager, which stores paths as a tree of shared directory entries with file
 * entries below them, along with the texter and lesser that need the tree to show or compare full
 * paths. AddFile cuts off the root path, creates missing directories and returns a pointer to an
 * entry the tree owns; the other calls take such a pointer or a path. A directory counts its child
 * entries and any outside copies of its files, and removing a file prunes directories whose count
 * falls to zero. The last group of tests reads the shared error recorder to check that misuse is
 * reported and changes nothing.
 */
#include "base/abstractdata/FileManager.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FileManagerTest : public ::testing::Test
{
protected:
    // The root path ends with the separator; SetRootPath rejects one that does not.
    CFileManager m_Manager{L"/data/", L'/'};

    // Takes a path relative to the root and expects it to be new, so a path added twice fails the
    // test here.
    const CFileManagerFile* Add(const std::wstring& relative)
    {
        const auto [pFile, inserted] = m_Manager.AddFile(L"/data/" + relative);
        EXPECT_TRUE(inserted) << relative;
        return pFile;
    }
    // Looks up one level by parent pointer and name, without creating anything. A null parent
    // means directly below the root, so deeper directories are reached step by step from there.
    // The result is the address of the entry in the tree, which lets tests compare identity.
    const CFileManagerDirectory* FindDirectory(const CFileManagerDirectory* pParent, const std::wstring& name) const
    {
        const std::u16string units = CFileManagerFile::ToUnits(name);
        const auto found = m_Manager.GetDirectories().find(CFileManagerFile::SKey{pParent, units});
        return found == m_Manager.GetDirectories().end() ? nullptr : &*found;
    }
};

TEST_F(FileManagerTest, AddingTwiceGivesTheSameEntry)
{
    const CFileManagerFile* pFirst = Add(L"image/cars/red");
    const auto [pSecond, inserted] = m_Manager.AddFile(L"/data/image/cars/red");
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(m_Manager.GetFileCount(), 1u);
    // The directories are "image" and "cars"; the last part of a path is the file and does not
    // count.
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 2u);
    EXPECT_EQ(m_Manager.FindFile(L"/data/image/cars/red"), pFirst);
}

TEST_F(FileManagerTest, FullPathWithAndWithoutRoot)
{
    const CFileManagerFile* pFile = Add(L"image/cars/red");
    EXPECT_EQ(m_Manager.GetFullPath(pFile, true), L"/data/image/cars/red");
    EXPECT_EQ(m_Manager.GetFullPath(pFile, false), L"image/cars/red");

    const CFileManagerFile* pTop = Add(L"readme");
    // A file directly below the root has no directory entry, and its path is just the root path
    // and the name.
    EXPECT_EQ(pTop->GetDirectory(), nullptr);
    EXPECT_EQ(m_Manager.GetFullPath(pTop, true), L"/data/readme");
    EXPECT_EQ(m_Manager.GetFullPath(pTop, false), L"readme");

    // Starts with old text to show that a failed call still clears the output.
    std::wstring out = L"stale";
    EXPECT_FALSE(m_Manager.GetFullPath(nullptr, out, true));
    EXPECT_TRUE(out.empty());
}

TEST(FileManager, BackslashSeparatorAndEmptyRoot)
{
    CFileManager manager(L"C:\\Data\\", L'\\');
    const auto [pFile, inserted] = manager.AddFile(L"C:\\Data\\image\\cars\\red");
    ASSERT_TRUE(inserted);
    EXPECT_EQ(manager.GetFullPath(pFile, true), L"C:\\Data\\image\\cars\\red");
    EXPECT_EQ(manager.GetFullPath(pFile, false), L"image\\cars\\red");
    // '/' is an ordinary character under this separator.
    EXPECT_EQ(manager.AddFile(L"C:\\Data\\a/b").first->GetName(), L"a/b");

    CFileManager unrooted;
    const CFileManagerFile* pPlain = unrooted.AddFile(L"x/y").first;
    EXPECT_EQ(unrooted.GetFullPath(pPlain, true), L"x/y");
}

TEST_F(FileManagerTest, RemovingPrunesDirectoriesLeftEmpty)
{
    const CFileManagerFile* pA = Add(L"image/a");
    const CFileManagerFile* pB = Add(L"image/b");
    const CFileManagerDirectory* pImage = FindDirectory(nullptr, L"image");
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetReferenceCount(), 2u);

    // The entry leaves the tree with this call, so pA must not be used afterwards. That is why the
    // check below searches by path.
    EXPECT_TRUE(m_Manager.RemoveFile(pA));
    EXPECT_EQ(FindDirectory(nullptr, L"image"), pImage);
    EXPECT_EQ(pImage->GetReferenceCount(), 1u);
    EXPECT_EQ(m_Manager.FindFile(L"/data/image/a"), nullptr);

    EXPECT_TRUE(m_Manager.RemoveFile(pB));
    // The count of "image" went 2, 1, 0, and the call that took it to 0 also removed the
    // directory.
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 0u);
    EXPECT_EQ(m_Manager.GetFileCount(), 0u);
}

TEST_F(FileManagerTest, PruningStopsAtADirectoryStillInUse)
{
    Add(L"a/other");
    const CFileManagerFile* pDeep = Add(L"a/b/c/d/file");
    // These are a, a/b, a/b/c and a/b/c/d. Here "a" counts two children, the file "other" and the
    // directory "b".
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 4u);

    // Pruning climbs from the removed file: d, c and b each drop to 0 and go. Then "a" drops from
    // 2 to 1 because of "other", and the climb ends there.
    EXPECT_TRUE(m_Manager.RemoveFile(pDeep));
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 1u);
    const CFileManagerDirectory* pA = FindDirectory(nullptr, L"a");
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->GetReferenceCount(), 1u);
    EXPECT_EQ(FindDirectory(pA, L"b"), nullptr);
}

TEST_F(FileManagerTest, RemoveRejectsWhatTheTreeDoesNotHold)
{
    const CFileManagerFile* pFile = Add(L"x/y");
    CFileManager other;
    // A real entry, but owned by another tree. The call must refuse it instead of changing counts
    // that belong to the other manager.
    const CFileManagerFile* pForeign = other.AddFile(L"q").first;

    EXPECT_FALSE(m_Manager.RemoveFile(nullptr));
    EXPECT_FALSE(m_Manager.RemoveFile(pForeign));
    EXPECT_EQ(m_Manager.GetFileCount(), 1u);
    EXPECT_TRUE(m_Manager.RemoveFile(pFile));
}

TEST_F(FileManagerTest, FileAndDirectoryOfTheSameName)
{
    const CFileManagerFile* pFile = Add(L"a/b");
    // Files and directories are kept apart, so the file "b" and the directory "b" can both live
    // below "a". This adds a/b to the directory a.
    const CFileManagerFile* pInner = Add(L"a/b/c");
    EXPECT_NE(pFile, pInner);
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 2u);
    EXPECT_EQ(m_Manager.GetFullPath(pInner, false), L"a/b/c");
    EXPECT_EQ(m_Manager.FindFile(L"/data/a/b"), pFile);

    // The directory a/b goes with c; the file a/b keeps a.
    EXPECT_TRUE(m_Manager.RemoveFile(pInner));
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 1u);
    EXPECT_EQ(m_Manager.FindFile(L"/data/a/b"), pFile);
}

TEST_F(FileManagerTest, EmptyStretchesAreNames)
{
    // The path is split at each separator without any tidying up. "a//b" gives a directory "a", a
    // directory with an empty name inside it, and the file "b", so joining the parts gives the
    // same text again.
    const CFileManagerFile* pDoubled = Add(L"a//b");
    const CFileManagerDirectory* pA = FindDirectory(nullptr, L"a");
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(FindDirectory(pA, L""), nullptr);
    EXPECT_EQ(pDoubled->GetDirectory(), FindDirectory(pA, L""));
    EXPECT_EQ(m_Manager.GetFullPath(pDoubled, false), L"a//b");

    // A final separator leaves an empty file name. The entry is still a file, placed in the
    // existing directory "a".
    const CFileManagerFile* pTrailing = Add(L"a/");
    EXPECT_TRUE(pTrailing->GetName().empty());
    EXPECT_EQ(pTrailing->GetDirectory(), pA);
    EXPECT_EQ(m_Manager.GetFullPath(pTrailing, true), L"/data/a/");
}

TEST_F(FileManagerTest, FindCreatesNothing)
{
    Add(L"a/b");
    struct Case
    {
        const wchar_t* path;
    };
    // In order: an unknown first directory, an unknown inner directory, an unknown file in a known
    // directory, a directory asked for as a file, and a path shorter than the root.
    const std::vector<Case> cases = {{L"/data/x/b"}, {L"/data/a/x/b"}, {L"/data/a/c"}, {L"/data/a"}, {L"/da"}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_Manager.FindFile(c.path), nullptr) << c.path;
    }
    EXPECT_EQ(m_Manager.GetFileCount(), 1u);
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 1u);
}

TEST_F(FileManagerTest, PathShorterThanTheRootNamesNothing)
{
    // "/dat" has 4 characters and the root "/data/" has 6, so nothing is left to name a file. The
    // caller gets a null pointer and has to check for it.
    const auto [pFile, inserted] = m_Manager.AddFile(L"/dat");
    EXPECT_EQ(pFile, nullptr);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(m_Manager.GetFileCount(), 0u);
}

TEST_F(FileManagerTest, OutsideCopiesKeepTheirDirectory)
{
    const CFileManagerFile* pFile = Add(L"image/cars/red");
    const CFileManagerDirectory* pCars = pFile->GetDirectory();
    auto pCopy = std::make_unique<CFileManagerFile>(*pFile);
    // One reference comes from the entry in the tree, the other from the outside copy.
    EXPECT_EQ(pCars->GetReferenceCount(), 2u);
    EXPECT_TRUE(*pCopy == *pFile);
    EXPECT_FALSE(*pCopy < *pFile);

    EXPECT_TRUE(m_Manager.RemoveFile(pFile));
    // The copy still counts in "cars", and "cars" counts in "image", so both stay although no file
    // is left in them. Without this the copy would point to a destroyed directory.
    ASSERT_EQ(m_Manager.GetDirectoryCount(), 2u);
    EXPECT_EQ(m_Manager.GetFullPath(pCopy.get(), false), L"image/cars/red");

    // Assignment moves the reference from the old directory to the new one.
    const CFileManagerFile* pTop = Add(L"top");
    *pCopy = *pTop;
    // Releasing the last outside reference does not prune. The directory stays with a count of 0,
    // which is why it can still be read through pCars.
    EXPECT_EQ(pCars->GetReferenceCount(), 0u);
    EXPECT_EQ(pCopy->GetDirectory(), nullptr);
    *pCopy = *pCopy;
    // Assigning an entry to itself must keep the name and the directory.
    EXPECT_EQ(pCopy->GetName(), L"top");

    // Outside copies have to go before Clear, which reports an error when a directory is still
    // referenced.
    pCopy.reset();
    m_Manager.Clear();
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 0u);
}

TEST_F(FileManagerTest, ClearEmptiesTreeAndRoot)
{
    Add(L"a/b/c");
    Add(L"a/d");
    Add(L"e");
    m_Manager.Clear();
    EXPECT_EQ(m_Manager.GetFileCount(), 0u);
    EXPECT_EQ(m_Manager.GetDirectoryCount(), 0u);
    // Clear drops the root path as well, so set it again before adding paths that start with it.
    EXPECT_TRUE(m_Manager.GetRootPath().empty());
    const std::wstring debug = m_Manager.GetDebugString();
    EXPECT_NE(debug.find(L"No of files = [0]"), std::wstring::npos);
    EXPECT_NE(debug.find(L"No of directories = [0]"), std::wstring::npos);

    // A cleared tree takes a new root path.
    m_Manager.SetRootPath(L"/other/");
    EXPECT_EQ(m_Manager.GetRootPath(), L"/other/");
    EXPECT_TRUE(m_Manager.AddFile(L"/other/x").second);
}

TEST(FileManager, DebugStringFigures)
{
    CFileManager manager;
    // The two sizes are taken from the running build, as they differ between platforms. The byte
    // figures are fixed text with two decimals.
    EXPECT_EQ(manager.GetDebugString(), L"CFileManager::GetDebugString:\n\t"
                                        L"No of files = [0]\n\t"
                                        L"Sizeof of 'CFileManagerFile' = [" +
                                            std::to_wstring(sizeof(CFileManagerFile)) +
                                            L"]\n\t"
                                            L"Bytes used by files without strings = [0.00 KB]\n\t"
                                            L"Bytes used by files = [0.00 KB]\n\t"
                                            L"No of directories = [0]\n\t"
                                            L"Sizeof of 'CFileManagerDirectory' = [" +
                                            std::to_wstring(sizeof(CFileManagerDirectory)) +
                                            L"]\n\t"
                                            L"Bytes used by directories without strings = [0.00 KB]\n\t"
                                            L"Bytes used by directories = [0.00 KB]\n\t"
                                            L"Bytes used TOTAL = [0.00 KB]\n\n");

    // 30,000 files in one directory: 1,320,000 fixed bytes are past the megabyte.
    for (int i = 0; i < 30000; ++i)
        manager.AddFile(L"d/" + std::to_wstring(i));
    const std::wstring debug = manager.GetDebugString();
    EXPECT_NE(debug.find(L"No of files = [30000]"), std::wstring::npos);
    // 1,320,000 bytes for 30,000 files are 44 per file, and 1,320,000 / 1,048,576 = 1.2588, shown
    // as 1.26. Below a megabyte the unit stays KB, as in the directory figure.
    EXPECT_NE(debug.find(L"Bytes used by files without strings = [1.26 MB]"), std::wstring::npos) << debug;
    EXPECT_NE(debug.find(L"No of directories = [1]"), std::wstring::npos);
    EXPECT_NE(debug.find(L"Bytes used by directories without strings = [0.04 KB]"), std::wstring::npos);
}

TEST(FileManager, ManyEntriesInOneDirectory)
{
    // More entries than a 16-bit count could hold.
    CFileManager manager;
    std::vector<const CFileManagerFile*> files;
    for (int i = 0; i < 70000; ++i)
        files.push_back(manager.AddFile(L"flat/" + std::to_wstring(i)).first);
    ASSERT_EQ(manager.GetDirectoryCount(), 1u);
    // In 16 bits 70,000 would wrap to 4,464. The directory would then reach 0 after that many
    // removals and vanish while files still pointed to it.
    EXPECT_EQ(manager.GetDirectories().begin()->GetReferenceCount(), 70000u);
    // Leaves the last file in place, so the directory has to survive 69,999 removals.
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
        manager.RemoveFile(files[i]);
    EXPECT_EQ(manager.GetDirectoryCount(), 1u);
    EXPECT_EQ(manager.GetFullPath(files.back(), false), L"flat/69999");
    manager.RemoveFile(files.back());
    EXPECT_EQ(manager.GetDirectoryCount(), 0u);
}

TEST(FileManagerFile, NamesKeepTextOutsideTheBasicPlane)
{
    struct Case
    {
        std::wstring name;
        std::size_t units;
    };
    // Names are kept as UTF-16 units. U+1F600 takes a surrogate pair, which makes "a", the emoji
    // and "b" 4 units. The last name begins with a null character and is built from a count,
    // because a literal would end there; it must not be cut off.
    const std::vector<Case> cases = {
        {L"", 0}, {L"plain", 5}, {L"\u00E9t\u00E9", 3}, {L"a\U0001F600b", 4}, {std::wstring(1, L'\0') + L"x", 2}};
    for (const Case& c : cases) {
        const CFileManagerFile file(nullptr, c.name);
        EXPECT_EQ(file.GetName(), c.name);
        EXPECT_EQ(file.GetNameUnits().size(), c.units);
    }
}

TEST(FileManagerFile, OrderByDirectoryThenCodeUnits)
{
    // Belongs to no tree, which shows that entries can be built and compared without a manager.
    CFileManagerDirectory directory(nullptr, L"d");
    struct Case
    {
        const CFileManagerDirectory* aDir;
        std::wstring a;
        const CFileManagerDirectory* bDir;
        std::wstring b;
        bool less;
    };
    // The directory is compared before the name, so "z" without a directory comes before "a" in
    // one. In the last row U+1F600 starts with the unit D83D, which is below FF01, although its
    // code point is the larger one.
    const std::vector<Case> cases = {
        {nullptr, L"z", &directory, L"a", true}, // null directory first
        {nullptr, L"B", nullptr, L"a", true},    // case-sensitive
        {nullptr, L"ab", nullptr, L"abc", true}, // proper prefix first
        {nullptr, L"abc", nullptr, L"ab", false},
        {nullptr, L"a", nullptr, L"a", false},
        // UTF-16 order: a surrogate pair sorts below U+E000..U+FFFF.
        {nullptr, L"\U0001F600", nullptr, L"\uFF01", true},
    };
    for (const Case& c : cases) {
        const CFileManagerFile a(c.aDir, c.a);
        const CFileManagerFile b(c.bDir, c.b);
        EXPECT_EQ(a < b, c.less) << std::string(c.a.begin(), c.a.end());
    }
    // The entries built in the loop referred to this directory, and their destructors must have
    // given back all of it.
    EXPECT_EQ(directory.GetReferenceCount(), 0u);
}

} // namespace

#include "base/abstractdata/FileManagerPolicies.h"

namespace {

class FileManagerPoliciesTest : public ::testing::Test
{
protected:
    CFileManager m_Manager{L"/root/", L'/'};
};

TEST_F(FileManagerPoliciesTest, TexterShowsTheFullPath)
{
    const CFileManagerFile* pFile = m_Manager.AddFile(L"/root/image/a").first;
    const AD<CFileManagerFile> holder(*pFile);
    std::wstring text;

    // The texter carries its own manager pointer and root flag. The value it shows is a copied
    // file entry that knows its directory but not the root path or the separator.
    const ADTexter<CFileManagerFile, ADTexterDataUsingFileManager> withRoot(
        ADTexterDataUsingFileManager(&m_Manager, true));
    EXPECT_EQ(KezAD::GetText(&holder, text, withRoot, KezAD::GetGlobalDefaultNullTexter()), L"/root/image/a");
    const ADTexter<CFileManagerFile, ADTexterDataUsingFileManager> withoutRoot(
        ADTexterDataUsingFileManager(&m_Manager, false));
    EXPECT_EQ(KezAD::GetText(&holder, text, withoutRoot, KezAD::GetGlobalDefaultNullTexter()), L"image/a");

    const ADTexter<CFileManagerFile, ADTexterDataUsingFileManager> noManager;
    // Without a manager the path cannot be built, so the bare name comes out with a note behind
    // it.
    EXPECT_EQ(noManager.GetText(text, &holder), L"a (Invalid FileManager: unable to display path!)");

    // Another value type gives nothing; a holder without value a default entry.
    const AD<int> other(1);
    EXPECT_EQ(withRoot.GetText(text, &other), L"");
    const AD<CFileManagerFile> null{};
    // A default entry has neither directory nor name, which leaves the root path alone.
    EXPECT_EQ(withRoot.GetText(text, &null), L"/root/");
    // The clone has to take over both the manager and the flag, or the text would change.
    std::unique_ptr<KezAD::ADTexterBase> clone(withoutRoot.Clone());
    EXPECT_EQ(clone->GetText(text, &holder), L"image/a");
}

TEST_F(FileManagerPoliciesTest, LesserComparesPaths)
{
    struct Case
    {
        std::wstring a, b;
        bool ignoreCase;
        bool less;
    };
    // Without case, "image/a" precedes "Image/B" because a comes before b; with case, "I" (0x49)
    // precedes "i" (0x69) and the order turns round. The two accented rows are false in both
    // directions, so folding also covers letters outside ASCII. A path that is a prefix of the
    // other comes first, and the last row follows UTF-16 units.
    const std::vector<Case> cases = {
        {L"image/a", L"Image/B", true, true},
        {L"image/a", L"Image/B", false, false},
        {L"Image/B", L"image/a", false, true},
        {L"a/b", L"a/b/c", false, true},
        {L"x/\u00C9t\u00E9", L"x/\u00E9t\u00E9", true, false},
        {L"x/\u00E9t\u00E9", L"x/\u00C9t\u00E9", true, false},
        {L"x/\U0001F600", L"x/\uFF01", false, true},
    };
    for (const Case& c : cases) {
        // Paths recur between the rows. AddFile then returns the entry that is already there, so
        // the pointer can be used without looking at the inserted flag.
        const AD<CFileManagerFile> a(*m_Manager.AddFile(L"/root/" + c.a).first);
        const AD<CFileManagerFile> b(*m_Manager.AddFile(L"/root/" + c.b).first);
        const ADLesser<CFileManagerFile, ADLesserDataUsingFileManager> lesser(
            ADLesserDataUsingFileManager(&m_Manager, c.ignoreCase));
        EXPECT_EQ(KezAD::IsLess(&a, &b, lesser, KezAD::GetGlobalDefaultNullLesser()), c.less)
            << std::string(c.a.begin(), c.a.end()) << " < " << std::string(c.b.begin(), c.b.end());
    }

    // Without a tree the names decide.
    const AD<CFileManagerFile> z(*m_Manager.AddFile(L"/root/a/z").first);
    // The file y lies in the later directory, so by path a/z would come first. That y is less than
    // z shows that the directories were left out.
    const AD<CFileManagerFile> y(*m_Manager.AddFile(L"/root/b/y").first);
    const ADLesser<CFileManagerFile, ADLesserDataUsingFileManager> names;
    EXPECT_TRUE(names.IsLess(&y, &z));
    EXPECT_TRUE(names.IsLess(&y, &y) == false);
    // A present value sorts before a null pointer.
    EXPECT_TRUE(names.IsLess(&y, nullptr));
}

TEST_F(FileManagerPoliciesTest, HeldCopiesReferTheirDirectory)
{
    const CFileManagerFile* pFile = m_Manager.AddFile(L"/root/d/f").first;
    const CFileManagerDirectory* pDirectory = pFile->GetDirectory();
    {
        const AD<CFileManagerFile> holder(*pFile);
        std::unique_ptr<KezAD::ADBase> clone(holder.Clone());
        // The entry in the tree, the holder's copy and the clone's copy make 3. Leaving the block
        // destroys the last two, and the count must be back at 1.
        EXPECT_EQ(pDirectory->GetReferenceCount(), 3u);
    }
    EXPECT_EQ(pDirectory->GetReferenceCount(), 1u);
}

} // namespace

namespace {

// Misuse of the tree is an internal error: reported as fatal, and the call changes
// nothing.
class FileManagerContractTest : public ::testing::Test
{
protected:
    // The recorder is shared, so it is emptied before and after each test to keep reports from
    // spilling over.
    void SetUp() override
    {
        Ui().Reset();
        Ui().SetEcho(false);
    }
    void TearDown() override { Ui().Reset(); }
    static KezDebug::CRecordingErrorReportUi& Ui() { return KezDebug::GetRecordingErrorReportUi(); }
    // Lists the reports in the order they were raised and also expects each of them to be marked
    // as not continuable.
    static std::vector<int> RecordedKinds()
    {
        std::vector<int> kinds;
        for (const KezDebug::SRecordedReport& record : Ui().GetReports()) {
            kinds.push_back(record.report.kind);
            EXPECT_FALSE(record.report.continuable);
        }
        return kinds;
    }
};

TEST_F(FileManagerContractTest, SeparatorAndRootPathChecks)
{
    using Kinds = std::vector<int>;
    const int precondition = KezDebug::eFailedPrecondition;
    const int assertion = KezDebug::eFailedAssertion;
    struct Case
    {
        const char* name;
        std::wstring root;
        bool withFile;
        wchar_t separator; // 0: set the root path instead
        std::wstring newRoot;
        Kinds kinds;
    };
    // Separator and root path can be changed only while the tree has no files, and the separator
    // only while no root path is set, since existing text was split or checked with the old one. A
    // forbidden moment gives a failed precondition, a bad value a failed assertion.
    const std::vector<Case> cases = {
        {"separator on a filled tree", L"", true, L'\\', L"", Kinds{precondition}},
        {"separator with a root path", L"/r/", false, L'\\', L"", Kinds{precondition}},
        {"unknown separator", L"", false, L':', L"", Kinds{assertion}},
        {"root on a filled tree", L"", true, 0, L"/x/", Kinds{precondition}},
        {"root without separator", L"", false, 0, L"/x", Kinds{assertion}},
        {"valid separator", L"", false, L'\\', L"", Kinds{}},
        {"valid root", L"", false, 0, L"/x/", Kinds{}},
    };
    for (const Case& c : cases) {
        // Resetting per row keeps the kinds of one case apart from the next. It comes before the
        // constructor, so a report raised by a valid starting root would show up too.
        Ui().Reset();
        Ui().SetEcho(false);
        CFileManager manager(c.root, L'/');
        if (c.withFile)
            manager.AddFile(c.root + L"f");
        const bool valid = c.kinds.empty();
        if (c.separator != 0) {
            manager.SetSeparator(c.separator);
            // After a refusal the old value must still be in force, here the "/" given to the
            // constructor.
            EXPECT_EQ(manager.GetSeparator(), valid ? c.separator : L'/') << c.name;
        } else {
            manager.SetRootPath(c.newRoot);
            EXPECT_EQ(manager.GetRootPath(), valid ? c.newRoot : c.root) << c.name;
        }
        EXPECT_EQ(RecordedKinds(), c.kinds) << c.name;
    }
}

TEST_F(FileManagerContractTest, ClearWithOutsideCopiesReportsLeftDirectories)
{
    CFileManager manager;
    const CFileManagerFile* pFile = manager.AddFile(L"kept/file").first;
    // Keeps the directory "kept" referenced. It is declared after the manager and so destroyed
    // before it, which means it gives its reference back while the tree still exists.
    const CFileManagerFile copy(*pFile);
    manager.Clear();
    EXPECT_EQ(RecordedKinds(), std::vector<int>{KezDebug::eFailedAssertion});
    EXPECT_EQ(manager.GetFileCount(), 0u);
    // The file is gone, but the directory stays because the copy still points to it. Clear reports
    // this once.
    EXPECT_EQ(manager.GetDirectoryCount(), 1u);
}

TEST_F(FileManagerContractTest, ReleasingAnUnreferencedDirectory)
{
    const CFileManagerDirectory directory(nullptr, L"d");
    // The count is already 0 here. The call must report the surplus release and leave the count at
    // 0 instead of taking it below.
    directory.ReleaseReference();
    EXPECT_EQ(directory.GetReferenceCount(), 0u);
    EXPECT_EQ(RecordedKinds(), std::vector<int>{KezDebug::eFailedAssertion});
}

} // namespace
