/*
 * Writes data units to the fixture's scene through the engine and reads them back through
 * CVDBFile, as tokens and as raw bytes. Reading follows a fixed path: open, choose the mode with
 * ReadForTokens, Seek to a unit, then read until IsEOU. The units lie one after another in a
 * single virtual file, so positions in a later unit count the sizes of those before it. Further
 * tests cover the version unit, history, pictures, keywords, references and attribute writes, and
 * calls that go to the engine through the session.
 */
#include "FilePoolFixture.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/EngineCall.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/platform/kezdbi/VDBFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using kez::test::FilePoolFixture;
using namespace kez::engine;
using Bytes = std::vector<std::uint8_t>;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr std::size_t kChunk = kContentChunkSize;

// A linear congruential generator: the same size and seed give the same bytes, so a failure can be
// repeated. The top byte is used because the low bits of such a generator repeat after few steps,
// and the unsigned overflow is a defined wrap.
Bytes Pattern(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// Wraps bytes as a unit that the engine pulls through a reader. Data and position sit in shared
// pointers because the reader outlives this function, and its copies must share one position. A
// unit of 100 bytes read with a size of 64 gives 64, then 36, then 0 for the end.
NewUnit Unit(Bytes bytes, bool tokens, std::vector<std::string> attributes = {})
{
    NewUnit unit;
    unit.header.tokens = tokens;
    unit.header.attributes = std::move(attributes);
    auto data = std::make_shared<Bytes>(std::move(bytes));
    auto position = std::make_shared<std::size_t>(0);
    unit.reader = [data, position](void* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, data->size() - *position);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n != 0)
            std::memcpy(buffer, data->data() + *position, n);
        *position += n;
        return static_cast<long>(n);
    };
    return unit;
}

// userData must point to a set of strings, and path must not be null. Each hit becomes
// "folder|name", and the set makes the comparison independent of the order of enumeration.
bool Collect(const char* path, const VDBFD* record, void* userData)
{
    static_cast<std::set<std::string>*>(userData)->insert(std::string(path) + "|" + record->name);
    return true;
}

} // namespace

// The scene of the fixture gets three data units: raw bytes of more than one chunk, a token
// unit whose binary token spans a chunk boundary, and a malformed token unit.
class VDBFileUnitsTest : public FilePoolFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FilePoolFixture::SetUp());
        ASSERT_TRUE(m_db.GetEngineSession(m_engine, m_session));
        // Set before the units are written: the version tag and the history entry of that write
        // are later expected to carry this name and version.
        m_db.SetAppInfo("kez", DBVERSION(4, 2, 0, 0, false), "");
        // Two full chunks and 100 bytes make three fragments, so reading this unit crosses two
        // chunk boundaries.
        m_raw = Pattern(2 * kChunk + 100, 1);
        // Longer than a chunk by itself, so the binary token must cross a boundary wherever it
        // starts in the unit.
        m_binary = Pattern(kChunk + 7, 2);
        TOK::CTokenWriter writer;
        writer.Open(TOK::tokDocument);
        writer.Open(TOK::tokName);
        writer.Data("AB", 2);
        writer.Close(TOK::tokName);
        writer.Binary(m_binary.data(), m_binary.size());
        writer.Open(TOK::tokValue);
        writer.Close(TOK::tokValue);
        writer.Close(TOK::tokDocument);
        m_tokens = writer.Bytes();
        // Tests address the units by their place in this list: 0 raw, 1 tokens, 2 malformed. A new
        // unit put in between would shift them, and the version unit at 3 too.
        std::vector<NewUnit> units;
        units.push_back(Unit(m_raw, false, {"RAW"}));
        units.push_back(Unit(m_tokens, true, {"SCENE", "second"}));
        units.push_back(Unit({0x01, 0x03, 0x00, 0x09}, true));
        DBERROR error;
        ASSERT_TRUE(m_engine->WriteUnits(m_session, m_scene, units, std::nullopt, {}, error)) << error.GetText();
    }

    std::shared_ptr<IServerEngine> m_engine;
    SessionId m_session = 0;
    Bytes m_raw;
    Bytes m_binary;
    Bytes m_tokens;
};

