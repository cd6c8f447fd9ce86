#pragma once

// The copy benchmarks' source and the client library's copy loop: a cached embedded server with
// one folder of files of kCopyFileSize bytes each, logins on it and on targets of the same
// naming root, and the calls a copy makes per file (the target folder's path,
// CVDBFile::ServerCopy and both checksums) in a plain loop.

#include "support/BenchSyntheticServer.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::bench {

inline constexpr const char* kCopyProject = "Copy";
inline constexpr const char* kCopyFolder = "/Copy/files";
inline constexpr std::size_t kCopyFileSize = 16 * 1024;
inline constexpr std::uint16_t kCopyFileType = 48;

// The source server of `files` files.
inline std::string CopySourceName(std::size_t files)
{
    return "CopyFrom" + std::to_string(files);
}

// The source's folder of `files` files, their bytes differing per file.
inline bool MakeCopySource(kez::engine::IServerEngine& engine, kez::engine::SessionId session, std::size_t files,
                           CVDBConstants::DBERROR& error)
{
    CUUID project;
    CUUID folder;
    if (!engine.AddContainer(session, CUUID(), kCopyProject, 2, project, error) ||
        !engine.AddContainer(session, project, "files", 1, folder, error))
        return false;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(kCopyFileSize);
    for (std::size_t i = 0; i < files; ++i) {
        for (std::size_t b = 0; b < kCopyFileSize; ++b)
            (*bytes)[b] = static_cast<std::uint8_t>(b * 31 + i);
        kez::engine::NewFileWithContent file;
        file.folder = folder;
        file.name = "f" + std::to_string(100000000 + i).substr(1) + ".scn";
        file.type = kCopyFileType;
        kez::engine::NewUnit unit;
        unit.header.size = kCopyFileSize;
        auto offset = std::make_shared<std::size_t>(0);
        unit.reader = [bytes, offset](void* buffer, std::size_t want) -> long {
            const std::size_t count = std::min(want, bytes->size() - *offset);
            std::memcpy(buffer, bytes->data() + *offset, count);
            *offset += count;
            return static_cast<long>(count);
        };
        file.units.push_back(std::move(unit));
        kez::engine::CreatedFile created;
        if (!engine.CreateFileWithContent(session, file, created, error))
            return false;
    }
    return true;
}

// The source server of `files` files on the port, made when it is missing and kept.
inline bool EnsureCopySource(std::size_t files, std::uint16_t port, const std::string& password)
{
    return EnsureBenchServer(
        CopySourceName(files), port, password, kCopyProject,
        [files](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
            return MakeCopySource(engine, session, files, error);
        });
}

// The administrator's connection to the server `name` of LOCALHOST; null, with the reason on
// standard error, when there is none.
inline std::unique_ptr<CKezDbServer> LogInCopyServer(const std::string& name, std::uint16_t port,
                                                     const std::string& password)
{
    constexpr std::uint32_t kLoginMask = 0x43F;
    auto connection =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    if (!connection->OpenServerAny(kez::utils::FromUtf8(name), L"LOCALHOST", port) ||
        !connection->DoLogin(L"Administrator", kez::utils::FromUtf8(password))) {
        std::fprintf(stderr, "no login on %s\n", name.c_str());
        return nullptr;
    }
    return connection;
}

// The files of the source's folder as rows of the server serverId: false, with the reason on
// standard error, unless there are `files` of them.
inline bool CollectCopyFiles(CKezDbServer& source, std::uint16_t serverId, std::size_t files,
                             std::vector<CRowFiles>& rows)
{
    // UUID, name, type and size.
    constexpr std::uint32_t kRequest = 0x1B;
    rows.clear();
    rows.reserve(files);
    const CUUID folder = source.GetUuidFolder(kCopyFolder);
    struct SCollect
    {
        std::uint16_t serverId;
        std::vector<CRowFiles>& rows;
    } collected{serverId, rows};
    const auto collect = [](const char*, const VDBFD* found, void* userData) {
        auto* into = static_cast<SCollect*>(userData);
        if (found)
            into->rows.emplace_back(into->serverId, found->uuid, kez::utils::FromUtf8(found->name), found->type,
                                    found->size, false);
        return true;
    };
    if (folder.IsNull() || source.EnumTree(folder, +collect, &collected, kRequest, 4, 0, nullptr) < 0 ||
        rows.size() != files) {
        std::fprintf(stderr, "the folder holds %zu files, not %zu\n", rows.size(), files);
        return false;
    }
    return true;
}

// Copies the files from source into the target's folder one by one, each checked by both
// checksums: false, with the reason on standard error, when a copy failed.
inline bool LibraryServerCopy(CKezDbServer& source, CKezDbServer& target, const CUUID& folder,
                              const std::vector<CRowFiles>& files)
{
    std::map<CUUID, CUUID> copied;
    CVDBConstants::SC_QZAddons addons;
    bool ok = true;
    for (const CRowFiles& row : files) {
        const std::string path = static_cast<const CKezDbServerBase&>(target).GetPathName(folder) + "/" +
                                 kez::utils::WideToUtf8(row.GetName().GetText());
        CVDBFile file(&target);
        const CUUID copy = file.ServerCopy(
            &source, row.GetUUID(), path, CVDBConstants::eServerCopyToTargetFolderOnly, row.GetType(),
            row.GetSizeAndType().m_ui64Size, CCRC64(0, 0), -1, -1, false, false, false, true, true, true,
            [](const CVDBFile::SServerCopyInfo&, void*) { return true; }, nullptr, &copied, false, nullptr, nullptr,
            nullptr, nullptr, &addons, true, CUUID(), nullptr, CUUID(), CUUID(), CUUID(), false, false, false, nullptr,
            nullptr);
        ok =
            !copy.IsNull() && CVDBFile(&source).GetCheckSum(row.GetUUID()) == CVDBFile(&target).GetCheckSum(copy) && ok;
    }
    if (!ok)
        std::fprintf(stderr, "the library's copy failed: %s\n", target.GetLastErrorStr().c_str());
    return ok;
}

} // namespace kez::bench
