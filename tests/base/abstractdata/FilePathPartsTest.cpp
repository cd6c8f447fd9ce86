#include "base/abstractdata/FilePathParts.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& text)
{
    return std::filesystem::path(text).string();
}

TEST(FilePathParts, IsValidFolder)
{
    struct Case
    {
        std::wstring path;
        bool valid;
    };
    const std::vector<Case> cases = {
        {L"/", true},         {L"/a", true},      {L"/data/set 1", true},
        {L"/.hidden", true},  {L"/a/...", true},  {L"/a?b|c", true},
        {L"", false},         {L"a", false},      {L"a/b", false},
        {L"/a/", false},      {L"/a//b", false},  {L"////x", false},
        {L"//server", false}, {L"/a/./b", false}, {L"/a/..", false},
        {L"/../a", false},    {L"/a\\b", false},  {std::wstring(L"/a\0b", 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SFilePathParts::IsValidFolder(c.path), c.valid) << Narrow(c.path);
}

TEST(FilePathParts, NameAndExtensionChecks)
{
    struct Case
    {
        std::wstring text;
        bool invalidName;
        bool invalidExtension;
    };
    const std::vector<Case> cases = {
        {L"", true, false},
        {L"dat", false, false},
        {L"k.za", false, true},
        {L"k:z", true, true},
        {L"a/b", true, true},
        {L"a\\b", true, true},
        {L"a*", true, true},
        {L"a\"b", true, true},
        {L"<>", true, true},
        {L"a|b", true, true},
        {L"a?", true, true},
        {L"a b", false, false},
        {std::wstring(L"a\0", 2), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SFilePathParts::IsInvalidName(c.text), c.invalidName) << Narrow(c.text);
        EXPECT_EQ(SFilePathParts::IsInvalidExtension(c.text), c.invalidExtension) << Narrow(c.text);
    }
}

TEST(FilePathParts, IsValid)
{
    struct Case
    {
        SFilePathParts path;
        bool withExtension;
        bool withoutExtension; // no extension allowed
    };
    const auto parts = [](const wchar_t* folder, const wchar_t* name, const wchar_t* extension) {
        SFilePathParts path;
        path.m_Folder = folder;
        path.m_Name = name;
        path.m_Extension = extension;
        return path;
    };
    const std::vector<Case> cases = {
        {parts(L"/data", L"store", L"kza"), true, true},
        {parts(L"/", L"store", L"kza"), true, true},
        {parts(L"/data", L"store", L""), false, true},
        {parts(L"/data", L"", L"kza"), false, false},
        {parts(L"/data", L"a:b", L"kza"), false, false},
        {parts(L"/data", L":", L"kza"), false, false},
        {parts(L"/data", L"\\", L"kza"), false, false},
        {parts(L"/data", L"a\\b", L"kza"), false, false},
        {parts(L"/data", L"a/b", L"kza"), false, false},
        {parts(L"/data", L"a?", L"kza"), false, false},
        {parts(L"/data", L"store", L"k.za"), false, false},
        {parts(L"/data", L"store", L"k|a"), false, false},
        {parts(L"/data", L"..", L""), false, false},
        {parts(L"/data", L"..", L"kza"), true, true},
        {parts(L"data", L"store", L"kza"), false, false},
        {parts(L"/data/", L"store", L"kza"), false, false},
        {parts(L"/data/../etc", L"store", L"kza"), false, false},
    };
    for (const Case& c : cases) {
        const std::string shown = Narrow(c.path.m_Folder + L"|" + c.path.m_Name + L"|" + c.path.m_Extension);
        EXPECT_EQ(SFilePathParts::IsValid(&c.path, false), c.withExtension) << shown;
        EXPECT_EQ(SFilePathParts::IsValid(&c.path, true), c.withoutExtension) << shown;
    }
    EXPECT_FALSE(SFilePathParts::IsValid(nullptr, true));
}

TEST(FilePathParts, SplitAtLastDot)
{
    struct Case
    {
        std::wstring text, name, extension;
    };
    const std::vector<Case> cases = {
        {L"archive.tar.dat", L"archive.tar", L"dat"},
        {L"README", L"README", L""},
        {L".cfg", L"", L"cfg"},
        {L"end.", L"end", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring name = L"old", extension = L"old";
        SFilePathParts::SplitAtLastDot(c.text, name, extension);
        EXPECT_EQ(name, c.name) << Narrow(c.text);
        EXPECT_EQ(extension, c.extension) << Narrow(c.text);
    }
}

TEST(FilePathParts, ComposeAndBuild)
{
    struct Case
    {
        std::wstring folder, name, extension;
        bool allowEmpty;
        bool composed;
        std::wstring fileName;
        bool built;
        std::wstring fullPath;
    };
    const std::vector<Case> cases = {
        {L"/data", L"scene", L"dat", false, true, L"scene.dat", true, L"/data/scene.dat"},
        {L"/data", L"a", L"", false, false, L"", false, L""},
        {L"/data", L"a", L"", true, true, L"a", true, L"/data/a"},
        {L"/", L"top", L"kza", false, true, L"top.kza", true, L"/top.kza"},
        {L"/data", L"v1.2", L"kza", false, true, L"v1.2.kza", true, L"/data/v1.2.kza"},
        {L"/data", L"", L"dat", true, false, L"", false, L""},
        {L"/data", L"a:b", L"dat", true, false, L"", false, L""},
        {L"/data", L"a", L"k.za", true, false, L"", false, L""},
        {L"data", L"a", L"dat", true, true, L"a.dat", false, L""},
        {L"/data/", L"a", L"dat", true, true, L"a.dat", false, L""},
        // Names that stand for the folder or its parent build no path.
        {L"/data", L".", L"", true, false, L"", false, L""},
        {L"/data", L"..", L"", true, false, L"", false, L""},
        {L"/data", L".", L"x", true, true, L"..x", true, L"/data/..x"},
    };
    for (const Case& c : cases) {
        std::wstring out = L"stale";
        EXPECT_EQ(SFilePathParts::ComposeFileName(out, c.name, c.extension, c.allowEmpty), c.composed)
            << Narrow(c.folder + L"|" + c.name);
        EXPECT_EQ(out, c.fileName);
        out = L"stale";
        EXPECT_EQ(SFilePathParts::BuildFullPath(out, c.folder, c.name, c.extension, c.allowEmpty), c.built)
            << Narrow(c.folder + L"|" + c.name);
        EXPECT_EQ(out, c.fullPath);
    }
}

TEST(FilePathParts, Construction)
{
    struct Case
    {
        std::wstring fileName;
        bool split;
        std::wstring name, extension;
    };
    const std::vector<Case> cases = {
        {L"a.b.c", true, L"a.b", L"c"},
        {L"a.b", false, L"a.b", L""},
        {L"plain", true, L"plain", L""},
        {L"", true, L"", L""},
    };
    for (const Case& c : cases) {
        const SFilePathParts parts(L"/f", c.fileName, c.split);
        EXPECT_EQ(parts.m_Folder, L"/f");
        EXPECT_EQ(parts.m_Name, c.name) << Narrow(c.fileName);
        EXPECT_EQ(parts.m_Extension, c.extension) << Narrow(c.fileName);
    }
    const SFilePathParts archive(L"/store", L"backup.kza", true);
    EXPECT_EQ(archive.GetFileName(), L"backup.kza");
    EXPECT_EQ(archive.GetFullPath(), L"/store/backup.kza");
    const SFilePathParts bad(L"store", L"ba|d.kza", true);
    EXPECT_TRUE(bad.GetFileName().empty());
    EXPECT_TRUE(bad.GetFullPath().empty());
}

TEST(FilePathParts, SetFullPath)
{
    struct Case
    {
        std::wstring fullPath;
        bool split;
        bool result;
        std::wstring folder, name, extension, rebuilt;
    };
    const std::vector<Case> cases = {
        {L"/data/scene.dat", true, true, L"/data", L"scene", L"dat", L"/data/scene.dat"},
        // Without split the old extension stays.
        {L"/data/scene.dat", false, true, L"/data", L"scene.dat", L"ext", L"/data/scene.dat.ext"},
        {L"scene.dat", true, false, L"scene.dat", L"scene", L"dat", L""},
        {L"/scene.dat", true, true, L"/", L"scene", L"dat", L"/scene.dat"},
        {L"/data/README", true, true, L"/data", L"README", L"", L"/data/README"},
        {L"/data/sub\\x.dat", true, true, L"/data/sub", L"x", L"dat", L"/data/sub/x.dat"},
        {L"/data/a:b.dat", true, false, L"/data", L"a:b", L"dat", L""},
        {L"/da//ta/a.dat", true, false, L"/da//ta", L"a", L"dat", L""},
        {L"/data/..", true, false, L"/data", L".", L"", L""},
        {L"/data/", true, false, L"/data", L"", L"", L""},
        {L"", true, false, L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SFilePathParts parts(L"/old", L"old.ext", true);
        std::wstring rebuilt = L"stale";
        EXPECT_EQ(parts.SetFullPath(c.fullPath, c.split, &rebuilt), c.result) << Narrow(c.fullPath);
        EXPECT_EQ(parts.m_Folder, c.folder) << Narrow(c.fullPath);
        EXPECT_EQ(parts.m_Name, c.name) << Narrow(c.fullPath);
        EXPECT_EQ(parts.m_Extension, c.extension) << Narrow(c.fullPath);
        EXPECT_EQ(rebuilt, c.rebuilt) << Narrow(c.fullPath);
    }
}

TEST(FilePathParts, SetFileNameKeepsTheExtensionWithoutSplit)
{
    SFilePathParts parts(L"/f", L"a.kza", true);
    std::wstring composed;
    EXPECT_TRUE(parts.SetFileName(L"b.c", false, &composed));
    EXPECT_EQ(parts.m_Name, L"b.c");
    EXPECT_EQ(parts.m_Extension, L"kza");
    EXPECT_EQ(composed, L"b.c.kza");

    EXPECT_FALSE(parts.SetFileName(L"", true, &composed));
    EXPECT_TRUE(parts.m_Name.empty());
    EXPECT_TRUE(parts.m_Extension.empty());
    EXPECT_TRUE(composed.empty());

    EXPECT_FALSE(parts.SetFileName(L"a<b.txt", true, nullptr));
    EXPECT_EQ(parts.m_Name, L"a<b");
}

TEST(FilePathParts, Exists)
{
    const std::filesystem::path dir = kez::test::TestEnvironment::MakeTempDir("pathparts");
    std::ofstream(dir / "present.dat") << "x";
    const std::wstring folder = dir.wstring();

    bool writable = false;
    EXPECT_TRUE(SFilePathParts(folder, L"present.dat", true).Exists(&writable));
    EXPECT_TRUE(writable);
    EXPECT_TRUE(SFilePathParts(folder, L"present.dat", true).Exists(nullptr));

    writable = true;
    EXPECT_FALSE(SFilePathParts(folder, L"missing.dat", true).Exists(&writable));
    EXPECT_TRUE(writable) << "left untouched for a missing file";

    // The folder itself is no file name, nor is its parent.
    EXPECT_FALSE(SFilePathParts(folder, L".", false).Exists(nullptr));
    EXPECT_FALSE(SFilePathParts(folder + L"/sub/..", L"present.dat", true).Exists(nullptr));
    EXPECT_FALSE(SFilePathParts(folder + L"/", L"present.dat", true).Exists(nullptr));
}

} // namespace
