/*
 * Supplies one small archive whose parts refer to each other by uuid, for tests that need links,
 * nesting and a dangling reference. Model() puts a new ArchiveModel together from the uuid members
 * on each call, with Path() and File() filling in the fields that the records have in common. The
 * bytes of the units are held apart in unit0 to unit2, and the unit records of the model list no
 * chunks, so a test has to store the bytes itself.
 */
#pragma once

// A small archive made in memory: three folders and a project, a file linked into two folders
// with two units, a file that refers to it and to an object the archive lacks, users,
// keywords, file types and an add-on template.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezarchive/KzaModel.h"
#include "base/platform/kezdbi/FileToken.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kez::test {

struct ArchiveFixture
{
    CUUID folderA{"A0000000-0000-0000-0000000000000001"};
    CUUID folderB{"B0000000-0000-0000-0000000000000002"};  // in A
    CUUID folderC{"C0000000-0000-0000-0000000000000003"};  // in B
    CUUID project{"D0000000-0000-0000-0000000000000004"};  // at the top
    CUUID linked{"E0000000-0000-0000-0000000000000005"};   // in A and in the project, two units
    CUUID referrer{"F0000000-0000-0000-0000000000000006"}; // in B, refers to linked and missing
    CUUID plain{"F1000000-0000-0000-0000000000000007"};    // in C, type 5
    CUUID missing{"99999999-0000-0000-0000000000000009"};  // referred to, not in the archive

    // 70000 is 4464 bytes more than 64 KiB (65536).
    std::vector<std::uint8_t> unit0 = std::vector<std::uint8_t>(70000, 0x5A); // two chunks
    std::vector<std::uint8_t> unit1 = Tokens();
    std::vector<std::uint8_t> unit2 = {1, 2, 3, 4, 5};

    // DOCUMENT { NAME "pic" BINARY[3] }
    static std::vector<std::uint8_t> Tokens()
    {
        // Open and Close calls must pair up and nest; the binary piece goes inside the document
        // but after the name is closed.
        TOK::CTokenWriter writer;
        writer.Open(TOK::tokDocument);
        writer.Open(TOK::tokName);
        // The length 3 leaves out the terminating NUL of the literal.
        writer.Data("pic", 3);
        writer.Close(TOK::tokName);
        const std::uint8_t bytes[] = {7, 8, 9};
        writer.Binary(bytes, sizeof bytes);
        writer.Close(TOK::tokDocument);
        return writer.Bytes();
    }

    // The owner 2 is "alice" in the user list of Model().
    static kez::kza::PathNameRecord Path(const CUUID& uuid, std::uint16_t type, const char* name, const CUUID& parent)
    {
        kez::kza::PathNameRecord path;
        path.uuid = uuid;
        path.type = type;
        path.name = name;
        path.parent = parent;
        path.rights = 0x1FF;
        path.owner = 2;
        path.created = 1700000000;
        path.modified = 1700000100;
        return path;
    }

    // The type name has to agree with the fileTypes list in Model(): 3 gives "Image" and
    // everything else gives "Text", so a further type needs a case here. The size of 100 is fixed
    // and is not the sum of the unit bytes.
    static kez::kza::FileHeaderRecord File(const CUUID& uuid, std::uint16_t type, const char* name)
    {
        kez::kza::FileHeaderRecord file;
        file.uuid = uuid;
        file.type = type;
        file.typeName = type == 3 ? "Image" : "Text";
        file.fileName = name;
        file.size = 100;
        file.rights = 0x3F;
        file.owner = 2;
        file.created = 1700000200;
        file.modified = 1700000300;
        return file;
    }

    kez::kza::ArchiveModel Model() const
    {
        kez::kza::ArchiveModel model;
        model.info.userName = "alice";
        model.info.userId = 2;
        model.info.serverName = "KZSERVER";
        model.info.application = "console";
        model.info.rootPath = "/data";
        model.users = {{1, "Administrator", 0}, {2, "alice", 0}};
        model.keywords = {{1, "red", 0}, {2, "blue", 0}};
        model.fileTypes = {{3, "Image"}, {5, "Text"}};
        model.paths = {Path(folderA, 1, "Alpha", CUUID()), Path(folderB, 1, "Beta", folderA),
                       Path(folderC, 1, "Gamma", folderB), Path(project, 2, "Project", CUUID())};
        // Index 1 is folderB and keyword 2 is "blue", so reordering the paths would move the
        // keyword to another folder.
        model.paths[1].keywords = {2};

        auto first = File(linked, 3, "picture.png");
        // Two names with different parents make this one file with two links, and the names differ
        // as well.
        first.names = {{"picture.png", folderA, 0}, {"picture link.png", project, 0}};
        first.keywords = {1, 2};
        // Add-on text in the form of an older writer, which CAAddonsAssignedXML::Read accepts as
        // holding no add-ons.
        first.addonsXml = "<addons><a id=\"1\"/></addons>";
        kez::kza::UnitRecord u0;
        u0.id = 1;
        u0.name = "image";
        u0.attributes = {"png", "main"};
        u0.tokens = false;
        // Keeps the default of the tokens field, while the other two units set it to false because
        // their bytes are not a token stream.
        kez::kza::UnitRecord u1;
        u1.id = 2;
        u1.name = "document";
        kez::kza::UnitRecord u2;
        u2.id = 3;
        u2.name = "version";
        u2.flag = 1;
        u2.tokens = false;
        first.units = {u0, u1, u2};
        first.icon = {2, 1, 24, {1, 2, 3, 4, 5, 6}};
        first.history = {{1700000200, {1, 2}, 2, 0x10000000, ""}};

        auto second = File(referrer, 5, "notes.txt");
        second.names = {{"notes.txt", folderB, 0}};
        // The first reference can be resolved within the archive, the second names a uuid that no
        // file here has.
        second.references = {{linked, CCRC64(), 3, "picture.png", 0, CUUID()},
                             {missing, CCRC64(), 3, "gone.png", 0, CUUID()}};
        second.fileLinks = {linked};

        auto third = File(plain, 5, "deep.txt");
        third.names = {{"deep.txt", folderC, 0}};

        model.files = {first, second, third};
        // The two paths whose parent is the null uuid; the rest is reached through them, deep.txt
        // for instance as Alpha/Beta/Gamma.
        model.entryPoints = {folderA, project};
        model.addonTemplates = {{1, "<template id=\"1\"/>", 0}};
        model.info.addonTemplates = true;
        return model;
    }
};

} // namespace kez::test
