/*
 * Runs the folder search of SFileSearcher, and its object form CFileSearcher, on real files and
 * folders. The fixture builds one small tree for each test. Collect writes the entries a search
 * reports into an SCollected, and the tests compare those paths and the returned count with fixed
 * expectations. Several tests add files, links or times to the common tree before they search, so
 * the numbers they expect rest on SetUp as well. The last test replaces the callback with a
 * subclass that overrides OnFileFound and ResetResults.
 */
#include "base/utilities/FileSearcher.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::wstring>;

// Record and control in one: Collect appends to paths and obeys count and stopIn, while AbortAfter
// reads the same object to decide when to end the search.
struct SCollected
{
    std::vector<std::wstring> paths; // folder "/" name, in callback order
    // Returned by Collect for each entry. With false the search does not count the entry, although
    // paths still receives it.
    bool count = true;
    std::wstring stopIn;        // sets the stop flag for the first entry of this folder
    std::size_t abortAfter = 0; // the abort test turns true after this many entries (0: never)
};

// Stores the entry before it looks at any setting, so an entry that raises the stop flag or is
// refused still appears in paths. A caller that reuses one SCollected for a second search must
// reset it, or the paths add up.
bool Collect(const std::wstring& folder, const SFileSearcher::SFoundFile& file, void* user, bool* stop)
{
    auto* collected = static_cast<SCollected*>(user);
    collected->paths.push_back(folder + L"/" + file.name);
    // The whole folder string is compared, so stopIn has to be spelled the way the search reports
    // the folder, for example Root() + L"/sub".
    if (!collected->stopIn.empty() && folder == collected->stopIn)
        *stop = true;
    return collected->count;
}

// Depends on Collect filling the same object. With abortAfter = 2 it returns false while paths
// holds 0 or 1 entries and true from 2 on; ">=" keeps it true if it is asked again later.
bool AbortAfter(void* data)
{
    const auto* collected = static_cast<SCollected*>(data);
    return collected->abortAfter != 0 && collected->paths.size() >= collected->abortAfter;
}

