/*
 * Checks how a holder loads XML from a file or a text, and how the free functions find, read and
 * change application sections in the loaded document. The holder tests work in a temporary folder
 * and look at which sources are accepted and what is left after a failure; the section tests parse
 * texts in memory. A section is matched by main, function, application version and document
 * version, where readers settle on the last match and writers on the first. Writers change the
 * document in memory, and a copied holder loads its source again instead of taking over such
 * changes.
 */
#include "base/utilities/VXmlDocumentHolder.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as given, which matters for the UTF-16 case with its NULs. The
// stream is a temporary and closes at the end of the statement, so the file is complete when a
// test goes on to load it.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Gives an empty name when nothing is loaded, because pugixml answers calls on a null node with
// empty values.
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
    // The text with a NUL is 16 bytes long, 8 for the first element, 1 for the NUL and 7 for an
    // unclosed tag. It parses only if the part after the NUL is left out. The bytes that load from
    // the UTF-16 file fail as a text, where no encoding is guessed. The last row has well-formed
    // text but a kind that is neither file nor text, and so must fail.
    const std::vector<Case> cases = {
        {(m_dir / "good.xml").string(), CVXmlDocumentHolder::eSourceFilePath, true, "good"},
        {(m_dir / "utf16.xml").string(), CVXmlDocumentHolder::eSourceFilePath, true, "r"},
        {(m_dir / "bad.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false, ""},
        {(m_dir / "empty.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false, ""},
        {(m_dir / "missing.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false, ""},
        {m_dir.string(), CVXmlDocumentHolder::eSourceFilePath, false, ""},
        {"<text a=\"1\"/>", CVXmlDocumentHolder::eSourceText, true, "text"},
        {"not xml", CVXmlDocumentHolder::eSourceText, false, ""},
        // A text ends at its first NUL and is UTF-8 whatever its first bytes look like.
        {std::string("<first/>\0<second", 16), CVXmlDocumentHolder::eSourceText, true, "first"},
        {std::string("\xFF\xFE<\0r\0/\0>\0", 10), CVXmlDocumentHolder::eSourceText, false, ""},
        {"\xEF\xBB\xBF<bom/>", CVXmlDocumentHolder::eSourceText, true, "bom"},
        {"<text/>", 2, false, ""},
    };
    for (const Case& c : cases) {
        // The constructor already loads the source, so Load repeats the work here and must come to
        // the same answer. Source and kind are kept after a failure too, which is what makes
        // another attempt possible.
        CVXmlDocumentHolder holder(c.source, c.kind, false);
        EXPECT_EQ(holder.Load(false), c.parsed) << c.source;
        if (c.parsed)
            EXPECT_EQ(RootName(holder), c.root) << c.source;
        else
            EXPECT_FALSE(holder.GetDocument().first_child()) << c.source << ": nothing of a failed parse is kept";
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

    // The holder contains a good document at this point, so the check that follows would notice if
    // the failed Open had left it in place.
    EXPECT_FALSE(holder.Open((m_dir / "missing.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false));
    EXPECT_FALSE(holder.GetDocument().first_child()) << "a failed load leaves no earlier document";
}

TEST_F(VXmlDocumentHolderTest, CopiesLoadTheSourceAnew)
{
    WriteFile(m_dir / "a.xml", "<fromFile/>");
    CVXmlDocumentHolder file((m_dir / "a.xml").string(), CVXmlDocumentHolder::eSourceFilePath, false);
    CVXmlDocumentHolder text("<fromText/>", CVXmlDocumentHolder::eSourceText, false);
    // Changes to the document that did not reach the source are not copied.
    text.GetDocument().child("fromText").append_attribute("changed") = "1";

    const CVXmlDocumentHolder copy(text);
    EXPECT_EQ(copy.GetSource(), "<fromText/>");
    EXPECT_EQ(copy.GetSourceKind(), CVXmlDocumentHolder::eSourceText);
    EXPECT_EQ(RootName(copy), "fromText");
    EXPECT_FALSE(copy.GetDocument().child("fromText").attribute("changed"));

    // Begins with another kind and another document, so both must be seen to change with the
    // assignment.
    CVXmlDocumentHolder assigned("<other/>", CVXmlDocumentHolder::eSourceText, false);
    assigned = file;
    EXPECT_EQ(assigned.GetSourceKind(), CVXmlDocumentHolder::eSourceFilePath);
    EXPECT_EQ(RootName(assigned), "fromFile");
    const CVXmlDocumentHolder& self = assigned;
    // An assignment takes over the source and loads it again. Assigning a holder to itself must
    // therefore not clear the source before it is read.
    assigned = self;
    EXPECT_EQ(RootName(assigned), "fromFile");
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
        // The constructor gets the same flag as Load, so the folder may already be made here. Load
        // must still report false, because making the folder does not make the file.
        CVXmlDocumentHolder holder(c.file.string(), CVXmlDocumentHolder::eSourceFilePath, c.createFolder);
        EXPECT_FALSE(holder.Load(c.createFolder)) << c.what << ": there is no file";
        // Looks at the direct parent of the file. With two missing levels that is the inner
        // folder, and the check after the loop makes sure that the outer one was not left behind
        // either.
        EXPECT_EQ(fs::is_directory(c.file.parent_path()), c.folderAfter) << c.what;
    }
    EXPECT_FALSE(fs::exists(m_dir / "one")) << "nothing is made when the level above is missing";

    // A file where the folder should be: the folder cannot be tested.
    WriteFile(m_dir / "plain", "x");
    // The folder would have to lie below a plain file, which no file system call can provide, so
    // loading has to fail instead of going on as if the folder were there.
    CVXmlDocumentHolder holder((m_dir / "plain" / "sub" / "f.xml").string(), CVXmlDocumentHolder::eSourceFilePath,
                               true);
    EXPECT_FALSE(holder.Load(true));

    // A bare file name lies in the current folder: nothing is created for it.
    CVXmlDocumentHolder bare("kez-no-such-file.xml", CVXmlDocumentHolder::eSourceFilePath, true);
    EXPECT_FALSE(bare.Load(true));
    WriteFile(m_dir / "bare.xml", "<bare/>");
    const fs::path before = fs::current_path();
    fs::current_path(m_dir);
    CVXmlDocumentHolder present("bare.xml", CVXmlDocumentHolder::eSourceFilePath, true);
    // The result is stored and checked later, because the current folder belongs to the whole
    // process: it is set back before the checks, so that a failing one cannot leave it changed for
    // later tests.
    const bool loaded = present.Load(true);
    fs::current_path(before);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(RootName(present), "bare");
}

TEST_F(VXmlDocumentHolderTest, CreateFolderOpensAFolderItsOwnerMayNotWrite)
{
    // For the super-user the permission bits do not hold back writing, so the folder would not
    // count as locked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the super-user may write every folder";
    const fs::path folder = m_dir / "locked";
    fs::create_directory(folder);
    // Written before the mode is lowered to 0500, since the owner can no longer add files to the
    // folder after that.
    WriteFile(folder / "f.xml", "<r/>");
    ::chmod(folder.c_str(), 0500);

    // Loads without the flag first. Reading needs no write permission, so this succeeds, and the
    // mode must be as before; only the later call with the flag may add the owner's write bit.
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
    // Taken before the holder is made, because the constructor loads as well and could already
    // hang there. A plain open of a FIFO for reading blocks until some process opens it for
    // writing.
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
    // The cap itself is still allowed: a file of exactly maxSourceBytes loads, one byte more is
    // refused.
    const std::vector<Case> cases = {
        {CVXmlDocumentHolder::maxSourceBytes, true},
        {CVXmlDocumentHolder::maxSourceBytes + 1, false},
    };
    for (const Case& c : cases) {
        const fs::path file = m_dir / ("sized-" + std::to_string(c.size) + ".xml");
        WriteFile(file, "<r/>");
        // Extending a file this way fills it with NULs, so the content stays the 4 bytes of the
        // element while the size reaches the cap.
        fs::resize_file(file, c.size);
        CVXmlDocumentHolder holder(file.string(), CVXmlDocumentHolder::eSourceFilePath, false);
        EXPECT_EQ(holder.Load(false), c.parsed) << c.size;
    }
    std::string text = "<r/>";
    // Padded with blanks, which may follow the root element in XML. The text would parse if it
    // were shorter, so the refusal comes from its length. The cap holds for texts as well as for
    // files.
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
    // The document type is accepted and the load succeeds, but its declarations have no effect.
    // The third reference is one of the entities that XML itself defines, so it is still decoded
    // and leaves a plain ampersand at the end of the expected text.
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
    // The attribute is read as a signed number and compared by its 32 bits, so -1 matches
    // 0xFFFFFFFF. The value 4294967297 is 2 to the power of 32 plus 1; cut down to 32 bits it
    // would be 1 and match by mistake, but it stops at the limit instead.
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
        // The root holds two applications, so a match yields both and a wrong version yields an
        // empty list.
        EXPECT_EQ(GetKezApplicationNodes(document, c.expected).size(), c.matches ? 2u : 0u)
            << c.attribute << " expected " << c.expected;
    }
}

TEST(GetKezApplicationNodesTest, TakesApplicationsOfEveryMatchingRootInOrder)
{
    // Several elements stand side by side at the top, which pugixml accepts. The first root gives
    // 1 and 2, the last gives 3. Left out are the application nested in another one, the root of
    // version 2, the root written in small letters and the root inside a wrapper, so only direct
    // children of matching top-level roots count.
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

TEST(ReadXmlIntegerTest, ReadsAsStrtolDoes)
{
    struct Case
    {
        const char* text;
        std::int32_t value;
    };
    // Reading goes blanks, sign, optional 0x, digits, and stops at the first character that does
    // not fit. So a sign before the prefix counts and gives -16, while a blank after the sign
    // leaves no digits and gives 0. A leading 0 alone does not mean octal: 010 is 10. Values out
    // of range stop at the nearer limit, so 0xFFFFFFFF gives INT32_MAX and not -1, even for a row
    // of nines too long for 64 bits. Null reads as 0.
    const std::vector<Case> cases = {
        {nullptr, 0},
        {"", 0},
        {"1", 1},
        {" \t\n1", 1},
        {"+7", 7},
        {"-5", -5},
        {"12abc", 12},
        {"abc", 0},
        {"- 1", 0},
        {"010", 10},
        {"0x1F", 31},
        {"0X1f", 31},
        {" -0x10", -16},
        {"0x", 0},
        {"0xg", 0},
        {"-", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483649", INT32_MIN},
        {"0xFFFFFFFF", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
    };
    // The message replaces a null text by a word, because a null char pointer must not be written
    // to a stream.
    for (const Case& c : cases)
        EXPECT_EQ(ReadXmlInteger(c.text), c.value) << (c.text ? c.text : "null");
}

namespace {

// One section request: main "M", function "F", application version 1, document version 1.
pugi::xml_node Find(const CVXmlDocumentHolder& holder)
{
    // The node is a handle into the holder's document, so it may be used only while that holder
    // lives and keeps its document. The tests therefore name their holders instead of passing
    // temporaries.
    return FindKezApplicationData(holder, "M", "F", 1, 1);
}

CVXmlDocumentHolder Holder(const std::string& text)
{
    // Returned without a copy, as C++17 builds the result in place. Load is not called here; the
    // constructor has parsed the text.
    return CVXmlDocumentHolder(text, CVXmlDocumentHolder::eSourceText, false);
}

} // namespace

TEST(KezApplicationSectionsTest, MatchRules)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool found;
    };
    // Builds a document with one root and one application from their attribute texts, so a table
    // row shows only what differs from the matching case. The info value 7 lets the test see that
    // the right section was read.
    const auto section = [](const std::string& root, const std::string& application) {
        return "<NKEZXML " + root + "><KEZApplication " + application +
               "><ApplicationData info=\"7\"/></KEZApplication></NKEZXML>";
    };
    const std::string match = "main=\"M\" func=\"F\" version=\"1\"";
    // Versions are read as numbers: a blank before 1.0 and the rest after the 1 do no harm, 0x10
    // is 16 and not 10, and a missing version is 0. Main and function are compared as they stand,
    // so a small letter or a trailing blank is a mismatch. The last row cuts off 10 characters,
    // which is just the closing tag of the root: the section is complete in the text, yet nothing
    // of it may be found.
    const std::vector<Case> cases = {
        {"all equal", section("version=\"1\"", match), true},
        {"document version in hex", section("version=\"0x1\"", match), true},
        {"document version with blanks and rest", section("version=\" 1.0\"", match), true},
        {"other document version", section("version=\"2\"", match), false},
        {"document version missing", section("", match), false},
        {"document version -1", section("version=\"-1\"", match), false},
        {"application version in hex", section("version=\"1\"", "main=\"M\" func=\"F\" version=\"0X01\""), true},
        {"application version 10 in hex", section("version=\"1\"", "main=\"M\" func=\"F\" version=\"0x10\""), false},
        {"application version missing", section("version=\"1\"", "main=\"M\" func=\"F\""), false},
        {"main in other case", section("version=\"1\"", "main=\"m\" func=\"F\" version=\"1\""), false},
        {"main missing", section("version=\"1\"", "func=\"F\" version=\"1\""), false},
        {"function with a blank", section("version=\"1\"", "main=\"M\" func=\"F \" version=\"1\""), false},
        {"other root name",
         "<nkezxml version=\"1\"><KEZApplication " + match + "><ApplicationData/></KEZApplication></nkezxml>", false},
        {"root not at the top", "<Top>" + section("version=\"1\"", match) + "</Top>", false},
        {"no ApplicationData",
         "<NKEZXML version=\"1\"><KEZApplication " + match + "><Other/></KEZApplication></NKEZXML>", false},
        {"ApplicationData after another element",
         "<NKEZXML version=\"1\"><KEZApplication " + match +
             "><Other/><ApplicationData info=\"7\"/></KEZApplication></NKEZXML>",
         true},
        {"second root matches",
         "<NKEZXML version=\"2\"><KEZApplication " + match + "><ApplicationData/></KEZApplication></NKEZXML>" +
             section("version=\"1\"", match),
         true},
        // Cut short after the section: what was parsed before the error is not kept.
        {"not parsed", section("version=\"1\"", match).substr(0, section("version=\"1\"", match).size() - 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVXmlDocumentHolder holder = Holder(c.text);
        EXPECT_EQ(static_cast<bool>(Find(holder)), c.found);
        // For the row with two roots the first has the wrong version and no info, so the 7 can
        // only come from the second.
        EXPECT_EQ(GetKezApplicationInfo(holder, "M", "F", 1, 1), c.found ? "7" : "");
        EXPECT_EQ(GetKezApplicationDataValue(holder, "M", "F", 1, 1), "") << "an element has no value of its own";
    }

    // Missing attributes read as the empty text and 0.
    const CVXmlDocumentHolder bare = Holder("<NKEZXML><KEZApplication><ApplicationData/></KEZApplication></NKEZXML>");
    // Asking for empty names and zeros therefore finds a section without attributes. With 1 as the
    // last argument, the document version, the missing attribute reads as 0 and no longer fits.
    EXPECT_TRUE(FindKezApplicationData(bare, "", "", 0, 0));
    EXPECT_FALSE(FindKezApplicationData(bare, "", "", 0, 1));
    // Signed application versions.
    const CVXmlDocumentHolder negative = Holder(section("version=\"1\"", "main=\"M\" func=\"F\" version=\"-0x2\""));
    // The text -0x2 reads as -2, so the application version is compared with its sign.
    EXPECT_TRUE(FindKezApplicationData(negative, "M", "F", -2, 1));
    // An empty document.
    const CVXmlDocumentHolder empty = Holder("");
    EXPECT_FALSE(Find(empty));
    EXPECT_EQ(GetKezApplicationInfo(empty, "M", "F", 1, 1), "");
}

TEST(KezApplicationSectionsTest, ReadersTakeTheLastMatchWritersTheFirst)
{
    const std::string first = "<KEZApplication main=\"M\" func=\"F\" version=\"1\"><ApplicationData info=\"A\" "
                              "flag=\"a\"><Value>a</Value><Item at=\"a\"/></ApplicationData></KEZApplication>";
    const std::string second = "<KEZApplication main=\"M\" func=\"F\" version=\"1\"><ApplicationData info=\"B\" "
                               "flag=\"b\"><Value>b</Value><Item at=\"b\"/></ApplicationData></KEZApplication>";
    const std::string other = "<KEZApplication main=\"M\" func=\"G\" version=\"1\"><ApplicationData info=\"C\"/>"
                              "</KEZApplication>";
    // The two matching sections lie in different roots, with one for another function between
    // them. The last match thus has to be sought over all roots, and the section for G must not be
    // taken for it.
    CVXmlDocumentHolder holder =
        Holder("<NKEZXML version=\"1\">" + first + other + "</NKEZXML><NKEZXML version=\"1\">" + second + "</NKEZXML>");
    EXPECT_EQ(GetKezApplicationInfo(holder, "M", "F", 1, 1), "B");
    EXPECT_STREQ(Find(holder).child_value("Value"), "b");

    // Each of the four writers changes another part, so one look at the first section shows them
    // all, and one that went to the second would be noticed by the readers below.
    EXPECT_TRUE(SetKezApplicationInfo(holder, "M", "F", 1, 1, "X"));
    EXPECT_TRUE(SetKezApplicationAttribute(holder, "M", "F", 1, 1, "flag", "x"));
    EXPECT_TRUE(SetKezApplicationElementValue(holder, "M", "F", 1, 1, "Value", "x"));
    EXPECT_TRUE(SetKezApplicationChildAttribute(holder, "M", "F", 1, 1, "Item", "at", "x"));
    // The child function of pugixml returns the first element of a name, so this path leads to the
    // first section without using the functions under test.
    const pugi::xml_node written =
        holder.GetDocument().child("NKEZXML").child("KEZApplication").child("ApplicationData");
    EXPECT_STREQ(written.attribute("info").value(), "X");
    EXPECT_STREQ(written.attribute("flag").value(), "x");
    EXPECT_STREQ(written.child_value("Value"), "x");
    EXPECT_STREQ(written.child("Item").attribute("at").value(), "x");
    // The readers still see the second section, untouched.
    EXPECT_EQ(GetKezApplicationInfo(holder, "M", "F", 1, 1), "B");
    EXPECT_STREQ(Find(holder).child("Item").attribute("at").value(), "b");

    // A last match without "ApplicationData" hides the earlier ones from the readers only.
    CVXmlDocumentHolder hidden =
        Holder("<NKEZXML version=\"1\">" + first + "<KEZApplication main=\"M\" func=\"F\" version=\"1\"/></NKEZXML>");
    // The readers settle on the last matching application before they look for its data. They do
    // not fall back to the earlier one, so the result is empty although the first section has an
    // info.
    EXPECT_FALSE(Find(hidden));
    EXPECT_EQ(GetKezApplicationInfo(hidden, "M", "F", 1, 1), "");
    EXPECT_TRUE(SetKezApplicationInfo(hidden, "M", "F", 1, 1, "X"));
    EXPECT_STREQ(hidden.GetDocument()
                     .child("NKEZXML")
                     .child("KEZApplication")
                     .child("ApplicationData")
                     .attribute("info")
                     .value(),
                 "X");
}

TEST(KezApplicationSectionsTest, WritersCreateNothing)
{
    // Has one element for each situation a writer can meet: no content, a text, a nested element,
    // a CDATA section and an element without attributes. The section has a flag but no info, so
    // setting the info must leave it unchanged.
    const std::string text = "<NKEZXML version=\"1\"><KEZApplication main=\"M\" func=\"F\" version=\"1\">"
                             "<ApplicationData flag=\"0\"><Empty/><Text>old</Text><Nested><Inner/></Nested>"
                             "<Data><![CDATA[old]]></Data><Item/></ApplicationData></KEZApplication></NKEZXML>";
    struct Case
    {
        const char* what;
        std::function<bool(CVXmlDocumentHolder&)> write;
        bool result;
        const char* after; // the written section, or null when it is unchanged
    };
    // The result tells whether the section was found, not whether something was written: a missing
    // attribute or child still gives true. The element writer differs in that a missing element
    // gives false. The nested element gives true and stays, since its first child is an element,
    // which takes no text. CDATA keeps its form and changes its content. The one thing that is
    // made is the text inside an empty element. The last four rows miss the section by one key
    // each: application version, function, main and document version.
    const std::vector<Case> cases = {
        {"an empty element gets a text",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationElementValue(h, "M", "F", 1, 1, "Empty", "new"); }, true,
         "<Empty>new</Empty>"},
        {"a text is replaced",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationElementValue(h, "M", "F", 1, 1, "Text", "new"); }, true,
         "<Text>new</Text>"},
        {"a CDATA section is replaced",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationElementValue(h, "M", "F", 1, 1, "Data", "new"); }, true,
         "<Data><![CDATA[new]]></Data>"},
        {"a nested element stays",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationElementValue(h, "M", "F", 1, 1, "Nested", "new"); }, true,
         nullptr},
        {"a missing element is not made",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationElementValue(h, "M", "F", 1, 1, "Missing", "new"); },
         false, nullptr},
        {"a missing attribute is not made",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationAttribute(h, "M", "F", 1, 1, "other", "1"); }, true,
         nullptr},
        {"an existing attribute is set",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationAttribute(h, "M", "F", 1, 1, "flag", "1"); }, true,
         "flag=\"1\""},
        {"a missing info is not made",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationInfo(h, "M", "F", 1, 1, "5"); }, true, nullptr},
        {"a missing child attribute is not made",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationChildAttribute(h, "M", "F", 1, 1, "Item", "a", "1"); },
         true, nullptr},
        {"a missing child is not made",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationChildAttribute(h, "M", "F", 1, 1, "None", "a", "1"); },
         true, nullptr},
        {"no section: element",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationElementValue(h, "M", "F", 2, 1, "Empty", "new"); }, false,
         nullptr},
        {"no section: attribute",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationAttribute(h, "M", "G", 1, 1, "flag", "1"); }, false,
         nullptr},
        {"no section: child attribute",
         [](CVXmlDocumentHolder& h) { return SetKezApplicationChildAttribute(h, "N", "F", 1, 1, "Item", "a", "1"); },
         false, nullptr},
        {"no section: info", [](CVXmlDocumentHolder& h) { return SetKezApplicationInfo(h, "M", "F", 1, 2, "5"); },
         false, nullptr},
    };
    // Raw format without declaration adds no line breaks or indents, so that two documents can be
    // compared as strings.
    const auto save = [](const CVXmlDocumentHolder& holder) {
        std::ostringstream out;
        holder.GetDocument().save(out, "", pugi::format_raw | pugi::format_no_declaration);
        return out.str();
    };
    // The baseline is parsed and saved in the same way as the cases, so differences between the
    // literal and the way pugixml writes it do not count as changes.
    const std::string unchanged = save(Holder(text));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new holder for each case, so that no write is seen by a later one.
        CVXmlDocumentHolder holder = Holder(text);
        EXPECT_EQ(c.write(holder), c.result);
        const std::string saved = save(holder);
        if (c.after == nullptr)
            EXPECT_EQ(saved, unchanged);
        else
            EXPECT_NE(saved.find(c.after), std::string::npos) << saved;
    }

    CVXmlDocumentHolder empty = Holder("");
    // Empty names and zeros would match a section without attributes, as the match rules show.
    // Here there is no section at all, so the writers must report false, and the last check makes
    // sure that they did not add one.
    EXPECT_FALSE(SetKezApplicationElementValue(empty, "", "", 0, 0, "Empty", "x"));
    EXPECT_FALSE(SetKezApplicationAttribute(empty, "", "", 0, 0, "flag", "x"));
    EXPECT_FALSE(SetKezApplicationChildAttribute(empty, "", "", 0, 0, "Item", "a", "x"));
    EXPECT_FALSE(SetKezApplicationInfo(empty, "", "", 0, 0, "x"));
    EXPECT_FALSE(empty.GetDocument().first_child());
}
