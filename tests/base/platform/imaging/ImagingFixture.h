/*
 * Gives image tests a running embedded server, a logged-in connection, a destination folder in the
 * database and a temporary directory on disk. A test turns bytes into a disk file, imports it
 * through an importer whose callbacks answer from plain fields, and reads the stored units back
 * for comparison. SetUp has to succeed first, since the helpers depend on the folder and directory
 * it makes.
 */
#pragma once

#include "ImageFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/imaging/ImageImporter.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kez::test {

// An importer whose questions a test answers.
class CTestImporter : public CImageImporter
{
public:
    using CImageImporter::CImageImporter;

    bool replace = true;
    bool reduce = true;
    std::uint32_t stopAt = 0; // OnContinue answers false for this level (0: never)
    // Calls are counted whichever answer is given. Nothing here resets the counts, so an importer
    // used twice adds them up.
    int replaceAsked = 0;
    int reduceAsked = 0;
    // Filled in call order, so a test can check both how often an import was reported and for
    // which UUID.
    std::vector<CUUID> imported;

protected:
    bool OnReplaceExisting(const char*, const CUUID&) override
    {
        ++replaceAsked;
        return replace;
    }
    bool OnReduceDepth(const char*, int) override
    {
        ++reduceAsked;
        return reduce;
    }
    bool OnContinue(std::uint32_t done, std::uint32_t) override { return done != stopAt; }
    void OnImported(const CUUID& uuid, const char*) override { imported.push_back(uuid); }
};

// One unit as read back by ReadUnits: its "key=value" attributes and its whole content.
struct SStoredUnit
{
    std::vector<std::string> attributes;
    Bytes bytes;
};

// An embedded server with the folder "/Images", and a folder on disk for the files imported.
class ImagingFixture : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "Imaging";
    static constexpr std::uint16_t kTypeImage = 49;

    // The steps build on each other: the server must exist before it is opened, and the login
    // precedes creating the folder. A failed ASSERT leaves SetUp, and GoogleTest then skips the
    // test body.
    void SetUp() override
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(m_db.OpenServerAny(kServer, "LOCALHOST", kPort)) << m_db.GetLastErrorStr();
        ASSERT_TRUE(m_db.Login("Administrator", kAdminPassword)) << m_db.GetLastErrorStr();
        m_images = m_db.AddFolder(CUUID(), "Images");
        ASSERT_FALSE(m_images.IsNull()) << m_db.GetLastErrorStr();
        m_dir = TestEnvironment::MakeTempDir("images");
    }

    std::string WriteFile(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path path = m_dir / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. A file of the same name is overwritten.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    // Imports the bytes as name into "/Images"; the UUID made, null on failure.
    CUUID Import(CTestImporter& importer, const std::string& name, const Bytes& bytes, bool overwrite = false)
    {
        // Set on each call, replacing a folder the test chose earlier. No expected checksum or
        // UUID is passed on; tests that need them call the importer's own Import.
        importer.SetDestinationFolder("/Images");
        CUUID created;
        if (!importer.Import(WriteFile(name, bytes).c_str(), overwrite, nullptr, CUUID(), &created))
            return {};
        return created;
    }

    // A file of type 49 in "/Images" holding one raw unit.
    CUUID StoreRaw(const std::string& name, const Bytes& bytes, std::vector<std::string> attributes = {})
    {
        kez::engine::NewFileWithContent file;
        file.folder = m_images;
        file.name = name;
        file.type = kTypeImage;
        kez::engine::NewUnit unit;
        unit.header.size = bytes.size();
        unit.header.attributes = std::move(attributes);
        // Copies of the reader share this position, so reading goes on where the last call
        // stopped, whichever copy is called. At the end the reader returns 0.
        auto position = std::make_shared<std::size_t>(0);
        unit.reader = [bytes, position](void* buffer, std::size_t size) -> long {
            const std::size_t n = std::min(size, bytes.size() - *position);
            std::memcpy(buffer, bytes.data() + *position, n);
            *position += n;
            return static_cast<long>(n);
        };
        file.units.push_back(std::move(unit));
        kez::engine::CreatedFile created;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failure the code runs on.
        EXPECT_TRUE(m_db.CreateFileWithContent(file, created)) << m_db.GetLastErrorStr();
        return created.uuid;
    }

    // Returns only the units whose flag is zero, in table order, so an index in the result can
    // differ from the unit's index in the file.
    std::vector<SStoredUnit> ReadUnits(const CUUID& uuid)
    {
        std::vector<SStoredUnit> units;
        CVDBFile file(&m_db);
        EXPECT_EQ(file.Open(uuid), 0);
        for (std::uint32_t i = 0; i < file.GetUnitCount(); ++i) {
            const CVDBFile::SUnitInfo& info = file.GetUnitTable()[i];
            if (info.flag != 0)
                continue;
            SStoredUnit unit{info.attributes, Bytes(info.size)};
            EXPECT_TRUE(file.ReadForTokens(false));
            EXPECT_EQ(file.Seek(i), 0);
            // An empty unit has no buffer to read into, yet it still appears in the result.
            if (!unit.bytes.empty()) {
                EXPECT_EQ(file.Read(unit.bytes.data(), static_cast<std::uint32_t>(unit.bytes.size())),
                          unit.bytes.size());
            }
            units.push_back(std::move(unit));
        }
        file.Close();
        return units;
    }

public:
    static std::string Attribute(const SStoredUnit& unit, const std::string& key)
    {
        // The "=" is part of the prefix compared, so "level" does not match "levels=1". An absent
        // key gives a visible marker rather than an empty text, which could be a real value.
        for (const std::string& attribute : unit.attributes)
            if (attribute.rfind(key + "=", 0) == 0)
                return attribute.substr(key.size() + 1);
        return "<missing>";
    }

protected:
    // Declared before m_db and so destroyed after it: the connection goes away before the server
    // root.
    kez::test::TestServerRoot m_root{"naming"};
    CKezDbI m_db;
    CUUID m_images;
    std::filesystem::path m_dir;
};

} // namespace kez::test