// Creates the file or truncates an existing one, then writes size bytes of 'x'. The parent folder
// must exist already, because a stream creates no folders.
void Touch(const fs::path& path, std::size_t size = 0)
{
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Sets access and modification time to the same second. The ASSERT needs a void function and
// leaves only this helper, so the calling test runs on after a failure.
void SetWriteTime(const fs::path& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class FileSearcherTest : public ::testing::Test
{
protected:
    // Seven files at the top and three below make ten files. Three of them end in lower-case
    // ".txt": a.txt, sub/f.txt and sub/deeper/g.txt. The counts 10, 7 and 3 in the tests below
    // come from here, so a new file in this tree changes them.
    void SetUp() override
    {
        for (const char* name : {"a.txt", "B.TXT", "c.dll", "d.DLL", "e.dllx", "noext", ".hidden"})
            Touch(m_root / name);
        fs::create_directories(m_root / "sub" / "deeper");
        fs::create_directories(m_root / "other");
        Touch(m_root / "sub" / "f.txt");
        Touch(m_root / "sub" / "deeper" / "g.txt");
        Touch(m_root / "other" / "h.dll");
    }

    // The names found at the top level.
    Names Find(const std::wstring& pattern, const SFileSearcher::SSearchCriteria& criteria,
               unsigned int* count = nullptr)
    {
        // The result is a set, so tests that use Find do not check the order of the entries.
        SCollected collected;
        const unsigned int n = SFileSearcher::Search(Root(), Collect, &collected, pattern, nullptr, nullptr, &criteria);
        if (count)
            *count = n;
        Names names;
        // Cuts off the root and the one "/" that Collect puts between folder and name, which
        // leaves the bare name.
        for (const auto& path : collected.paths)
            names.insert(path.substr(Root().size() + 1));
        return names;
    }

    std::wstring Root() const { return m_root.wstring(); }

    // GoogleTest constructs a new fixture object for each test, so this initializer runs again
    // each time, before SetUp fills the folder.
    fs::path m_root = kez::test::TestEnvironment::MakeTempDir("search");
};

// Default criteria let folders through as well: the "*" row of the pattern test lists sub and
// other. Tests that count files therefore start from here.
SFileSearcher::SSearchCriteria FilesOnly()
{
    SFileSearcher::SSearchCriteria criteria;
    criteria.directory = SFileSearcher::eMustNotHave;
    return criteria;
}

TEST_F(FileSearcherTest, PatternsAndTheExactExtension)
{
    const SFileSearcher::SSearchCriteria any;
    struct SCase
    {
        const wchar_t* pattern;
        SFileSearcher::SSearchCriteria criteria;
        Names names;
    };
    // The rows separate two rules on case. A plain extension after a star must match exactly:
    // "*.dll" finds c.dll, but neither d.DLL nor e.dllx. Elsewhere case does not matter, as "A.*"
    // finds a.txt and "NOEXT" finds noext. With a wildcard in the extension, "*.dll*" accepts all
    // three. "noext.*" shows that ".*" also fits a name without a dot.
    const std::vector<SCase> cases = {
        {L"*.*", FilesOnly(), {L"a.txt", L"B.TXT", L"c.dll", L"d.DLL", L"e.dllx", L"noext", L".hidden"}},
        {L"*", any, {L"a.txt", L"B.TXT", L"c.dll", L"d.DLL", L"e.dllx", L"noext", L".hidden", L"sub", L"other"}},
        {L"*.dll", any, {L"c.dll"}},
        {L"*.DLL", any, {L"d.DLL"}},
        {L"*.dll*", any, {L"c.dll", L"d.DLL", L"e.dllx"}},
        {L"?.txt", any, {L"a.txt"}},
        {L"A.*", any, {L"a.txt"}},
        {L"noext.*", any, {L"noext"}},
        {L"NOEXT", any, {L"noext"}},
        {L"*.nothing", any, {}},
        {L"s*", any, {L"sub"}},
    };
    // Copies the pattern character by character into a narrow string for the failure message,
    // which is enough for the ASCII patterns used here.
    for (const auto& c : cases)
        EXPECT_EQ(Find(c.pattern, c.criteria), c.names) << std::string(c.pattern, c.pattern + wcslen(c.pattern));
}

TEST_F(FileSearcherTest, MatchesPatternLikeThePeers)
{
    struct SCase
    {
        const wchar_t* name;
        const wchar_t* pattern;
        bool matches;
    };
    // The matcher on its own, without a folder. The accented row shows that ignoring case reaches
    // beyond ASCII. The two "*a*a*b" rows use names of ten characters that differ only in the last
    // one, so the stars have to try several splits before the answer is known. An empty pattern
    // does not match "x", while "*" matches even an empty name.
    const std::vector<SCase> cases = {
        {L"a", L"*.*", true},
        {L"a.b.c", L"*.c", true},
        {L"abc", L"a?c", true},
        {L"ac", L"a?c", false},
        {L"\u00C9t\u00E9", L"\u00E9T\u00C9", true},
        {L"aaaaaaaaab", L"*a*a*b", true},
        {L"aaaaaaaaaa", L"*a*a*b", false},
        {L"x", L"", false},
        {L"", L"*", true},
        {L"a.", L"a.*", true},
        {L"ab", L"a.*", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SFileSearcher::MatchesPattern(c.name, c.pattern), c.matches);
}

TEST_F(FileSearcherTest, BuildSearchString)
{
    struct SCase
    {
        const wchar_t* folder;
        const wchar_t* pattern;
        const wchar_t* text;
    };
    const std::vector<SCase> cases = {
        {L"/data", L"*.*", L"/data/*.*"},
        {L"/data/", L"*.*", L"/data//*.*"},
        {L"", L"*.*", L"*.*"},
        {L"/data", L"", L"/data"},
    };
    for (const auto& c : cases) {
        // The old content proves that the result replaces the text instead of being appended to
        // it.
        std::wstring text = L"stale";
        SFileSearcher::BuildSearchString(c.folder, c.pattern, text);
        EXPECT_EQ(text, c.text);
    }

    // A trailing separator still finds the files.
    SCollected collected;
    // The cast binds the temporary criteria to a const reference so that its address can be taken.
    // The temporary lives until the end of the full expression, and so outlasts the search.
    EXPECT_EQ(SFileSearcher::Search(Root() + L"/", Collect, &collected, L"*.dll", nullptr, nullptr,
                                    &static_cast<const SFileSearcher::SSearchCriteria&>(FilesOnly())),
              1u);
}

TEST_F(FileSearcherTest, CriteriaOnAttributesSizesAndTimes)
{
    Touch(m_root / "big.bin", 1000);
    Touch(m_root / "small.bin", 10);
    ::chmod((m_root / "small.bin").c_str(), 0444);
    // Times are set after the content, since writing would move the modification time to now. The
    // owner may set them on small.bin although it is read-only by then.
    SetWriteTime(m_root / "big.bin", 1'000'000);
    SetWriteTime(m_root / "small.bin", 2'000'000);

    // Starts from FilesOnly() and applies one change, so each row below names just the fields it
    // is about.
    auto with = [](auto change) {
        SFileSearcher::SSearchCriteria criteria = FilesOnly();
        change(criteria);
        return criteria;
    };
    using C = SFileSearcher::SSearchCriteria;
    struct SCase
    {
        const char* name;
        C criteria;
        Names names;
    };
    // Limits are inclusive at both ends. sizeFrom = 10 with sizeTo = 1000 keeps both files,
    // whereas sizeFrom = 11 drops the one of 10 bytes. In the same way writtenFrom = 1'000'001
    // excludes big.bin, written at 1'000'000, and writtenTo = 2'000'000 still includes small.bin.
    const std::vector<SCase> cases = {
        {"size from", with([](C& c) { c.sizeFrom = 11; }), {L"big.bin"}},
        {"size to, limit included", with([](C& c) { c.sizeTo = 10; }), {L"small.bin"}},
        {"size range", with([](C& c) { c.sizeFrom = 10, c.sizeTo = 1000; }), {L"big.bin", L"small.bin"}},
        {"written from", with([](C& c) { c.writtenFrom = 1'500'000; }), {L"small.bin"}},
        {"written to includes every earlier time", with([](C& c) { c.writtenTo = 1'000'000; }), {L"big.bin"}},
        {"written range", with([](C& c) { c.writtenFrom = 1'000'001, c.writtenTo = 2'000'000; }), {L"small.bin"}},
        {"read-only", with([](C& c) { c.readOnly = SFileSearcher::eMustHave; }), {L"small.bin"}},
        {"not read-only", with([](C& c) { c.readOnly = SFileSearcher::eMustNotHave; }), {L"big.bin"}},
        {"archive means a regular file",
         with([](C& c) { c.archive = SFileSearcher::eMustHave; }),
         {L"big.bin", L"small.bin"}},
        {"other values count as 0", with([](C& c) { c.hidden = 7; }), {L"big.bin", L"small.bin"}},
        {"never compressed", with([](C& c) { c.compressed = SFileSearcher::eMustHave; }), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(L"*.bin", c.criteria), c.names) << c.name;

    SFileSearcher::SSearchCriteria hidden;
    hidden.hidden = SFileSearcher::eMustHave;
    EXPECT_EQ(Find(L"*", hidden), Names{L".hidden"});
    SFileSearcher::SSearchCriteria folders;
    folders.directory = SFileSearcher::eMustHave;
    folders.sizeFrom = 1'000'000; // sizes do not apply to folders
    // The outer parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(Find(L"*", folders), (Names{L"sub", L"other"}));
}

TEST_F(FileSearcherTest, FitsSearchCriteriaInOrder)
{
    // The entry is filled by hand, so the test can set a creation time without asking the file
    // system for one.
    SFileSearcher::SFoundFile entry;
    entry.attributes = SFileSearcher::g_dwAttributeDirectory;
    const SFileSearcher::SSearchCriteria any;
    for (const wchar_t* name : {L".", L".."}) {
        entry.name = name;
        EXPECT_FALSE(SFileSearcher::FitsSearchCriteria(entry, &any));
    }
    // Same attributes and criteria as before; only the name differs, so "." and ".." were rejected
    // for their names.
    entry.name = L"x";
    EXPECT_TRUE(SFileSearcher::FitsSearchCriteria(entry, &any));

    SFileSearcher::SSearchCriteria created;
    created.createdFrom = 100;
    created.createdTo = 200;
    for (const auto& [time, fits] :
         std::vector<std::pair<__int64, bool>>{{99, false}, {100, true}, {200, true}, {201, false}}) {
        entry.created = time;
        EXPECT_EQ(SFileSearcher::FitsSearchCriteria(entry, &created), fits) << time;
    }
    // The entry still carries created = 201 from the loop, but these criteria limit only the
    // access time, and 49 lies just below 50.
    SFileSearcher::SSearchCriteria accessed;
    accessed.accessedFrom = 50;
    entry.accessed = 49;
    EXPECT_FALSE(SFileSearcher::FitsSearchCriteria(entry, &accessed));
}

TEST_F(FileSearcherTest, DeepSearchesEverySubfolder)
{
    SCollected collected;
    SFileSearcher::SSearchCriteria criteria = FilesOnly();
    EXPECT_EQ(SFileSearcher::SearchDeep(Root(), Collect, &collected, L"*.txt", nullptr, nullptr, &criteria), 3u);
    // Compared as a vector, so the order counts: the files of a folder come before those of its
    // subfolders.
    EXPECT_EQ(collected.paths,
              (std::vector<std::wstring>{Root() + L"/a.txt", Root() + L"/sub/f.txt", Root() + L"/sub/deeper/g.txt"}));

    collected = {};
    EXPECT_EQ(SFileSearcher::SearchDeep(Root(), Collect, &collected, L"g.txt", nullptr, nullptr, &criteria), 1u)
        << "a pattern that matches nothing at the top still searches the subfolders";
    EXPECT_EQ(SFileSearcher::Search(Root(), Collect, &collected, L"g.txt", nullptr, nullptr, &criteria), 0u);

    collected = {};
    collected.count = false;
    // The return value is the number of entries the callback accepted, not the number it was
    // shown.
    EXPECT_EQ(SFileSearcher::SearchDeep(Root(), Collect, &collected, L"*.*", nullptr, nullptr, &criteria), 0u);
    EXPECT_EQ(collected.paths.size(), 10u) << "the callback still saw every file";

    EXPECT_EQ(SFileSearcher::SearchDeep(Root(), nullptr, nullptr, L"*.*", nullptr, nullptr, &criteria), 10u)
        << "without callback every fitting entry counts";
    EXPECT_EQ(SFileSearcher::SearchDeep(Root() + L"/missing", Collect, &collected, L"*", nullptr, nullptr, &criteria),
              0u);
}

TEST_F(FileSearcherTest, StopEndsOneFolderAndAbortEndsAll)
{
    Touch(m_root / "sub" / "f2.txt");
    Touch(m_root / "other" / "i.txt");
    SFileSearcher::SSearchCriteria criteria = FilesOnly();

    SCollected stopped;
    stopped.stopIn = Root() + L"/sub";
    // Subfolders are visited in name order, other before sub. The entry that raises the stop flag
    // still counts, because Collect returns true for it: a.txt, other/i.txt and sub/f.txt make
    // three.
    EXPECT_EQ(SFileSearcher::SearchDeep(Root(), Collect, &stopped, L"*.txt", nullptr, nullptr, &criteria), 3u);
    EXPECT_EQ(stopped.paths,
              (std::vector<std::wstring>{Root() + L"/a.txt", Root() + L"/other/i.txt", Root() + L"/sub/f.txt"}))
        << "the stop in sub skips its other files and sub/deeper, not the rest";

    SCollected aborted;
    aborted.abortAfter = 2;
    // The same object is passed twice, as user data for Collect and as data for AbortAfter. That
    // is how the abort test sees how many entries have been stored.
    EXPECT_EQ(SFileSearcher::SearchDeep(Root(), Collect, &aborted, L"*.txt", AbortAfter, &aborted, &criteria), 2u);
    EXPECT_EQ(aborted.paths.size(), 2u);
}

TEST_F(FileSearcherTest, SymbolicLinkLoopsAreSearchedOnce)
{
    // Two loops, one back to the root and one back to sub, plus a link whose target does not
    // exist. The result must stay at the three files of the plain tree.
    fs::create_directory_symlink(m_root, m_root / "sub" / "back-to-root");
    fs::create_directory_symlink(m_root / "sub", m_root / "sub" / "deeper" / "up");
    fs::create_directory_symlink(m_root / "gone", m_root / "dangling");
    SCollected collected;
    SFileSearcher::SSearchCriteria criteria = FilesOnly();
    EXPECT_EQ(SFileSearcher::SearchDeep(Root(), Collect, &collected, L"*.txt", nullptr, nullptr, &criteria), 3u);
    EXPECT_EQ(collected.paths.size(), 3u);

    // A link to a folder outside the tree is followed once.
    const fs::path outside = kez::test::TestEnvironment::MakeTempDir("outside");
    Touch(outside / "x.txt");
    // Both links lead to the same folder. A walk that told folders apart by path alone would count
    // x.txt twice.
    fs::create_directory_symlink(outside, m_root / "link1");
    fs::create_directory_symlink(outside, m_root / "link2");
    collected = {};
    EXPECT_EQ(SFileSearcher::SearchDeep(Root(), Collect, &collected, L"x.txt", nullptr, nullptr, &criteria), 1u);
}

TEST_F(FileSearcherTest, DepthIsBounded)
{
    const fs::path base = kez::test::TestEnvironment::MakeTempDir("depth");
    fs::path level = base;
    // Puts one file in each folder from depth 0 to g_iMaxDepth + 10. The search should count
    // depths 0 to g_iMaxDepth, which makes g_iMaxDepth + 1 files, and leave out the ten deepest.
    for (int i = 0; i <= SFileSearcher::g_iMaxDepth + 10; ++i) {
        Touch(level / "f.txt");
        level /= "d";
        fs::create_directory(level);
    }
    SFileSearcher::SSearchCriteria criteria = FilesOnly();
    EXPECT_EQ(SFileSearcher::SearchDeep(base.wstring(), nullptr, nullptr, L"f.txt", nullptr, nullptr, &criteria),
              static_cast<unsigned int>(SFileSearcher::g_iMaxDepth + 1));
}

// Counts the files it is given; can set the abort flag at one name and refuse another.
class CCountingSearcher : public CFileSearcher
{
public:
    // Records the file before it acts on it, so the file that sets the abort flag is listed and,
    // unless refused, counted. An empty abortAt or refuse equals no real file name and so switches
    // that behaviour off.
    bool OnFileFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file) override
    {
        names.push_back(file.name);
        folders.push_back(folder);
        if (file.name == abortAt)
            SetAborted();
        return file.name != refuse;
    }
    void ResetResults() override
    {
        // Clears the names only. folders, abortAt and refuse keep their values, so the test sets
        // them itself after each Reset().
        names.clear();
        ++resets;
    }

    std::vector<std::wstring> names;
    std::vector<std::wstring> folders;
    std::wstring abortAt;
    std::wstring refuse;
    int resets = 0;
};

TEST_F(FileSearcherTest, AFileSearcherObjectCountsAndAborts)
{
    struct Case
    {
        const char* what;
        std::wstring abortAt;
        std::wstring refuse;
        unsigned int count;
        std::vector<std::wstring> names;
    };
    // The expected order follows the character codes: the dot first, then capitals, then small
    // letters.
    const std::vector<std::wstring> all = {L".hidden", L"B.TXT", L"a.txt", L"c.dll", L"d.DLL", L"e.dllx", L"noext"};
    const std::vector<Case> cases = {
        {"every file of the folder, none of its subfolders", L"", L"", 7, all},
        {"a refused file is not counted", L"", L"a.txt", 6, all},
        {"the abort flag ends the walk after the entry", L"B.TXT", L"", 2, {L".hidden", L"B.TXT"}},
    };
    CCountingSearcher searcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset() has to come first in each round, because the abort flag of an earlier case would
        // cut this walk short.
        searcher.Reset();
        EXPECT_FALSE(searcher.IsAborted());
        searcher.abortAt = c.abortAt;
        searcher.refuse = c.refuse;
        searcher.folders.clear();
        EXPECT_EQ(searcher.Search(Root(), L"*.*", FilesOnly()), c.count);
        EXPECT_EQ(searcher.names, c.names);
        EXPECT_EQ(searcher.IsAborted(), !c.abortAt.empty());
        for (const std::wstring& folder : searcher.folders)
            EXPECT_EQ(folder, Root());
    }
    // Reset clears the flag first, then the results.
    EXPECT_EQ(searcher.resets, 3);
    searcher.Reset();
    EXPECT_FALSE(searcher.IsAborted());
    EXPECT_TRUE(searcher.names.empty());
    // An aborted searcher stays aborted until reset: the next walk ends after its first entry.
    searcher.abortAt = L"a.txt";
    searcher.refuse.clear();
    EXPECT_EQ(searcher.Search(Root(), L"*.*", FilesOnly()), 3u);
    // The flag left by the first walk is still set, so this one reports .hidden, counts it and
    // ends.
    EXPECT_EQ(searcher.Search(Root(), L"*.*", FilesOnly()), 1u);
    // No reset lies between the two walks, so their names add up: three from the first and one
    // from the second.
    EXPECT_EQ(searcher.names, (std::vector<std::wstring>{L".hidden", L"B.TXT", L"a.txt", L".hidden"}));
}

} // namespace
