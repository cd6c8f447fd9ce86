#pragma once

// Plays the archive export and import preparation dialogs: fills the object count and size
// of every prepared row (4711, 4712), keeps what the worker handed over until the case ends
// the dialog, and then posts the worker's message to its window.

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/archives/ArchiveImportOptions.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/actionlog/PreparationDialogsFakeBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kez::actionlog::test {

class CArchiveDialogsFake : public CPreparationDialogsFakeBase
{
public:
    static constexpr unsigned kColObjects = 4711;
    static constexpr unsigned kColSize = 4712;

    struct SOpened
    {
        CWnd* parent = nullptr;
        UINT message = 0;
        std::vector<CRowFiles*>* prepared = nullptr;
        const std::uint16_t* serverId = nullptr;
        const SFilePathParts* archivePath = nullptr;
        // The export's.
        bool* allLinkNames = nullptr;
        std::map<CUUID, bool>* entryPoints = nullptr;
        // The import's.
        SArchiveImportOptions* options = nullptr;
        const CUUID* targetFolder = nullptr;
        bool optionsEditable = false;
    };

    bool CreatePrepareArchiveExport(CWnd* parent, const UINT* message, std::vector<CRowFiles*>* prepared,
                                    const std::uint16_t* serverId, const SFilePathParts* archivePath,
                                    bool* allLinkNames, std::map<CUUID, bool>* entryPoints) override
    {
        if (makes) {
            allLinkNamesAtOpen = *allLinkNames;
            // Every selected object, true for folders and projects.
            for (const CRowFiles* row : *prepared)
                (*entryPoints)[row->GetUUID()] = row->GetType() == 1 || row->GetType() == 2;
        }
        return Open({.parent = parent,
                     .message = message ? *message : 0,
                     .prepared = prepared,
                     .serverId = serverId,
                     .archivePath = archivePath,
                     .allLinkNames = allLinkNames,
                     .entryPoints = entryPoints});
    }
    bool CreatePrepareArchiveImport(CWnd* parent, const UINT* message, std::vector<CRowFiles*>* prepared,
                                    const std::uint16_t* serverId, const SFilePathParts* archivePath,
                                    SArchiveImportOptions* options, const CUUID* targetFolder,
                                    bool optionsEditable) override
    {
        return Open({.parent = parent,
                     .message = message ? *message : 0,
                     .prepared = prepared,
                     .serverId = serverId,
                     .archivePath = archivePath,
                     .options = options,
                     .targetFolder = targetFolder,
                     .optionsEditable = optionsEditable});
    }

    // Ends the dialog; on go on, choose (when set) changes what the user would.
    void Finish(bool goOn = true, const std::function<void(SOpened&)>& choose = {})
    {
        ASSERT_TRUE(opened.has_value());
        if (goOn && choose)
            choose(*opened);
        PostFinished(opened->parent, opened->message, goOn);
        opened.reset();
    }

    bool makes = true;
    std::optional<SOpened> opened;
    int count = 0;
    bool allLinkNamesAtOpen = false;

private:
    // Counts the opening; a made dialog measures the prepared rows and waits.
    bool Open(const SOpened& what)
    {
        ++count;
        if (!makes)
            return false;
        for (CRowFiles* row : *what.prepared) {
            row->SetOrAddColumn<unsigned int>(kColObjects, 1);
            row->SetOrAddColumn<unsigned long>(kColSize, 2048);
        }
        opened = what;
        return true;
    }
};

} // namespace kez::actionlog::test
