#pragma once

// Plays the archive export and import preparation dialogs: fills the object count and size
// of every prepared row (4711, 4712), keeps what the worker handed over until the case ends
// the dialog, and then posts the worker's message to its window.

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/archives/ArchiveImportOptions.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/Messages.h"
#include "gui/actionlog/PreparationDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kez::actionlog::test {

class CArchiveDialogsFake : public IPreparationDialogs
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

    bool CreateOwner(CWnd*, const UINT*, const std::wstring&, const std::uint16_t*, std::uint16_t*,
                     std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateSetAccess(CWnd*, const UINT*, const std::wstring&, const CAccessRightsTable&, CAccessRightsTable*,
                         std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateCreateDate(CWnd*, const UINT*, SCreateDateSettings*, std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateExpirationDate(CWnd*, const UINT*, const std::wstring&, std::int64_t*, std::vector<CRowFiles*>*,
                              bool) override
    {
        return false;
    }
    bool CreatePrepareArchiveExport(CWnd* parent, const UINT* message, std::vector<CRowFiles*>* prepared,
                                    const std::uint16_t* serverId, const SFilePathParts* archivePath,
                                    bool* allLinkNames, std::map<CUUID, bool>* entryPoints) override
    {
        ++count;
        if (!makes)
            return false;
        SOpened o;
        o.parent = parent;
        o.message = message ? *message : 0;
        o.prepared = prepared;
        o.serverId = serverId;
        o.archivePath = archivePath;
        o.allLinkNames = allLinkNames;
        o.entryPoints = entryPoints;
        allLinkNamesAtOpen = *allLinkNames;
        // Every selected object, true for folders and projects.
        for (const CRowFiles* row : *prepared)
            (*entryPoints)[row->GetUUID()] = row->GetType() == 1 || row->GetType() == 2;
        Measure(*prepared);
        opened = o;
        return true;
    }
    bool CreatePrepareArchiveImport(CWnd* parent, const UINT* message, std::vector<CRowFiles*>* prepared,
                                    const std::uint16_t* serverId, const SFilePathParts* archivePath,
                                    SArchiveImportOptions* options, const CUUID* targetFolder,
                                    bool optionsEditable) override
    {
        ++count;
        if (!makes)
            return false;
        SOpened o;
        o.parent = parent;
        o.message = message ? *message : 0;
        o.prepared = prepared;
        o.serverId = serverId;
        o.archivePath = archivePath;
        o.options = options;
        o.targetFolder = targetFolder;
        o.optionsEditable = optionsEditable;
        Measure(*prepared);
        opened = o;
        return true;
    }

    // Ends the dialog; on go on, choose (when set) changes what the user would.
    void Finish(bool goOn = true, const std::function<void(SOpened&)>& choose = {})
    {
        ASSERT_TRUE(opened.has_value());
        if (goOn && choose)
            choose(*opened);
        ::PostMessageW(opened->parent->GetSafeHwnd(), opened->message, goOn ? 1 : 0, 0);
        opened.reset();
    }

    bool makes = true;
    std::optional<SOpened> opened;
    int count = 0;
    bool allLinkNamesAtOpen = false;

private:
    static void Measure(std::vector<CRowFiles*>& prepared)
    {
        for (CRowFiles* row : prepared) {
            row->SetOrAddColumn<unsigned int>(kColObjects, 1);
            row->SetOrAddColumn<unsigned long>(kColSize, 2048);
        }
    }
};

} // namespace kez::actionlog::test
