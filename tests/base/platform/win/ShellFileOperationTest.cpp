/*
 * Runs copy, move and delete requests on real files and checks both the returned code and what is
 * left on disk. Operate turns lists of paths into the structure the shell call takes, and every
 * test goes through it. The tests cover refused requests, overwriting, renaming on collision with
 * the reported name mappings, and deletion with or without the trash.
 */
#include "base/platform/win/ShellFileOperation.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of its statement, so the content is in the file
// before the function returns.
void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the list form the shell call reads: each path ends with a null and one more null ends the
// list, so two paths a and b become a, null, b, null, null. An empty list holds one null, and
// c_str adds the second.
std::wstring List(const std::vector<fs::path>& paths)
{
    std::wstring list;
    for (const fs::path& path : paths) {
        list += path.wstring();
        list += L'\0';
    }
    list += L'\0';
    return list;
}

// Runs one request and returns its code. With a mappings pointer the caller receives the handle
// and must free it; otherwise it is freed here.
int Operate(UINT function, const std::vector<fs::path>& from, const std::vector<fs::path>& to, FILEOP_FLAGS flags,
            LPVOID* mappings = nullptr)
{
    // Both lists are held in locals because the structure stores only pointers into them.
    const std::wstring sources = List(from);
    const std::wstring destinations = List(to);
    // Zeroed, so that the mapping handle is null and the aborted flag false unless the call sets
    // them.
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = function;
    operation.pFrom = sources.c_str();
    operation.pTo = destinations.c_str();
    operation.fFlags = flags;
    const int result = SHFileOperationW(&operation);
    // Checked for failed requests too: a refusal is reported by the code, not as an abort by the
    // user.
    EXPECT_FALSE(operation.fAnyOperationsAborted);
    if (mappings != nullptr)
        *mappings = operation.hNameMappings;
    else
        SHFreeNameMappings(operation.hNameMappings);
    return result;
}

