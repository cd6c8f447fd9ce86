#pragma once

#include "platform/kezdbi/KezDbI.h"
#include "platform/kezdbi/UUID.h"
#include "platform/kezdbi/VDBConstants.h"
#include "platform/kezdbi/VOFChecksum.h"
#include "platform/kezdbi/engine/core/ObjectRecord.h"

#include <cstdint>
#include <string>

// One object of the file pool on a session: opened by UUID, then asked for what it is. Used on
// one thread at a time. A failing call keeps its reason in the object's own last error and in
// the session's.
class CVDBFile
{
public:
    enum EOpenMode : int
    {
        eOpenRead = 0x1000,
        eOpenCopy = 0x2000,
    };

    explicit CVDBFile(const CKezDbI* db);
    CVDBFile(const CVDBFile&) = delete;
    CVDBFile& operator=(const CVDBFile&) = delete;
    ~CVDBFile();

    // 0 when opened, else the error code: -32717 for an object that is gone, -32703 for one
    // that cannot be read. An open object opened again is closed first.
    int Open(const GUID& uuid, int mode = eOpenRead, int unused1 = -1, CVOFChecksum* checksum = nullptr,
             int unused2 = 0);
    // Closes the open object (uuid, when given, must name it); 0, or an error code.
    int Close(const GUID* uuid = nullptr, bool flag = false);
    int Close(const GUID& uuid, bool flag = false);
    bool IsOpen() const noexcept { return m_open; }
    bool IsReadable() const noexcept { return m_open && !m_object.defect; }

    // Of the open object; empty values when none is open.
    std::string GetName() const;
    // The name under which folder lists the open object; empty when it does not.
    std::string GetName(const GUID& folder) const;
    std::uint16_t GetType() const;
    std::uint64_t GetFileSize() const;
    // The owner's user id: of the open object, or of the object named; 0 on failure.
    int GetOwner() const;
    int GetOwner(const GUID& uuid) const;

    // The folders and projects that list the object, each as a record of the folder (request
    // chooses its fields as for EnumTree). With eRequestFolderLinkPath the path handed to the
    // callback is the folder's own path, else the path of the folder that holds it. The number
    // of folders reported, -1 on failure.
    int EnumFolderLinks(const GUID& uuid, CKezDbI::EnumTreeCallback callback, void* userData,
                        std::uint32_t request) const;
    int EnumFolderLinks(const GUID& uuid, const CKezDbI::EnumTreeFunction& callback, void* userData,
                        std::uint32_t request) const;

    int GetLastError() const noexcept { return m_lastError.GetCode(); }
    const CVDBConstants::DBERROR& GetLastErrorDetail() const noexcept { return m_lastError; }

private:
    template <typename Call> bool Run(Call call) const;
    int Fail(int code, std::string text) const;

    const CKezDbI* m_db;
    bool m_open = false;
    int m_mode = 0;
    kez::engine::ObjectRecord m_object;
    mutable CVDBConstants::DBERROR m_lastError;
};
