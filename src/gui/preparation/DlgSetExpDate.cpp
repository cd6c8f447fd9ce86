/*
 * Lets the user choose one expiration date and shares that choice with the walk through a number
 * the caller owns, where 0 stands for no date. The constructor resets the number and opens the
 * window, CreateOptionControls builds the picker with no value, and OnDateTimeChange turns each
 * later change into a new number. IsWalkedItemSkipped reads the same number from the walk's
 * thread, so access to it goes through GetChosenDate and SetChosenDate, which are atomic.
 */
#include "gui/preparation/DlgSetExpDate.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/LocaleInfo.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/preparation/VThreadDlgSetExpDatePrepare.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <new>
#include <optional>

namespace {

const SPreparationLayout& ExpirationDateLayout()
{
    // Built on the first call and shared by all dialogs of this class, so the returned reference
    // stays valid after the call.
    static const SPreparationLayout layout = [] {
        SPreparationLayout l;
        l.templateId = CDlgSetExpDate::IDD;
        l.caption = L"Set expiration date";
        l.width = 196;
        l.height = 126;
        l.exclusive = {CDlgSetExpDate::IDC_CB_EXCLUSIVE_OBJECTS, 6, 40, 174, 10};
        l.walk = {CDlgSetExpDate::IDC_CB_APPLY_TO_SUBFOLDERS, 6, 51, 174, 10};
        l.progressGroup = {CDlgSetExpDate::IDC_GB_PROGRESS, 6, 64, 184, 36};
        l.progressText = {CDlgSetExpDate::IDC_ST_PROGRESS, 16, 74, 107, 8};
        l.progressBar = {CDlgSetExpDate::IDC_PC_PROGRESS, 11, 83, 172, 12};
        l.autoContinue = {CDlgSetExpDate::IDC_CB_AUTO_CONTINUE, 6, 108, 60, 10};
        l.start = {CDlgSetExpDate::IDC_PB_SET, 90, 106, 48, 14};
        l.cancel = {CDlgSetExpDate::IDC_PB_CANCEL, 142, 106, 48, 14};
        return l;
    }();
    return layout;
}

// The user's short date, one blank and the user's time.
std::wstring DateAndTimeFormat()
{
    const CLocaleInfo* locale = CLocaleInfo::Instance();
    return locale->GetShortDatePattern() + L" " + locale->GetTimePattern();
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgSetExpDate, CDlgPreparationBase)
ON_NOTIFY(DTN_DATETIMECHANGE, CDlgSetExpDate::IDC_DT_EXPIRATION_DATE, &CDlgSetExpDate::OnDateTimeChange)
END_MESSAGE_MAP()

CDlgSetExpDate::CDlgSetExpDate(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                               std::int64_t* expirationDate, std::vector<CRowFiles*>* prepared, bool suppress)
    : CDlgPreparationBase(parent, finishedMessage, singleItemName, prepared, suppress),
      m_pExpirationDate(expirationDate)
{
    // The holder needs its value before CreateModeless: anything the window starts may already ask
    // for the chosen date. CreateModeless is called here rather than in the base constructor
    // because the overrides of this class only take effect once the base part is complete.
    SetChosenDate(0);
    CreateModeless();
}

CDlgSetExpDate::~CDlgSetExpDate() = default;

const SPreparationLayout& CDlgSetExpDate::GetLayout() const
{
    return ExpirationDateLayout();
}

UINT CDlgSetExpDate::GetThreadMessageId() const
{
    return CVThreadDlgSetExpDatePrepare::m_iMsg;
}

std::wstring CDlgSetExpDate::GetOutOfMemoryText() const
{
    return L"Sorry,\nsetting the expiration date cannot be done!\n\nReason:\nOut of memory!";
}

std::wstring CDlgSetExpDate::GetNotLoggedInText(const std::wstring& serverName) const
{
    return L"Sorry,\nsetting the expiration date cannot be done!\n\nReason:\nYou are not logged into the Kez QZ "
           L"Server '" +
           serverName + L"'!";
}

std::wstring CDlgSetExpDate::GetNoSessionText() const
{
    return L"Sorry,\nsetting the expiration date cannot be done right now!\n\nReason:\nNo worker session could be "
           L"acquired.\nPlease wait until another job is done and then try again.";
}

std::wstring CDlgSetExpDate::GetDialogCaption() const
{
    // An empty item name stands for a selection of several objects.
    if (GetSingleItemName().empty())
        return L"Set expiration date of multiple files...";
    return L"Set expiration date of '" + GetSingleItemName() + L"'...";
}

CVThreadDlgPreparationBase* CDlgSetExpDate::CreatePreparationThread()
{
    // A failed allocation gives null here instead of an exception.
    return new (std::nothrow) CVThreadDlgSetExpDatePrepare(this);
}

void CDlgSetExpDate::CreateOptionControls()
{
    m_stLabel.Create(L"Static", L"Expiration date:", WS_CHILD | WS_VISIBLE | SS_LEFT,
                     ::DialogUnitsToPixels(6, 6, 54, 8), this, static_cast<UINT>(IDC_ST_EXPIRATION_DATE));
    m_dtExpiration.Create(L"SysDateTimePick32", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHOWNONE | DTS_RIGHTALIGN,
                          ::DialogUnitsToPixels(66, 4, 104, 12), this, static_cast<UINT>(IDC_DT_EXPIRATION_DATE));
    // From the time value 0 to the last one a signed 32-bit count holds, in local time; no
    // value, which reads "Never".
    const std::optional<SYSTEMTIME> earliest = KezUtilities::LocalSystemTime(0);
    const std::optional<SYSTEMTIME> latest = KezUtilities::LocalSystemTime(kLatest);
    // The range is set only if both ends convert to local time. Without it the clamp in
    // OnDateTimeChange still keeps the stored value between 0 and kLatest.
    if (earliest && latest)
        m_dtExpiration.SetRange(&*earliest, &*latest);
    // The time a tick of the box proposes: the coming full minute, in a format that keeps
    // the time of day.
    m_dtExpiration.SetFormat(DateAndTimeFormat().c_str());
    // Integer division drops the seconds and the added 1 moves on to the next minute: 125 gives (2
    // + 1) * 60 = 180. A time already on a full minute moves on too, so 120 also gives 180.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    if (const std::optional<SYSTEMTIME> proposed = KezUtilities::LocalSystemTime((now / 60 + 1) * 60))
        m_dtExpiration.SetTime(&*proposed);
    // Clearing comes after the proposal, or the proposal would leave the picker with a date while
    // the holder says 0.
    m_dtExpiration.SetTime(nullptr);
    m_dtExpiration.SetFormat(kNeverFormat);
}

// Keeps the picker's text and the holder in step. A picked time that cannot be converted is
// treated like no value: the picker reads "Never" and the holder gets 0.
void CDlgSetExpDate::OnDateTimeChange(NMHDR*, LRESULT* pResult)
{
    SYSTEMTIME picked{};
    const std::optional<std::int64_t> time =
        m_dtExpiration.GetTime(&picked) == GDT_VALID ? KezUtilities::TimeOfLocalSystemTime(picked) : std::nullopt;
    if (time) {
        m_dtExpiration.SetFormat(DateAndTimeFormat().c_str());
        // A time past the range is cut to its end, so 0x80000000 is stored as 0x7FFFFFFF.
        SetChosenDate(std::clamp<std::int64_t>(*time, 0, kLatest));
    } else {
        m_dtExpiration.SetFormat(kNeverFormat);
        SetChosenDate(0);
    }
    if (pResult)
        *pResult = 0;
}

// Each call reads the holder anew, so a date picked during the walk counts from the next
// comparison on. Relaxed order is enough, because the number is the only thing passed between the
// threads. Without a holder the answer is 0.
std::int64_t CDlgSetExpDate::GetChosenDate() const
{
    if (!m_pExpirationDate)
        return 0;
    return std::atomic_ref<std::int64_t>(*m_pExpirationDate).load(std::memory_order_relaxed);
}

void CDlgSetExpDate::SetChosenDate(std::int64_t date)
{
    // The walk compares with it on its thread meanwhile.
    if (m_pExpirationDate)
        std::atomic_ref<std::int64_t>(*m_pExpirationDate).store(date, std::memory_order_relaxed);
}

// While "Never" is chosen, this leaves out the objects whose stored date is 0.
bool CDlgSetExpDate::IsWalkedItemSkipped(const VDBFD& item) const
{
    return item.dateExpiration == GetChosenDate();
}

// The rights column comes before the date column; if adding it fails, the date is not tried and
// the result is false.
bool CDlgSetExpDate::AddWalkedValueColumns(CRowFiles& row, const VDBFD& item) const
{
    return row.AddAccessRights(item.accessRights) && row.AddExpirationDate(CTimeVQZA(item.dateExpiration));
}
