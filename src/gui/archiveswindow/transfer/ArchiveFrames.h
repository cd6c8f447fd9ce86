#pragma once

// Opening the archive export and import windows, stopping their work when a server goes away,
// and bringing the windows whose thread runs into view.

#include "base/platform/dbcommon/UUID.h"
#include "gui/platform/ui/WindowDefs.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CRowFiles;
class CWnd;

// The rows stay the caller's; the export frame keeps copies. parent null: the main frame's
// explore frame.
bool DisplayArchiveExportFrame(std::uint16_t serverId, const std::vector<const CRowFiles*>& objects,
                               const std::wstring& archiveName, const std::wstring& folder, CWnd* parent,
                               POINT position);
bool DisplayArchiveImportFrame(std::uint16_t serverId, const CUUID& folderId, const std::wstring& folder,
                               const std::wstring& archiveName, CWnd* parent, POINT position);

// Stops the running thread of every window of the server and waits for its end; the windows
// close by themselves.
void StopArchiveExportFramesOfServer(std::uint16_t serverId);
void StopArchiveImportFramesOfServer(std::uint16_t serverId);

// serverId 255: every server. names (may be null): server id -> archive file names of its
// running frames. Shows the hidden ones and answers how many run.
std::size_t ShowRunningArchiveExportFrames(std::uint16_t serverId,
                                           std::map<std::uint16_t, std::vector<std::wstring>>* names);
std::size_t ShowRunningArchiveImportFrames(std::uint16_t serverId,
                                           std::map<std::uint16_t, std::vector<std::wstring>>* names);

// A test borrow of a worker session of the server under module's name; on failure brings the
// server's running transfer windows into view and tells the user errorText's reason.
bool TryArchiveTransferWorkerSession(std::uint16_t serverId, const std::wstring& module,
                                     bool (*errorText)(std::uint32_t state, std::uint16_t serverId, std::wstring& text,
                                                       bool continued));

// Installs the opener of the window that creates a new empty archive into the archive tree.
void InstallNewArchiveFrameOpener();
