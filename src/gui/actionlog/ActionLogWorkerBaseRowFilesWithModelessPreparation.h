#pragma once

// A file-row worker whose items are prepared in a modeless dialog. Adding rows makes one
// prepared item per row (an entry row the worker owns) and opens the derived worker's dialog,
// which works on the prepared items on a thread of its own and, when it is done, posts
// CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished to the window; the window's
// answer (OnModelessPreparationFinished) hands the prepared items over. While prepared items
// wait the worker takes no further items and its window is not reused, so nothing touches
// them while the dialog does. The dialog must be gone before the worker is.

#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

class CKezDbServerBase;

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CActionLogWorkerBaseRowFilesWithModelessPreparation : public CActionLogWorkerBaseRowFiles
{
public:
    using CActionLogWorkerBaseRowFiles::CActionLogWorkerBaseRowFiles;
    // The copy owns copies of the prepared items.
    CActionLogWorkerBaseRowFilesWithModelessPreparation(
        const CActionLogWorkerBaseRowFilesWithModelessPreparation& other);
    // Destroys the prepared items.
    ~CActionLogWorkerBaseRowFilesWithModelessPreparation() override;

    // The prepared item of a row, owned by the caller; null stops the preparation. By default
    // the row's entry row.
    virtual CRowFiles* CreatePreparedItem(const CRow* row);
    // Opens the dialog that works on worker's prepared items and posts finishedMessageId to
    // window when it is done; false when there is no dialog. Every derived worker has its
    // own; this one reports the missing case and answers false.
    virtual bool CreateModelessPreparationDialog(CDlgActionLog* window, UINT finishedMessageId,
                                                 CActionLogWorkerBaseRowFilesWithModelessPreparation* worker,
                                                 std::uint16_t serverId);

    bool CanAddItems() override;
    // Prepares the items and opens the dialog: eAdded while the dialog runs, eNotPrepared
    // otherwise (the items prepared so far stay until ClearModelessPreparation).
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    // The window's call after the dialog's message, with no items: hands the prepared items
    // to the window (eAdded), or keeps them when the server is gone (eServerGone).
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    // The same server, and no prepared items waiting here.
    bool IsSameSource(const CActionLogWorkerBase* other) const override;
    bool IsPreparationModeless() override { return true; }
    void ClearModelessPreparation() override;

    // The folder-link decrement counter (column 4712) that the preparation dialogs put on an
    // entry: signed as their walk counts it down, an unsigned count taken as well. Not 0
    // means that a folder outside the selection links the object.
    static constexpr unsigned kColFolderLinkDecrementCounter = 4712;
    enum class EFolderLinkCounter
    {
        eNone,     // no counter: nothing to check
        eZero,     // every folder that links the object lies inside the selection
        eNotZero,  // linked from outside the selection
        eBadValue, // a counter of another type
    };
    static EFolderLinkCounter GetFolderLinkCounter(const CRowFiles& entry);
    // The checks every prepared entry's processing begins with: the run's worker session, a
    // file row, and no folder outside the selection linking it. Null when the entry ends
    // here (ok false, its info set to internalText or externalLinkText); goOn is then what
    // ProcessItem answers (false only without a worker session).
    const CRowFiles* CheckPreparedEntry(CDlgActionLog* window, CRow* item, bool& ok, bool& goOn,
                                        const wchar_t* internalText, const wchar_t* externalLinkText) const;

    // The open pattern for a worker of class TWorker over serverId: configure sets up the
    // window's worker before it takes the rows (the caller's). Null when there are no rows, no
    // window, or a hidden window stayed empty.
    template <class TWorker, class FConfigure>
    static CDlgActionLog* OpenForRows(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent, bool reuse,
                                      HWND notifyWindow, const wchar_t* openFailedText, FConfigure&& configure)
    {
        if (rows.empty())
            return nullptr;
        CDlgActionLog* window = nullptr;
        TWorker* worker = OpenWindowFor(TWorker::MakeParams(serverId), TWorker(serverId), parent, reuse, notifyWindow,
                                        openFailedText, window);
        if (!worker)
            return nullptr;
        configure(*worker);
        return AddRowsToWindow(*worker, *window, rows, /*keepWhenAdded=*/true);
    }

    // The texts and the failure rule of ReadPreparedItems.
    struct SPreparationReading
    {
        const wchar_t* purpose;        // the borrower's name in the session pool
        const wchar_t* serverGoneText; // no session: the server is not logged in
        const wchar_t* noSessionText;  // no session: none is free
        const wchar_t* progressText;   // the progress window's text
        const wchar_t* itemText;       // its line "<itemText><n> of <total>"
        bool clearOnFailure;           // a failed row discards the items prepared so far
    };
    // Reads one row on the session: eAdded to go on, another result ends the reading with it
    // (after message, when set, once the progress window is hidden).
    using FReadPreparedItem =
        std::function<int(CKezDbServerBase& session, CRow* row, std::size_t index, const wchar_t*& message)>;
    // Borrows a worker session for the preparation and reads every row with readItem under a
    // progress window: eAdded when all were read, eCancelled without a session. A single
    // folder or project chosen clears hideRecursion: its contents are always offered.
    int ReadPreparedItems(const SPreparationReading& reading, const std::vector<CRow*>& items, bool& hideRecursion,
                          const FReadPreparedItem& readItem);
    // The checks a dialog's preparation begins with: a window and a server, rows (noRowsText
    // reported otherwise), no preparation under way and the dialogs (notAvailableText told
    // otherwise). eAdded to go on, eNotPrepared otherwise.
    int BeginPreparation(const std::vector<CRow*>& items, const wchar_t* noRowsText, const wchar_t* notAvailableText);
    // Whether items is one folder or project.
    static bool IsSingleContainer(const std::vector<CRow*>& items);

    // An entry's row with only the entry columns and the folder-link count (null for a folder
    // or project, or when the row has none).
    static CRowFiles* CreateReducedRow(const CRowFiles& row);
    // The preparation of the workers whose entries are reduced rows: reads the rows (completing
    // a missing folder-link count) with ReadPreparedItems, then opens the preparation dialog.
    int PrepareReducedRows(const SPreparationReading& reading, const std::vector<CRow*>& items, bool& hideRecursion);
    // Their adding: the given rows (reduced) or the prepared ones go to the window under a
    // progress window; a gone server is told with serverGoneText(serverId).
    int AddReducedRows(const std::vector<CRow*>& items,
                       const std::function<std::wstring(std::uint16_t serverId)>& serverGoneText);

    // Owned by the worker until the hand-over; the dialog's thread works on them meanwhile.
    std::vector<CRowFiles*>& GetPreparedItems() { return m_vecPreparedItems; }
    const std::vector<CRowFiles*>& GetPreparedItems() const { return m_vecPreparedItems; }

private:
    std::vector<CRowFiles*> m_vecPreparedItems;
};