TEST_F(VDBFileUnitsTest, UnitTableAndSeekingByKindOfUnit)
{
    CVDBFile file(&m_db);
    // Seeking needs an open file, so this fails before any unit number is looked at.
    EXPECT_EQ(file.Seek(0, 0, false), -32767);
    ASSERT_EQ(file.Open(m_scene), 0) << Describe(m_db);
    const auto& table = file.GetUnitTable();
    // Three units were written. The fourth is the version unit, which the engine adds at the end
    // and marks with its own flag.
    ASSERT_EQ(file.GetUnitCount(), 4u);
    EXPECT_EQ(table[0].size, m_raw.size());
    EXPECT_EQ(table[0].attributes, std::vector<std::string>{"RAW"});
    EXPECT_FALSE(table[0].tokens);
    EXPECT_EQ(table[1].attributes, (std::vector<std::string>{"SCENE", "second"}));
    EXPECT_TRUE(table[1].tokens);
    EXPECT_EQ(table[3].flag, UnitHeader::kVersionUnitFlag);
    EXPECT_EQ(file.GetFragmentCount(0), 3);
    EXPECT_EQ(file.GetFragmentCount(1), 2);
    // Valid indices run from 0 to 3, so 4 is one past the end.
    EXPECT_EQ(file.GetFragmentCount(4), -1);

    struct SCase
    {
        std::uint32_t unit;
        bool forTokens;
        int result;
    };
    // The version unit at 3 can be read as raw bytes but not for tokens, like the raw unit at 0.
    // Unit 4 does not exist, which is a different error from a unit of the wrong kind.
    const std::vector<SCase> cases = {
        {0, true, CVDBFile::errNoTokenUnit},        {1, true, 0},  {3, true, CVDBFile::errNoTokenUnit},
        {4, true, EngineError::errInvalidPosition}, {0, false, 0}, {3, false, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_TRUE(file.ReadForTokens(c.forTokens));
        // A successful Seek is expected to leave 0, so an error from the case before must be gone
        // first.
        m_db.ClearLastError();
        EXPECT_EQ(file.Seek(c.unit, 0, false), c.result);
        EXPECT_EQ(m_db.GetLastError(), c.result);
        // After a failed Seek the file counts as being at the end of a unit, so a loop that reads
        // until IsEOU does not start.
        EXPECT_EQ(file.IsEOU(), c.result != 0);
    }
    // Unit 1 exists and suits the mode, so it is the second argument, 5, that is refused.
    EXPECT_EQ(file.Seek(1, 5, false), EngineError::errInvalidPosition);
    // A raw unit positioned for raw bytes cannot be read for tokens.
    ASSERT_TRUE(file.ReadForTokens(false));
    ASSERT_EQ(file.Seek(0, 0, false), 0);
    // The refused switch also gives up the position in the unit.
    EXPECT_FALSE(file.ReadForTokens(true));
    EXPECT_TRUE(file.IsEOU());
    // A container has no units; closing forgets them.
    CVDBFile folder(&m_db);
    ASSERT_EQ(folder.Open(m_show), 0);
    EXPECT_EQ(folder.GetUnitCount(), 0u);
    file.Close();
    EXPECT_EQ(file.GetUnitCount(), 0u);
}

TEST_F(VDBFileUnitsTest, TokensComeAsTheConsoleReadsThem)
{
    CVDBFile file(&m_db);
    ASSERT_EQ(file.Open(m_scene), 0);
    ASSERT_EQ(file.Seek(1, 0, false), 0);
    EXPECT_TRUE(file.ReadForTokens(true));
    std::vector<std::uint32_t> tokens;
    std::string nameData;
    Bytes binary;
    std::uint32_t lastBlock = 0;
    // Every turn reads one token. Data and binary content do not come as tokens of their own and
    // have to be fetched with Read before the next turn.
    while (!file.IsEOU()) {
        const std::uint32_t t = file.ReadNextTokenEx();
        tokens.push_back(t);
        FileState state;
        // The returned block may stay the same from token to token but must not go back.
        const std::uint32_t block = file.GetFileStatus(state);
        EXPECT_GE(block, lastBlock);
        lastBlock = block;
        EXPECT_EQ(state.unit, 1);
        // Unit 1 starts where the raw unit ends, so its position in the virtual file is the raw
        // size plus the position in the unit.
        EXPECT_EQ(state.position, m_raw.size() + state.unitPosition);
        EXPECT_EQ(block, state.position / FileState::kBlockSize);
        if (t == TOK::tokBinary) {
            // The size is known once the binary token has been read. A single Read must then
            // deliver the whole content, although it spans two chunks.
            binary.resize(file.GetBinarySize());
            EXPECT_EQ(file.Read(binary.data(), static_cast<std::uint32_t>(binary.size())), binary.size());
        } else if (t == TOK::tokName) {
            char byte = 0;
            // A next token of 0 means that data follows rather than a token. The loop takes "A"
            // and "B" and stops before the closing token of the name, which the outer loop then
            // reads.
            while (file.GetNextToken() == 0 && file.Read(&byte, 1) == 1)
                nameData += byte;
        }
    }
    // The closing of the binary token is missing because it has none. The value token is opened
    // and closed without data.
    EXPECT_EQ(tokens, (std::vector<std::uint32_t>{TOK::tokDocument, TOK::tokName, TOK::closingOf(TOK::tokName),
                                                  TOK::tokBinary, TOK::tokValue, TOK::closingOf(TOK::tokValue),
                                                  TOK::closingOf(TOK::tokDocument)}));
    EXPECT_EQ(nameData, "AB");
    EXPECT_EQ(binary, m_binary);
    EXPECT_EQ(file.GetVirtualFilePos(), m_raw.size() + m_tokens.size());
    // Reading on at the end gives tokNone and does not throw, unlike the malformed unit and the
    // closed file below.
    EXPECT_EQ(file.ReadNextTokenEx(), TOK::tokNone);

    // A malformed unit throws while being read and leaves a last error.
    ASSERT_EQ(file.Seek(2, 0, false), 0);
    // The first token of the unit is still good. The error shows only when reading reaches the bad
    // part.
    EXPECT_EQ(file.ReadNextTokenEx(), TOK::tokName);
    EXPECT_THROW(file.ReadNextTokenEx(), TOK::CTokenStreamError);
    EXPECT_NE(file.GetLastError(), 0);
    // Nothing positioned: no tokens.
    file.Close();
    EXPECT_THROW(file.ReadNextTokenEx(), std::runtime_error);
    EXPECT_TRUE(file.IsEOU());
}

TEST_F(VDBFileUnitsTest, RawUnitsReadInChunks)
{
    CVDBFile file(&m_db);
    ASSERT_EQ(file.Open(m_scene), 0);
    // Chosen before the first Seek and kept for both units, so the token unit, too, is delivered
    // as its plain bytes.
    ASSERT_TRUE(file.ReadForTokens(false));
    for (std::uint32_t unit : {0u, 1u}) {
        SCOPED_TRACE(unit);
        ASSERT_EQ(file.Seek(unit, 0, false), 0);
        Bytes read;
        std::vector<std::uint8_t> buffer(70000);
        while (!file.IsEOU()) {
            const std::uint32_t n = file.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
            // Read may return less than asked for, but never 0 before the end of the unit. The
            // ASSERT also keeps the loop from running forever if it did.
            ASSERT_GT(n, 0u);
            read.insert(read.end(), buffer.begin(), buffer.begin() + n);
        }
        EXPECT_EQ(read, unit == 0 ? m_raw : m_tokens);
        EXPECT_EQ(file.Read(buffer.data(), 1), 0u);
    }
    // The version unit reads as the engine's bytes of the tag and the history.
    ASSERT_EQ(file.Seek(3, 0, false), 0);
    Bytes version(file.GetUnitTable()[3].size);
    EXPECT_EQ(file.Read(version.data(), static_cast<std::uint32_t>(version.size())), version.size());
    // The version unit is told by its first four bytes. The rest, with tag and history, is checked
    // through GetVersion and GetHistory in another test.
    EXPECT_EQ(Bytes(version.begin(), version.begin() + 4), (Bytes{'K', 'V', 'U', '1'}));
}

// Opened with a unit table read before, a file reads the bytes that opening it reads;
// an object that is not there fails at its first read.
TEST_F(VDBFileUnitsTest, AKnownUnitTableReadsAsTheOpenedFileDoes)
{
    // A copy, because the file it comes from is gone at the end of the block.
    std::vector<CVDBFile::SUnitInfo> units;
    {
        CVDBFile opened(&m_db);
        ASSERT_EQ(opened.Open(m_scene), 0);
        units = opened.GetUnitTable();
    }
    CVDBFile file(&m_db);
    // Takes the place of Open: the caller supplies the table, and Seek works from it.
    ASSERT_EQ(file.OpenWithUnits(m_scene, units), 0);
    ASSERT_TRUE(file.ReadForTokens(false));
    for (std::uint32_t unit : {0u, 1u}) {
        SCOPED_TRACE(unit);
        ASSERT_EQ(file.Seek(unit, 0, false), 0);
        Bytes read(file.GetUnitTable()[unit].size);
        EXPECT_EQ(file.Read(read.data(), static_cast<std::uint32_t>(read.size())), read.size());
        EXPECT_EQ(read, unit == 0 ? m_raw : m_tokens);
        EXPECT_TRUE(file.IsEOU());
    }

    CVDBFile missing(&m_db);
    // Open and Seek succeed for an object that does not exist, since the given table is enough for
    // both. The first Read has to fetch bytes and fails: it returns 0 and leaves an error. Callers
    // must therefore check the last error when a read comes back empty.
    ASSERT_EQ(missing.OpenWithUnits(CUUID(12345), units), 0);
    ASSERT_TRUE(missing.ReadForTokens(false));
    ASSERT_EQ(missing.Seek(0, 0, false), 0);
    std::uint8_t byte = 0;
    EXPECT_EQ(missing.Read(&byte, 1), 0u);
    EXPECT_NE(missing.GetLastError(), 0);
    // A null uuid is refused at once and not left to the first read.
    EXPECT_NE(CVDBFile(&m_db).OpenWithUnits(CUUID(), units), 0);
}

TEST_F(VDBFileUnitsTest, VersionHistoryPicturesAndKeywordsOfTheOpenFile)
{
    DBERROR error;
    // 4 by 2 pixels at 24 bits: 4 times 3 bytes make 12 per row, and two rows make the 24 bytes
    // given.
    const PictureRecord preview{4, 2, 24, Bytes(24, 9)};
    ASSERT_TRUE(m_engine->SetPicture(m_session, m_image, PictureRecord::ePreview, preview, error));
    ASSERT_TRUE(m_engine->SetPicture(m_session, m_image, PictureRecord::eIcon, PictureRecord{1, 1, 8, {5}}, error));

    CVDBFile file(&m_db);
    CVPBM picture;
    EXPECT_FALSE(file.GetIcon(picture));
    ASSERT_EQ(file.Open(m_scene), 0);
    const CVersionTag tag = file.GetVersion();
    // An ASSERT, since the string comparison after it needs a pointer that is not null.
    ASSERT_NE(tag.GetAppName(), nullptr);
    EXPECT_STREQ(tag.GetAppName(), "kez");
    EXPECT_EQ(tag.GetAppVersion(), DBVERSION(4, 2, 0, 0, false));
    EXPECT_EQ(tag.GetExtra(), nullptr);
    EXPECT_EQ(tag.GetDbiVersion(), m_db.GetServerVersion());
    std::vector<CVHistoryEntry> history;
    ASSERT_NE(file.GetHistory(history), 0);
    // One entry from the creation in the fixture and one from the write in SetUp. A further write
    // to the scene there would change this count.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].GetChanges(), CVHistoryBaseTypes::eChangeCreated);
    EXPECT_EQ(history[0].GetTime(), 1000);
    EXPECT_EQ(history[1].GetChanges(), CVHistoryBaseTypes::eChangeData);
    EXPECT_EQ(history[1].GetSN()[0], 1u);
    EXPECT_EQ(static_cast<int>(history[1].GetUserId()), m_db.GetUser().GetID());
    ASSERT_TRUE(history[1].HasExtraInfo());
    // The extra text is built from what SetAppInfo was given, with the version written out as
    // 4.2.0.0.
    EXPECT_STREQ(history[1].GetExtraInfo(), "app=kez;ver=4.2.0.0");
    EXPECT_EQ(file.GetCVKeyword(0), nullptr);
    EXPECT_FALSE(file.GetIcon(picture));

    // The same object moves on to the image. Nothing of the scene may remain: its version tag
    // gives way to an empty one, as the image was given no units here.
    ASSERT_EQ(file.Open(m_image), 0);
    EXPECT_TRUE(file.GetVersion().IsEmpty());
    ASSERT_TRUE(file.GetIcon(picture));
    EXPECT_EQ(picture.GetWidth(), 4u);
    EXPECT_EQ(picture.GetHeight(), 2u);
    EXPECT_EQ(picture.GetBitsPerPixel(), 24u);
    EXPECT_EQ(picture.GetBytesPerRow(), 12u);
    EXPECT_EQ(picture.GetPixels(), preview.pixels);
    ASSERT_TRUE(file.GetSmallIcon(picture));
    EXPECT_EQ(picture.GetPixels(), Bytes{5});
    CVKeyword* keyword = file.GetCVKeyword(0);
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(keyword->GetId(), m_keyword);
    EXPECT_EQ(keyword->GetName(), "Wood");
    // An index outside the list gives null on either side, so a caller can count up until null
    // comes back.
    EXPECT_EQ(file.GetCVKeyword(1), nullptr);
    EXPECT_EQ(file.GetCVKeyword(-1), nullptr);
}

TEST_F(VDBFileUnitsTest, ReferencesFileLinksAndAttributeWrites)
{
    DBERROR error;
    // The scene refers to the image. EnumReferences follows this from the scene, and EnumFileLinks
    // finds the way back from the image.
    ASSERT_TRUE(m_engine->SetReferences(m_session, m_scene, {m_image}, error)) << error.GetText();
    CVDBFile file(&m_db);
    std::set<std::string> found;
    EXPECT_EQ(file.EnumReferences(m_scene, Collect, &found, 0x6, 0), 1);
    EXPECT_EQ(found, std::set<std::string>{"/Assets/Show|wood.png"});
    // Both enumerations fill the same set, so the first hit has to go before the second is
    // compared.
    found.clear();
    EXPECT_EQ(file.EnumFileLinks(m_image, Collect, &found, 0x80000006, 0), 1);
    EXPECT_EQ(found, std::set<std::string>{"/Assets/Show|scene.scn"});
    EXPECT_EQ(file.EnumFileLinks(m_scene, Collect, &found, 6, 0), 0);
    EXPECT_EQ(file.EnumReferences(CUUID(), Collect, &found, 6, 0), -1);
    EXPECT_EQ(file.EnumReferences(m_scene, nullptr, &found, 6, 0), -1);

    // Attribute writes through the file object and the session.
    ASSERT_EQ(file.Open(m_scene), 0);
    EXPECT_TRUE(file.SetDateCreated(m_scene, 11));
    EXPECT_TRUE(file.SetDateModified(m_scene, 22));
    EXPECT_TRUE(file.SetOwner(m_db.GetUser().GetID(), m_scene));
    // No user has the id 999. The owner set just before is not affected by the test, only the
    // error is checked.
    EXPECT_FALSE(file.SetOwner(999, m_scene));
    EXPECT_EQ(file.GetLastError(), EngineError::errCantGetUserID);
    EXPECT_TRUE(m_db.SetDate(m_scene, 33, CVDBConstants::eFileDateExpiration));
    EXPECT_TRUE(m_db.SetAccessRights(m_scene, 0x331));
    // The same rights with one higher bit set are refused as a whole. The value read back below is
    // still 0x331.
    EXPECT_FALSE(m_db.SetAccessRights(m_scene, 0x10331));
    EXPECT_EQ(m_db.GetLastError(), EngineError::errInvalidArgument);
    EXPECT_TRUE(m_db.WriteFolderLinkEx(m_scene, m_empty, "linked.scn"));
    // A folder can list an object once: a second link is refused even under another name.
    EXPECT_FALSE(m_db.WriteFolderLinkEx(m_scene, m_empty, "again.scn"));
    EXPECT_EQ(m_db.GetDate(m_scene, CVDBConstants::eFileDateCreated), 11);
    EXPECT_EQ(m_db.GetDate(m_scene, CVDBConstants::eFileDateModified), 22);
    EXPECT_EQ(m_db.GetDate(m_scene, CVDBConstants::eFileDateExpiration), 33);
    EXPECT_EQ(m_db.GetAccessRights(m_scene), 0x331);
    // The new path leads to the uuid of the scene itself, so the link is a second place for the
    // object and not a copy.
    EXPECT_EQ(m_db.GetUuidFast("/Empty/linked.scn", -1), m_scene);
    EXPECT_TRUE(m_db.Supports(CKezDbI::eFeatureExpirationDate));
}

TEST_F(VDBFileUnitsTest, RestoreCallsReachTheEngineThroughTheSession)
{
    NewFileWithContent file;
    file.folder = m_empty;
    file.name = "restored.scn";
    file.type = kTypeScene;
    file.uuid = m_scene;
    CreatedFile created;
    // Run passes in the engine, the session id and the error, and puts a failure into the
    // session's last error. The lambda holds file and created by reference, so the second run sees
    // the changed uuid.
    const auto create = [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.CreateFileWithContent(s, file, created, err);
    };
    // The uuid belongs to the scene, which still exists, so the file cannot be created under it.
    EXPECT_FALSE(CEngineCall::Run(&m_db, create));
    EXPECT_EQ(m_db.GetLastError(), EngineError::errCantAddFile);
    // With a null uuid the engine picks one and returns it in created.
    file.uuid = CUUID();
    ASSERT_TRUE(CEngineCall::Run(&m_db, create)) << Describe(m_db);
    EXPECT_EQ(m_db.GetUuidFast("/Empty/restored.scn", -1), created.uuid);
}
