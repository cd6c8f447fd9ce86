#pragma once

#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/FilePathParts.h"
#include "gui/archiveprops/ArchiveFileSheetLink.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRowFiles;
class CVJobArchive;
class CVJobMessage;
class CVJobMessageArchiveGotReferences;

// The modeless sheet of one file, folder or project inside an archive, or of several of
// them. It never opens the archive: archive jobs read it on their own thread and post
// their answers to the sheet's window. The sheet keeps its own copy of the properties
// record and the references answer; everything its pages show comes from those copies, so
// the archive may be unloaded while the sheet is open. The pages are made by their makers
// and owned by the base sheet, which deletes them with itself.
class CVPropSheetArchiveFile : public CDlgPropertySheet, public kez::archiveprops::IArchiveFileSheet
{
public:
    // State bits.
    enum : std::uint32_t
    {
        eGotFileProp = 0x1,
        eGotReferences = 0x2,
        eReferencesAsked = 0x2000,
    };
    // Posted to itself when asked references are already stored.
    static constexpr UINT WM_DISTRIBUTE_REFERENCES = WM_USER + 291;
    static constexpr DWORD kStyle = 0x80C82080;

    // Opens the sheet under parent (null: the main window) titled title (empty: "Archive
    // file properties"), on the page selectPage. Null, after a message that says why, for
    // an invalid archive path or no rows; null without a message when the window cannot be
    // made or a page vetoes the showing.
    static CVPropSheetArchiveFile* Display(const SFilePathParts* archive, const std::vector<const CRowFiles*>& rows,
                                           const std::wstring& title, CWnd* parent, UINT selectPage = 0);
    static CVPropSheetArchiveFile* DisplayRow(const SFilePathParts* archive, const CRowFiles* row,
                                              const std::wstring& title, CWnd* parent, UINT selectPage = 0);

    CVPropSheetArchiveFile(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows,
                           const std::wstring& title, CWnd* parent, UINT selectPage = 0);
    ~CVPropSheetArchiveFile() override;

    // IArchiveFileSheet
    CDlgPropertySheet& GetPropertySheet() override { return *this; }
    const SFilePathParts& GetArchivePath() const override { return m_Archive; }
    bool HasFileProp() const override { return (m_uiState & eGotFileProp) != 0; }
    const SArchiveFileProp& GetFileProp() const override { return m_Prop; }
    bool RequestReferences(kez::archiveprops::EArchiveFilePage from, const CUUID& object) override;
    bool RequestFileLinksAndRef(const CUUID& object) override;
    bool RequestFileTokens(std::uint32_t unit) override;
    bool SelectInArchivesView(const CUUID& object, const CUUID& container) override;
    bool ShowProgress(const std::wstring& text, bool show = true) override;
    bool HideProgress() override;

    BOOL OnInitDialog() override;

    // The page a maker made for the slot; null when it was left out.
    CDlgPropertyPageBase* GetArchivePage(kez::archiveprops::EArchiveFilePage page) const;
    std::uint32_t GetState() const { return m_uiState; }
    const CVJobMessageArchiveGotReferences* GetReferences() const { return m_pReferences.get(); }
    // Jobs queued whose finished message has not come back.
    int GetPendingJobs() const { return m_nPendingJobs; }

    // Takes the message (null is ignored) and hands it on by its type.
    void OnJobMessage(CVJobMessage* pMessage);
    // Gives the children of each requested object's node to the total-size page, once per
    // request; false when nothing was asked or nothing is stored.
    bool DistributeReferences();

protected:
    void OnDestroy();
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnDistributeReferences(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void AddPages();
    void AddArchivePage(kez::archiveprops::EArchiveFilePage page);
    kez::archiveprops::IArchiveFileSheetPage* SheetPage(kez::archiveprops::EArchiveFilePage page) const;
    bool QueueJob(const CVJobArchive& job);
    void StoreFileProp(const SArchiveFileProp& prop);
    void JobFinished(const CVJobMessage& message);
    void LoadFailed(std::uint32_t result);

    SFilePathParts m_Archive;
    SArchiveFileProp m_Prop;
    std::unique_ptr<CVJobMessageArchiveGotReferences> m_pReferences;
    std::map<kez::archiveprops::EArchiveFilePage, CDlgPropertyPageBase*> m_mapPages;
    std::uint32_t m_uiState = 0;
    int m_nPendingJobs = 0;
    bool m_bLoadFailureTold = false;
};

namespace kez::archiveprops {

// Replaces the maker of one page slot (null: the page's own maker again); answers the one
// replaced. The sheets opened afterwards make that page with it.
using ArchiveFilePageMaker = CDlgPropertyPageBase* (*)(IArchiveFileSheet&);
ArchiveFilePageMaker SetArchiveFilePageMaker(EArchiveFilePage page, ArchiveFilePageMaker maker);

// The sheet behind the shell's seam.
class CArchiveFileProperties : public kez::shell::IArchiveFileProperties
{
public:
    bool DisplayRow(const SFilePathParts& archive, const CRowFiles& row, const std::wstring& title,
                    CWnd* parent) override;
    bool Display(const SFilePathParts& archive, const std::vector<const CRowFiles*>& rows, const std::wstring& title,
                 CWnd* parent) override;
};

// Fills the shell's archive-file properties seam with this sheet, and takes it back out.
void InstallArchiveFileProperties();
void RemoveArchiveFileProperties();

} // namespace kez::archiveprops