// All cases share one tree, so each refusal must leave it untouched or the later cases would start
// from something else.
TEST(ShellFileOperation, RefusesWhatItMustNotDo)
{
    const fs::path root = kez::test::TestEnvironment::MakeTempDir("shellop");
    fs::create_directories(root / "to");
    WriteFile(root / "a", "a");
    WriteFile(root / "outside", "outside");
    fs::create_symlink(root / "a", root / "link");
    WriteFile(root / "to" / "taken", "taken");

    struct Case
    {
        const char* what;
        UINT function;
        std::vector<fs::path> from;
        std::vector<fs::path> to;
        FILEOP_FLAGS flags;
        int result;
    };
    // Apart from the case with one destination folder, every request sets FOF_MULTIDESTFILES,
    // which pairs each source with its own full destination path. Two sources with one destination
    // therefore cannot be paired. Copying a file onto itself is refused even with
    // FOF_NOCONFIRMATION, although that flag otherwise permits overwriting.
    const Case cases[] = {
        {"unpaired lists",
         FO_COPY,
         {root / "a", root / "a"},
         {root / "to" / "x"},
         FOF_MULTIDESTFILES,
         int(ERROR_INVALID_PARAMETER)},
        {"one destination folder", FO_COPY, {root / "a"}, {root / "to"}, 0, int(ERROR_INVALID_PARAMETER)},
        {"unknown operation", 4, {root / "a"}, {root / "to" / "x"}, FOF_MULTIDESTFILES, int(ERROR_INVALID_PARAMETER)},
        {"no source", FO_MOVE, {root / "none"}, {root / "to" / "x"}, FOF_MULTIDESTFILES, int(ERROR_FILE_NOT_FOUND)},
        {"no folder", FO_COPY, {root / "a"}, {root / "none" / "x"}, FOF_MULTIDESTFILES, int(ERROR_PATH_NOT_FOUND)},
        {"linked source", FO_COPY, {root / "link"}, {root / "to" / "x"}, FOF_MULTIDESTFILES, int(ERROR_ACCESS_DENIED)},
        {"folder source", FO_MOVE, {root / "to"}, {root / "x"}, FOF_MULTIDESTFILES, int(ERROR_ACCESS_DENIED)},
        {"unconfirmed overwrite",
         FO_MOVE,
         {root / "a"},
         {root / "to" / "taken"},
         FOF_MULTIDESTFILES,
         int(ERROR_ALREADY_EXISTS)},
        {"onto itself",
         FO_COPY,
         {root / "a"},
         {root / "a"},
         FILEOP_FLAGS(FOF_MULTIDESTFILES | FOF_NOCONFIRMATION),
         int(ERROR_ALREADY_EXISTS)},
        {"relative path", FO_COPY, {"a"}, {root / "to" / "x"}, FOF_MULTIDESTFILES, int(ERROR_INVALID_PARAMETER)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Operate(c.function, c.from, c.to, c.flags), c.result) << c.what;
    // Source and occupied destination keep their content, and no destination was created on the
    // way to a refusal.
    EXPECT_EQ(ReadFile(root / "a"), "a");
    EXPECT_EQ(ReadFile(root / "to" / "taken"), "taken");
    EXPECT_FALSE(fs::exists(root / "to" / "x"));
    EXPECT_FALSE(fs::exists(root / "x"));
}

TEST(ShellFileOperation, OverwriteReplacesALinkInsteadOfWritingThroughIt)
{
    const fs::path root = kez::test::TestEnvironment::MakeTempDir("shellop");
    WriteFile(root / "a", "new");
    WriteFile(root / "outside", "outside");
    fs::create_directories(root / "to");
    fs::create_symlink(root / "outside", root / "to" / "a");
    // Copy has to come first, because the move takes the source away.
    for (const UINT function : {FO_COPY, FO_MOVE}) {
        EXPECT_EQ(
            Operate(function, {root / "a"}, {root / "to" / "a"}, FILEOP_FLAGS(FOF_MULTIDESTFILES | FOF_NOCONFIRMATION)),
            0);
        EXPECT_FALSE(fs::is_symlink(root / "to" / "a"));
        EXPECT_EQ(ReadFile(root / "to" / "a"), "new");
        // Opening the destination for writing would have followed the link and put "new" here.
        EXPECT_EQ(ReadFile(root / "outside"), "outside");
        fs::remove(root / "to" / "a");
        // Puts the link back, so the move meets the same situation as the copy did.
        fs::create_symlink(root / "outside", root / "to" / "a");
    }
    // The copy left the source in place, as the second round needed it; only the move removed it.
    EXPECT_FALSE(fs::exists(root / "a"));
}

TEST(ShellFileOperation, RenamesOnCollisionAndReportsTheMappings)
{
    const fs::path root = kez::test::TestEnvironment::MakeTempDir("shellop");
    WriteFile(root / "a.kza", "a");
    WriteFile(root / "b", "b");
    WriteFile(root / "b (2)", "taken");
    LPVOID handle = nullptr;
    // Each file is copied onto its own path, which forces a collision. The number goes before the
    // extension, so a.kza becomes a (2).kza. For b the name b (2) is taken, so the next free one
    // is b (3).
    ASSERT_EQ(Operate(FO_COPY, {root / "a.kza", root / "b"}, {root / "a.kza", root / "b"},
                      FILEOP_FLAGS(FOF_MULTIDESTFILES | FOF_RENAMEONCOLLISION | FOF_WANTMAPPINGHANDLE), &handle),
              0);
    EXPECT_EQ(ReadFile(root / "a (2).kza"), "a");
    EXPECT_EQ(ReadFile(root / "b (3)"), "b");
    ASSERT_NE(handle, nullptr);
    const auto* mappings = static_cast<const SHNAMEMAPPINGHANDLEW*>(handle);
    ASSERT_EQ(mappings->uNumberOfMappings, 2u);
    // The mappings come in the order of the sources and hold full paths, not bare names.
    EXPECT_EQ(std::wstring(mappings->lpSHNameMapping[0].pszOldPath), (root / "a.kza").wstring());
    EXPECT_EQ(std::wstring(mappings->lpSHNameMapping[0].pszNewPath), (root / "a (2).kza").wstring());
    // The length counts characters without the closing null.
    EXPECT_EQ(mappings->lpSHNameMapping[1].cchNewPath, int((root / "b (3)").wstring().size()));
    // Frees the mappings and their strings, so nothing may read them after this.
    SHFreeNameMappings(handle);

    // Without a collision nothing is mapped.
    ASSERT_EQ(
        Operate(FO_MOVE, {root / "b"}, {root / "c"}, FILEOP_FLAGS(FOF_MULTIDESTFILES | FOF_WANTMAPPINGHANDLE), &handle),
        0);
    // The variable still held the freed handle before this move, so the null was written by this
    // request.
    EXPECT_EQ(handle, nullptr);
}

// A delete without undo removes the entry; with undo it lands in the trash beside a record
// of where it came from, and a second entry of the same name gets a free one. Links go
// themselves, never their targets; folders and missing entries are refused.
TEST(ShellFileOperation, DeletesForGoodOrIntoTheTrash)
{
    const fs::path root = kez::test::TestEnvironment::MakeTempDir("shelldelete");
    // XDG_DATA_HOME must be set in the test's environment, since a path cannot be made from a null
    // pointer.
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    fs::create_directories(root / "folder");
    WriteFile(root / "target", "target");
    // A delete has no destination, so the second list stays empty.
    const auto deleteOne = [](const fs::path& path, FILEOP_FLAGS flags) {
        return Operate(FO_DELETE, {path}, {}, flags);
    };

    struct Case
    {
        const char* what;
        std::string name; // created as a file unless it is "folder" or "link"
        FILEOP_FLAGS flags;
        int result;
        // Tells whether the path is absent afterwards, not whether the request succeeded: the
        // missing entry fails and still counts as gone.
        bool gone;
        const char* trashName; // null: not in the trash
    };
    // The two "same" cases depend on their order: the first takes the plain name in the trash, so
    // the second gets "same (2).kza".
    const Case cases[] = {
        {"for good", "plain.kza", 0, 0, true, nullptr},
        {"into the trash", "same.kza", FOF_ALLOWUNDO, 0, true, "same.kza"},
        {"same name again", "same.kza", FOF_ALLOWUNDO, 0, true, "same (2).kza"},
        {"a link, not its target", "link", 0, 0, true, nullptr},
        {"a folder", "folder", FOF_ALLOWUNDO, int(ERROR_ACCESS_DENIED), false, nullptr},
        {"missing", "none.kza", 0, int(ERROR_FILE_NOT_FOUND), true, nullptr},
    };
    for (const Case& c : cases) {
        const fs::path path = root / c.name;
        if (c.name == "link")
            fs::create_symlink(root / "target", path);
        else if (c.name != "folder" && c.name != "none.kza")
            WriteFile(path, c.what);
        // Each file was filled with its case's description, which later tells the two entries of
        // the same name apart.
        EXPECT_EQ(deleteOne(path, c.flags), c.result) << c.what;
        // The link status describes the entry itself; a plain exists on the path would follow a
        // link and answer for its target.
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.gone) << c.what;
        if (c.trashName != nullptr) {
            EXPECT_EQ(ReadFile(trash / "files" / c.trashName), c.what);
            const std::string record = ReadFile(trash / "info" / (std::string(c.trashName) + ".trashinfo"));
            // The match runs from the section line through the original absolute path to the date
            // key. It stops there because the date differs from run to run.
            EXPECT_NE(record.find("[Trash Info]\nPath=" + path.string() + "\nDeletionDate="), std::string::npos)
                << record;
        }
    }
    EXPECT_EQ(ReadFile(root / "target"), "target");
    EXPECT_EQ(Operate(FO_DELETE, {"relative"}, {}, 0), int(ERROR_INVALID_PARAMETER));
}

} // namespace
