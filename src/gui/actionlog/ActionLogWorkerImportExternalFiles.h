#pragma once

// The worker that imports image files from the local disk into one folder of one server, one
// entry per file, through the image importer on the run's worker session. The import dialog
// finds the importable files among the dropped items and chooses the options, which every
// entry then carries (columns 4712 to 4715).

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/imaging/ImageImporter.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseExternalFilesWithModelessPreparation.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CWnd;

// The importer as this console uses it: it agrees to every question and ignores the
// notification of a written object.
class CVQZMImageImporter : public CImageImporter
{
public:
    using CImageImporter::CImageImporter;

protected:
    bool OnReplaceExisting(const char* name, const CUUID& existing) override;
    bool OnReduceDepth(const char* path, int bitsPerChannel) override;
    bool OnContinue(std::uint32_t levelsDone, std::uint32_t levels) override;
    void OnImported(const CUUID& uuid, const char* name) override;
};

class CActionLogWorkerImportExternalFiles : public CActionLogWorkerBaseExternalFilesWithModelessPreparation
{
public:
    // The entries' columns after those of the files.
    static constexpr unsigned kColTargetFolder = 4711; // reference to the folder's path text
    static constexpr unsigned kColCompression = 4712;  // unsigned long, the importer's mode
    static constexpr unsigned kColQuality = 4713;      // unsigned long
    static constexpr unsigned kColOverwrite = 4714;    // bool
    static constexpr unsigned kColBilevelMatte = 4715; // bool: bilevel mattes as RGBA
    // The importer's flags added to a compression mode other than 0.
    static constexpr unsigned long kCompressFlags = 0x32000;

    static constexpr const wchar_t* kOpenFailedText =
        L"Failed to open the action log window for importing enxternal files!";
    static constexpr const wchar_t* kNotAvailable = L"Sorry,\nimporting images is not available in this version!";

    // What the import of one entry passes to the importer.
    struct SImportSettings
    {
        std::string path;        // the file, UTF-8
        std::string destination; // the server folder, "/" in front unless empty
        unsigned long flags = 0;
        unsigned long quality = 0;
        bool overwrite = false;
        bool bilevelMatteAsRGBA = true;
    };

    explicit CActionLogWorkerImportExternalFiles(std::uint16_t serverId);
    CActionLogWorkerImportExternalFiles(const CActionLogWorkerImportExternalFiles& other);
    ~CActionLogWorkerImportExternalFiles() override;

    CActionLogWorkerBase* Clone() const override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // A target folder must be set.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    // The import dialog (GetPreparationDialogs().CreateImportExternalFiles); says so when the
    // build has none.
    bool CreateModelessPreparationDialog(CDlgActionLog* window, const UINT* finishedMessage,
                                         CActionLogWorkerBaseExternalFilesWithModelessPreparation* worker,
                                         std::uint16_t serverId) override;
    // Gives every prepared entry the target folder and the chosen options and hands them to
    // the window: eAdded, eNotPrepared or eServerGone.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;

    // Opens or reuses the server's window for importing files into targetFolder and starts the
    // preparation with them (the caller's rows). Null when no window is left open.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const CUUID& targetFolder,
                                        const std::vector<CRow*>& files, CWnd* parent, bool reuse);
    static SActionLogParams MakeParams(std::uint16_t serverId);
    // The placeholder of no target folder.
    static const CUUID& GetNoTargetFolder();
    // The importer's flags for a compression mode.
    static unsigned long GetImportFlags(unsigned long compression);
    // The settings of an entry; false when it has no target folder.
    static bool GetImportSettings(const CRowExternalFileManaged& entry, SImportSettings& settings);

    // The options the dialog shows and, on Import, sets.
    unsigned long GetCompression() const { return m_ulCompression; }
    void SetCompression(unsigned long compression) { m_ulCompression = compression; }
    unsigned long GetQuality() const { return m_ulQuality; }
    void SetQuality(unsigned long quality) { m_ulQuality = quality; }
    bool IsOverwriteExisting() const { return m_bOverwriteExisting; }
    void SetOverwriteExisting(bool overwrite) { m_bOverwriteExisting = overwrite; }
    bool IsBilevelMatteAsRGBA() const { return m_bBilevelMatteAsRGBA; }
    void SetBilevelMatteAsRGBA(bool asRGBA) { m_bBilevelMatteAsRGBA = asRGBA; }

    const CUUID& GetTargetFolder() const { return m_uuidTargetFolder; }
    void SetTargetFolder(const CUUID& folder) { m_uuidTargetFolder = folder; }
    // The path texts of the target folders, which the entries' column 4711 refers to.
    const std::map<CUUID, std::wstring>& GetTargetFolderTexts() const { return m_mapTargetFolders; }

protected:
    // Runs the import of one entry with importer; false when it failed.
    virtual bool Import(CVQZMImageImporter& importer, const SImportSettings& settings);

private:
    // Destroys the items in preparation and the entries not handed over.
    void ResetPreparation();

    std::map<CUUID, std::wstring> m_mapTargetFolders;
    CUUID m_uuidTargetFolder;
    unsigned long m_ulCompression = 5;
    unsigned long m_ulQuality = 0;
    bool m_bBilevelMatteAsRGBA = true;
    bool m_bOverwriteExisting = true;
};
