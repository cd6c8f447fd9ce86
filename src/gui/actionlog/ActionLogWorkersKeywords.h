#pragma once

// The workers that add keywords to objects and remove keywords from them, one entry per
// object, on a worker session of the run. The keywords come from a drop (adding only) or
// from the keyword dialog, which the open function shows before any entry is made. Every
// opening appends one keyword set to the worker; its entries refer to that set (column
// 4711) without owning it, and the worker keeps every set at its place for its whole life,
// so entries of earlier openings into a reused window keep their own keywords. An object
// carries at most 20 keywords; folders and projects carry none. After each change the
// notify windows get the member's registered message: wParam a heap CUUID of the object,
// lParam a heap std::vector<std::int16_t> of its keyword ids; the receiver deletes both.

#include "base/abstractdata/AD.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VKeyword.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

class CDlgActionLog;
class CKezDbServerBase;
class CVListCtrl;
class CWnd;

// The keywords of one opening and their list text (names sorted without regard to case,
// joined by ";"), made once for every entry that shows it.
struct SActionLogKeywordSet
{
    std::vector<CVKeyword> keywords;
    std::wstring text;

    bool operator==(const SActionLogKeywordSet& other) const { return keywords == other.keywords; }
};

template <> struct KezAD::ADValueTraits<SActionLogKeywordSet> : KezAD::ADValueTraitsBase<SActionLogKeywordSet>
{
    static std::wstring& GetText(std::wstring& out, const SActionLogKeywordSet& set)
    {
        out = set.text;
        return out;
    }
    static bool IsLess(const SActionLogKeywordSet& a, const SActionLogKeywordSet& b) { return a.text < b.text; }
};

class CActionLogWorkerKeywordsBase : public CActionLogWorkerBaseRowFiles
{
public:
    // The entry's column that refers to its keyword set.
    static constexpr unsigned kColKeywordSet = 4711;

    // A copy takes copies of all keyword sets.
    CActionLogWorkerKeywordsBase(const CActionLogWorkerKeywordsBase& other) = default;

    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // Also takes the window's notify set for the run, so that the processing thread never
    // reads the set the GUI thread changes.
    bool BeginProcessing() override;
    // Entries whose column 4711 refers to the last keyword set.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;

    // Appends a set (its text made here); entries made from now on refer to it.
    void AppendKeywordSet(std::vector<CVKeyword> keywords);
    const std::deque<SActionLogKeywordSet>& GetKeywordSets() const { return m_dequeSets; }
    // The keywords of an entry; null when it has no keyword column.
    static const SActionLogKeywordSet* GetEntryKeywordSet(const CRow* item);

protected:
    struct STexts
    {
        const wchar_t* workerName;
        const wchar_t* progressCaption;
        const wchar_t* titlePrefix;
        const wchar_t* actionButton;
        std::uint32_t iconId;
        const wchar_t* columnTitle;
        const wchar_t* openFailed;
        const wchar_t* message;
    };

    CActionLogWorkerKeywordsBase(const STexts& texts, std::uint16_t serverId);

    const STexts& GetTexts() const { return *m_pTexts; }
    static SActionLogParams MakeParams(const STexts& texts, std::uint16_t serverId);
    // Opens a window with a worker of the prototype's class for the rows, given keywords
    // (adding only) first appended to its sets; null when nothing was opened or the window
    // closed again.
    static CDlgActionLog* OpenForRows(const CActionLogWorkerKeywordsBase& prototype, const std::vector<CRow*>& rows,
                                      const std::vector<CVKeyword>* keywords, CWnd* parent, bool reuse,
                                      HWND notifyWindow);
    static CDlgActionLog* OpenForSelection(const CActionLogWorkerKeywordsBase& prototype, CVListCtrl* list,
                                           int startIndex, const std::vector<CVKeyword>* keywords, CWnd* parent,
                                           bool reuse, HWND notifyWindow);
    // "Folders cannot have keywords!)" or "Projects cannot have keywords!)"; null for a file.
    static const wchar_t* ContainerReason(const CRow* item);
    void Notify(const CUUID& uuid, const std::vector<std::int16_t>& ids) const;
    // The name for the dialog's title: the one row's name, empty for several.
    static std::wstring DialogName(const std::vector<CRow*>& items);
    // Shows the keyword dialog (add form without offered keywords, remove form with them):
    // eAdded with the chosen keywords appended as a new set and the worker prepared,
    // eCancelled when nothing was chosen.
    int ChooseKeywordSet(CWnd* window, const std::wstring& name, const std::set<CVKeyword>* offered);

private:
    const STexts* m_pTexts;
    // A deque never moves its elements when it grows, and the worker never removes one.
    std::deque<SActionLogKeywordSet> m_dequeSets;
    std::vector<HWND> m_vecNotifyWindows;
};

class CActionLogWorkerAssignKeywordsRowFiles : public CActionLogWorkerKeywordsBase
{
public:
    static const STexts kTexts;
    explicit CActionLogWorkerAssignKeywordsRowFiles(std::uint16_t serverId);

    CActionLogWorkerBase* Clone() const override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Shows the keyword dialog in its form for adding: eAdded with a new set, eCancelled.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;

    // The list's selection from startIndex (negative: the first selected row); keywords
    // given (a drop) are used without a dialog.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, CVListCtrl* list, int startIndex,
                                        const std::vector<CVKeyword>* keywords, CWnd* parent, bool reuse,
                                        HWND notifyWindow);
    // The same for given rows (the caller's).
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                        const std::vector<CVKeyword>* keywords, CWnd* parent, bool reuse,
                                        HWND notifyWindow);
};

class CActionLogWorkerUnAssignKeywordsRowFiles : public CActionLogWorkerKeywordsBase
{
public:
    static const STexts kTexts;
    explicit CActionLogWorkerUnAssignKeywordsRowFiles(std::uint16_t serverId);

    CActionLogWorkerBase* Clone() const override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Reads the keywords the objects carry on a borrowed session and offers them in the
    // keyword dialog: eAdded with a new set, eCancelled, or eNothingToAdd (after a message)
    // when the objects carry none.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;

    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, CVListCtrl* list, int startIndex, CWnd* parent,
                                        bool reuse, HWND notifyWindow);
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow);
};
