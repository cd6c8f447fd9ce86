#include "base/utilities/VXmlDocumentHolder.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string RootName(const CVXmlDocumentHolder& holder)
{
    return holder.GetDocument().document_element().name();
}

class VXmlDocumentHolderTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = kez::test::TestEnvironment::MakeTempDir("xml"); }

    fs::path m_dir;
};

} // namespace

TEST_F(VXmlDocumentHolderTest, LoadsFilesAndTexts)
{
    WriteFile(m_dir / "good.xml", "<?xml version=\"1.0\"?><good/>");
    WriteFile(m_dir / "bad.xml", "<good><unclosed></good>");
    WriteFile(m_dir / "empty.xml", "");
    // UTF-16 with a byte-order mark is recognised by the automatic encoding.
    WriteFile(m_dir / "utf16.xml", std::string("\xFF\xFE<\0r\0/\0>\0", 10));

    struct Case
    {
        std::string source;
        int kind;
        bool parsed;
        std::string root;
    };
    const std::vector<Case> cases = {
        {(m_dir / "good.xml").string(), CVXmlDocumentHolder::eSourceFilePath, true, "good"},
        {(m_dir / "utf16.xml").string(), CVXmlDocumentHolder::eSourceFilePath, true, "r"},
        {(m_dir / "bad.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false, ""},
        {(m_dir / "empty.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false, ""},
        {(m_dir / "missing.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false, ""},
        {m_dir.string(), CVXmlDocumentHolder::eSourceFilePath, false, ""},
        {"<text a=\"1\"/>", CVXmlDocumentHolder::eSourceText, true, "text"},
        {"not xml", CVXmlDocumentHolder::eSourceText, false, ""},
        {"<text/>", 2, false, ""},
    };
    for (const Case& c : cases) {
        CVXmlDocumentHolder holder(c.source, c.kind, false);
        EXPECT_EQ(holder.Load(false), c.parsed) << c.source;
        if (c.parsed) {
            EXPECT_EQ(RootName(holder), c.root) << c.source;
        }
        EXPECT_EQ(holder.GetSource(), c.source);
        EXPECT_EQ(holder.GetSourceKind(), c.kind);
    }
}

TEST_F(VXmlDocumentHolderTest, ConstructorLoadsAndOpenReplacesTheSource)
{
    WriteFile(m_dir / "a.xml", "<fromFile/>");
    CVXmlDocumentHolder holder((m_dir / "a.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false);
    EXPECT_EQ(RootName(holder), "fromFile");

    EXPECT_TRUE(holder.Open("<fromText/>", CVXmlDocumentHolder::eSourceText, false));
    EXPECT_EQ(RootName(holder), "fromText");
    EXPECT_EQ(holder.GetSource(), "<fromText/>");
    EXPECT_EQ(holder.GetSourceKind(), CVXmlDocumentHolder::eSourceText);

    EXPECT_FALSE(holder.Open((m_dir / "missing.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false));
    EXPECT_FALSE(holder.GetDocument().first_child()) << "a failed load leaves no earlier document";
}

TEST_F(VXmlDocumentHolderTest, CreateFolderMakesOneMissingLevel)
{
    struct Case
    {
        const char* what;
        fs::path file;
        bool createFolder;
        bool folderAfter;
    };
    const std::vector<Case> cases = {
        {"missing folder, flag set", m_dir / "new" / "f.xml", true, true},
        {"missing folder, flag clear", m_dir / "untouched" / "f.xml", false, false},
        {"two missing levels", m_dir / "one" / "two" / "f.xml", true, false},
    };
    for (const Case& c : cases) {
        CVXmlDocumentHolder holder(c.file.string(), CVXmlDocumentHolder::eSourceFilePath, c.createFolder);
        EXPECT_FALSE(holder.Load(c.createFolder)) << c.what << ": there is no file";
        EXPECT_EQ(fs::is_directory(c.file.parent_path()), c.folderAfter) << c.what;
    }
    EXPECT_FALSE(fs::exists(m_dir / "one")) << "nothing is made when the level above is missing";

    // A file where the folder should be: the folder cannot be tested.
    WriteFile(m_dir / "plain", "x");
    CVXmlDocumentHolder holder((m_dir / "plain" / "sub" / "f.xml").string(), CVXmlDocumentHolder::eSourceFilePath,
                               true);
    EXPECT_FALSE(holder.Load(true));

    // A bare file name lies in the current folder: nothing is created for it.
    CVXmlDocumentHolder bare("kez-no-such-file.xml", CVXmlDocumentHolder::eSourceFilePath, true);
    EXPECT_FALSE(bare.Load(true));
}

TEST_F(VXmlDocumentHolderTest, CreateFolderOpensAFolderItsOwnerMayNotWrite)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the super-user may write every folder";
    const fs::path folder = m_dir / "locked";
    fs::create_directory(folder);
    WriteFile(folder / "f.xml", "<r/>");
    ::chmod(folder.c_str(), 0500);

    CVXmlDocumentHolder holder((folder / "f.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false);
    EXPECT_TRUE(holder.Load(false));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::owner_write, fs::perms::none);

    EXPECT_TRUE(holder.Load(true));
    EXPECT_NE(fs::status(folder).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::others_write, fs::perms::none) << "only the owner's bits";
}

TEST_F(VXmlDocumentHolderTest, RefusesSourcesThatAreNoPlainFiles)
{
    const fs::path fifo = m_dir / "fifo.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    CVXmlDocumentHolder holder(fifo.string(), CVXmlDocumentHolder::eSourceFilePath, false);
    EXPECT_FALSE(holder.Load(false)) << "a FIFO without writer neither blocks nor loads";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(VXmlDocumentHolderTest, RefusesFilesAboveTheCap)
{
    // Sparse files: a small document followed by NULs, which the parser ignores.
    struct Case
    {
        std::uintmax_t size;
        bool parsed;
    };
    const std::vector<Case> cases = {
        {CVXmlDocumentHolder::maxSourceBytes, true},
        {CVXmlDocumentHolder::maxSourceBytes + 1, false},
    };
    for (const Case& c : cases) {
        const fs::path file = m_dir / ("sized-" + std::to_string(c.size) + ".xml");
        WriteFile(file, "<r/>");
        fs::resize_file(file, c.size);
        CVXmlDocumentHolder holder(file.string(), CVXmlDocumentHolder::eSourceFilePath, false);
        EXPECT_EQ(holder.Load(false), c.parsed) << c.size;
    }
    std::string text = "<r/>";
    text.resize(CVXmlDocumentHolder::maxSourceBytes + 1, ' ');
    CVXmlDocumentHolder holder(text, CVXmlDocumentHolder::eSourceText, false);
    EXPECT_FALSE(holder.Load(false));
}

TEST_F(VXmlDocumentHolderTest, ExpandsNoDeclaredEntities)
{
    // An external entity would read another file, an internal one could multiply the
    // document; both stay as literal text.
    const std::string text = "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///etc/passwd\"><!ENTITY big \"xxxxxxxx\">]>"
                             "<r>&ext;&big;&amp;</r>";
    CVXmlDocumentHolder holder(text, CVXmlDocumentHolder::eSourceText, false);
    ASSERT_TRUE(holder.Load(false));
    EXPECT_STREQ(holder.GetDocument().child("r").first_child().value(), "&ext;&big;&");
}

TEST(GetKezApplicationNodesTest, ReadsTheVersionAsStrtolDoes)
{
    struct Case
    {
        const char* attribute;
        std::uint32_t expected;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"version=\"1\"", 1, true},
        {"version=\"  1\"", 1, true},
        {"version=\"0x1\"", 1, true},
        {"version=\"0X01\"", 1, true},
        {"version=\"1x\"", 1, true},    // the digits before the rest count
        {"version=\"01\"", 1, true},    // no octal: base 10 without 0x
        {"version=\"010\"", 10, true},  // ...so 010 is ten
        {"version=\"0x10\"", 16, true}, // and hex after 0x
        {"version=\"2\"", 1, false},
        {"version=\"\"", 0, true},
        {"", 0, true}, // a missing attribute reads as 0
        {"", 1, false},
        {"version=\"-1\"", 0xFFFFFFFF, true},
        {"version=\"4294967297\"", 1, false}, // beyond 32 bits stops at the limit, not wrapping to 1
        {"Version=\"1\"", 1, false},          // names are case-sensitive
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string("<NKEZXML ") + c.attribute + "><KEZApplication n=\"a\"/><KEZApplication n=\"b\"/></NKEZXML>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(text.c_str()));
        EXPECT_EQ(GetKezApplicationNodes(document, c.expected).size(), c.matches ? 2u : 0u)
            << c.attribute << " expected " << c.expected;
    }
}

TEST(GetKezApplicationNodesTest, TakesApplicationsOfEveryMatchingRootInOrder)
{
    const char* text = "<NKEZXML version=\"1\"><KEZApplication n=\"1\"/><Other/><KEZApplication n=\"2\">"
                       "<KEZApplication n=\"nested\"/></KEZApplication></NKEZXML>"
                       "<NKEZXML version=\"2\"><KEZApplication n=\"old\"/></NKEZXML>"
                       "<nkezxml version=\"1\"><KEZApplication n=\"case\"/></nkezxml>"
                       "<Wrapper><NKEZXML version=\"1\"><KEZApplication n=\"deep\"/></NKEZXML></Wrapper>"
                       "<NKEZXML version=\"1\"><KEZApplication n=\"3\"/></NKEZXML>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text));
    std::vector<std::string> names;
    for (pugi::xml_node node : GetKezApplicationNodes(document, 1))
        names.push_back(node.attribute("n").value());
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3"}));

    pugi::xml_document empty;
    EXPECT_TRUE(GetKezApplicationNodes(empty, 1).empty());
}
