/*
 * Edits a working copy of three timeouts and the transfer buffer size, which take different
 * routes. A timeout edit is parsed by StoreTimeout as it changes, and its minimum is checked in
 * OnValidate. The buffer size goes through the dialog data exchange, which checks its range at
 * once, and then to the spin control, the option and the size text. Both routes end in
 * UpdateDialogControls, which reaches OnUpdateSetDefaults for the button and the modified state.
 * OnApply hands two of the timeouts to the database library before it stores the set.
 */
#include "gui/preferences/PropPageOptionsGeneralTimeouts.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/preferences/PageControls.h"

#include <cwctype>

namespace {

using kez::preferences::CreatePageControl;

COptionsGeneralTimeouts& CurrentTimeouts()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsGeneralTimeouts();
}

// The leading digits of the text; none give 0, more than fit give the largest value.
unsigned int LeadingTimeout(const std::wstring& text)
{
    // Wider than the result, so that the check below can see an overflow. For "4294967296" the
    // value is 429496729 after nine digits; the tenth makes it 4294967296, one more than fits, and
    // the largest value is returned.
    unsigned long long value = 0;
    for (wchar_t c : text) {
        // Stops at the first other character: "12a5" gives 12, and a leading blank or minus sign
        // gives 0.
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<unsigned>(c - L'0');
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return static_cast<unsigned int>(value);
}

// ES_NUMBER blocks typing anything but digits, yet other text can still be pasted, so the code
// that reads these edits has to cope with it.
constexpr DWORD kNumberEdit = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsGeneralTimeouts, CPropPageOptionsBase)
ON_CONTROL(EN_CHANGE, CPropPageOptionsGeneralTimeouts::IDC_ED_COMMUNICATION_TIMEOUT,
           &CPropPageOptionsGeneralTimeouts::OnEnChangeCommunicationTimeout)
ON_CONTROL(EN_CHANGE, CPropPageOptionsGeneralTimeouts::IDC_ED_OPEN_TIMEOUT,
           &CPropPageOptionsGeneralTimeouts::OnEnChangeOpenTimeout)
ON_CONTROL(EN_CHANGE, CPropPageOptionsGeneralTimeouts::IDC_ED_FAILOVER_TIMEOUT,
           &CPropPageOptionsGeneralTimeouts::OnEnChangeFailoverTimeout)
ON_CONTROL(EN_CHANGE, CPropPageOptionsGeneralTimeouts::IDC_ED_TRANSFER_BUFFER_SIZE,
           &CPropPageOptionsGeneralTimeouts::OnEnChangeTransferBufferSize)
ON_COMMAND(CPropPageOptionsGeneralTimeouts::IDC_PB_SET_DEFAULTS,
           &CPropPageOptionsGeneralTimeouts::OnBnClickedSetDefaults)
ON_UPDATE_COMMAND_UI(CPropPageOptionsGeneralTimeouts::IDC_PB_SET_DEFAULTS,
                     &CPropPageOptionsGeneralTimeouts::OnUpdateSetDefaults)
END_MESSAGE_MAP()

CPropPageOptionsGeneralTimeouts::CPropPageOptionsGeneralTimeouts()
    : CPropPageOptionsBase(IDD, L"General::Timeouts and buffer settings", kTreeIcon)
{
    const RECT size = ::DialogUnitsToPixels(0, 0, 300, 150);
    m_rcInitial = size;
}

CPropPageOptionsGeneralTimeouts::~CPropPageOptionsGeneralTimeouts() = default;

std::wstring CPropPageOptionsGeneralTimeouts::FormatBufferSize(int multiplier)
{
    // The multiplier counts blocks. It is widened before the multiplication, so the product is not
    // computed in int.
    const auto bytes = static_cast<std::int64_t>(multiplier) * COptionsGeneralTimeouts::g_nTransferBufferBlockSize;
    return L"(" + KezUtilities::FormatByteSize(bytes) + L")";
}

void CPropPageOptionsGeneralTimeouts::CreateControls()
{
    CreatePageControl(m_gbCommunication, *this, L"Button", L"Related to communication with Kez Quozens", 0,
                      IDC_GB_COMMUNICATION, 7, 7, 286, 66);
    CreatePageControl(m_stOpen, *this, L"Static", L"Establishing communication timeout (in seconds) :", SS_LEFT,
                      IDC_ST_OPEN_TIMEOUT, 14, 22, 200, 8);
    CreatePageControl(m_edOpen, *this, L"Edit", L"", kNumberEdit, IDC_ED_OPEN_TIMEOUT, 236, 20, 50, 12);
    CreatePageControl(m_stCommunication, *this, L"Static", L"Communication round trip timeout (in seconds):", SS_LEFT,
                      IDC_ST_COMMUNICATION_TIMEOUT, 14, 38, 200, 8);
    CreatePageControl(m_edCommunication, *this, L"Edit", L"", kNumberEdit, IDC_ED_COMMUNICATION_TIMEOUT, 236, 36, 50,
                      12);
    CreatePageControl(m_stFailover, *this, L"Static", L"Cluster failover timeout (in seconds):", SS_LEFT,
                      IDC_ST_FAILOVER_TIMEOUT, 14, 54, 200, 8);
    CreatePageControl(m_edFailover, *this, L"Edit", L"", kNumberEdit, IDC_ED_FAILOVER_TIMEOUT, 236, 52, 50, 12);
    CreatePageControl(m_stTransferBuffer, *this, L"Static", L"Transfer buffer size:", SS_LEFT, IDC_ST_TRANSFER_BUFFER,
                      7, 84, 80, 8);
    CreatePageControl(m_stTransferBufferSize, *this, L"Static", m_strTransferBufferSize, SS_RIGHT,
                      IDC_ST_TRANSFER_BUFFER_SIZE, 150, 84, 80, 8);
    // The "1" stands until OnInitDialog shows the stored multiplier.
    CreatePageControl(m_edTransferBufferSize, *this, L"Edit", L"1", kNumberEdit, IDC_ED_TRANSFER_BUFFER_SIZE, 236, 82,
                      40, 12);
    // UDS_SETBUDDYINT makes the arrows write the number into the edit, whose change notification
    // then brings it to the page. UDS_NOTHOUSANDS keeps separators out, so the text still reads as
    // a plain integer.
    CreatePageControl(m_spTransferBufferSize, *this, L"msctls_updown32", L"",
                      UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, IDC_SP_TRANSFER_BUFFER_SIZE,
                      276, 82, 10, 12);
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", WS_TABSTOP, IDC_PB_SET_DEFAULTS, 236, 129, 57,
                      14);
}

BOOL CPropPageOptionsGeneralTimeouts::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();

    // An up-down control starts with a range from 100 to 0, in which the up arrow counts down. The
    // range also has to be in place before TransferBufferSizeChanged sets a position, because
    // positions are clipped to it.
    m_spTransferBufferSize.SetRange32(static_cast<int>(COptionsGeneralTimeouts::g_nTransferBufferSizeMin),
                                      static_cast<int>(COptionsGeneralTimeouts::g_nTransferBufferSizeMax));
    // Without UDS_AUTOBUDDY the edit has to be named explicitly. UDS_ALIGNRIGHT then puts the
    // arrows at the edit's right edge and narrows the edit to make room.
    m_spTransferBufferSize.SetBuddy(&m_edTransferBufferSize);

    AddAnchor(IDC_GB_COMMUNICATION, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_COMMUNICATION_TIMEOUT, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_OPEN_TIMEOUT, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_FAILOVER_TIMEOUT, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ED_COMMUNICATION_TIMEOUT, TOP_RIGHT);
    AddAnchor(IDC_ED_OPEN_TIMEOUT, TOP_RIGHT);
    AddAnchor(IDC_ED_FAILOVER_TIMEOUT, TOP_RIGHT);
    AddAnchor(IDC_ST_TRANSFER_BUFFER_SIZE, TOP_RIGHT);
    AddAnchor(IDC_ED_TRANSFER_BUFFER_SIZE, TOP_RIGHT);
    AddAnchor(IDC_SP_TRANSFER_BUFFER_SIZE, TOP_RIGHT);
    AddAnchor(IDC_ST_TRANSFER_BUFFER, TOP_LEFT);
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);

    m_options = CurrentTimeouts();
    // Set before the edits are filled, so the notifications of the timeout edits already reach
    // StoreTimeout. They write back the numbers just shown, which leaves the copy unchanged.
    m_bShown = true;
    UpdateControls();
    // UpdateControls sets neither the spin position nor a new size text; both are derived here
    // from the multiplier it has just shown.
    TransferBufferSizeChanged();
    UpdateDialogControls(this, FALSE);
    return TRUE;
}

void CPropPageOptionsGeneralTimeouts::DoDataExchange(CDataExchange* pDX)
{
    CPropPageOptionsBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ST_TRANSFER_BUFFER_SIZE, m_strTransferBufferSize);
    // Exchanged through a local, so that a refused number does not reach the member, which keeps
    // the last accepted one.
    int multiplier = m_iTransferBufferSize;
    DDX_Text(pDX, IDC_ED_TRANSFER_BUFFER_SIZE, multiplier);
    // On the way to the controls there is nothing to check, and text that could not be read as a
    // number has already failed the exchange.
    if (!pDX->m_bSaveAndValidate || pDX->Failed())
        return;
    const auto low = static_cast<int>(COptionsGeneralTimeouts::g_nTransferBufferSizeMin);
    const auto high = static_cast<int>(COptionsGeneralTimeouts::g_nTransferBufferSizeMax);
    // Both limits are themselves allowed. They are the same constants that bound the spin control,
    // so the arrows cannot produce a number that is refused here.
    if (multiplier < low || multiplier > high) {
        AfxMessageBox(
            (L"Please enter an integer between " + std::to_wstring(low) + L" and " + std::to_wstring(high) + L".")
                .c_str(),
            MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    m_iTransferBufferSize = multiplier;
}

void CPropPageOptionsGeneralTimeouts::UpdateControls()
{
    // UpdateData(FALSE) below rewrites the buffer size edit, and its change notification would
    // otherwise start another exchange inside this one.
    m_bExchanging = true;
    m_edOpen.SetWindowText(
        std::to_wstring(m_options.GetValue<unsigned int>(COptionsGeneralTimeouts::idServerOpenTimeoutInSeconds))
            .c_str());
    m_edCommunication.SetWindowText(std::to_wstring(m_options.GetValue<unsigned int>(
                                                        COptionsGeneralTimeouts::idServerCommunicationTimeoutInSeconds))
                                        .c_str());
    m_edFailover.SetWindowText(
        std::to_wstring(m_options.GetValue<unsigned int>(COptionsGeneralTimeouts::idClusterFailoverTimeoutInSeconds))
            .c_str());
    // The exchange copies from this member and not from m_options, so it must be set before
    // UpdateData(FALSE).
    m_iTransferBufferSize =
        static_cast<int>(m_options.GetValue<unsigned int>(COptionsGeneralTimeouts::idTransferBufferSize));
    UpdateData(FALSE);
    m_bExchanging = false;
}

void CPropPageOptionsGeneralTimeouts::StoreTimeout(UINT nIDEdit, unsigned int optionId)
{
    if (!m_bShown)
        return;
    std::wstring text;
    if (CWnd* edit = GetDlgItem(static_cast<int>(nIDEdit)))
        edit->GetWindowText(text);
    // An emptied edit is stored as 0. The minimum is not enforced here, since a number typed digit
    // by digit passes through smaller ones; OnValidate judges the final value.
    m_options.SetOptionValue<unsigned int>(optionId, LeadingTimeout(text));
    // Refreshes the button and the modified state at once. FALSE means that controls without a
    // handler are not disabled.
    UpdateDialogControls(this, FALSE);
}

void CPropPageOptionsGeneralTimeouts::OnEnChangeCommunicationTimeout()
{
    StoreTimeout(IDC_ED_COMMUNICATION_TIMEOUT, COptionsGeneralTimeouts::idServerCommunicationTimeoutInSeconds);
}

void CPropPageOptionsGeneralTimeouts::OnEnChangeOpenTimeout()
{
    StoreTimeout(IDC_ED_OPEN_TIMEOUT, COptionsGeneralTimeouts::idServerOpenTimeoutInSeconds);
}

void CPropPageOptionsGeneralTimeouts::OnEnChangeFailoverTimeout()
{
    StoreTimeout(IDC_ED_FAILOVER_TIMEOUT, COptionsGeneralTimeouts::idClusterFailoverTimeoutInSeconds);
}

void CPropPageOptionsGeneralTimeouts::OnEnChangeTransferBufferSize()
{
    // The page's own writes of the members come back here; they change nothing.
    if (m_bShown && !m_bExchanging)
        TransferBufferSizeChanged();
}

// Takes the multiplier from the edit and passes it on to whatever depends on it. It is called for
// the user's changes and also directly after UpdateControls, whose own writes are ignored by the
// change handler.
void CPropPageOptionsGeneralTimeouts::TransferBufferSizeChanged()
{
    m_bExchanging = true;
    // If the exchange fails, the option, the spin position and the size text keep the last
    // accepted value, while the edit still shows what was entered.
    if (UpdateData(TRUE)) {
        m_spTransferBufferSize.SetPos32(m_iTransferBufferSize);
        m_options.SetOptionValue<unsigned int>(COptionsGeneralTimeouts::idTransferBufferSize,
                                               static_cast<unsigned int>(m_iTransferBufferSize));
        m_strTransferBufferSize = FormatBufferSize(m_iTransferBufferSize);
        UpdateData(FALSE);
    }
    // Cleared after a failed exchange too; left set, it would make the page ignore later changes
    // of the edit.
    m_bExchanging = false;
    UpdateDialogControls(this, FALSE);
}

void CPropPageOptionsGeneralTimeouts::OnBnClickedSetDefaults()
{
    m_options = COptionsGeneralTimeouts();
    UpdateControls();
    // Needed after UpdateControls to bring the spin control and the size text in line with the
    // default multiplier.
    TransferBufferSizeChanged();
}

// Also sets the page's modified state, although it is the update handler of one button. The change
// handlers rely on this, so removing the button's map entry would stop the modified state from
// following the edits.
void CPropPageOptionsGeneralTimeouts::OnUpdateSetDefaults(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_options != COptionsGeneralTimeouts() ? TRUE : FALSE);
    SetModified(m_options != CurrentTimeouts() ? TRUE : FALSE);
}

bool CPropPageOptionsGeneralTimeouts::OnValidate()
{
    if (!IsApplyEnabled())
        return true;
    struct SBound
    {
        unsigned int optionId;
        unsigned int minimum;
        UINT edit;
        const wchar_t* text;
    };
    // Checked in this order, and the first value that is too small ends the validation. The buffer
    // size has no row because its range is checked before it reaches m_options.
    static constexpr SBound kBounds[] = {
        {COptionsGeneralTimeouts::idServerCommunicationTimeoutInSeconds, kMinCommunicationTimeout,
         IDC_ED_COMMUNICATION_TIMEOUT, L"The timeout for server communication must be at least "},
        {COptionsGeneralTimeouts::idServerOpenTimeoutInSeconds, kMinOpenTimeout, IDC_ED_OPEN_TIMEOUT,
         L"The timeout for establishing a server connection must be at least "},
        {COptionsGeneralTimeouts::idClusterFailoverTimeoutInSeconds, kMinFailoverTimeout, IDC_ED_FAILOVER_TIMEOUT,
         L"The cluster failover timout must be at least "},
    };
    for (const SBound& bound : kBounds) {
        // A value equal to the minimum passes. The edit's id goes along with the message to tell
        // which input is refused.
        if (m_options.GetValue<unsigned int>(bound.optionId) < bound.minimum)
            return RefuseInput(bound.text + std::to_wstring(bound.minimum) + L" seconds!", bound.edit);
    }
    return true;
}

BOOL CPropPageOptionsGeneralTimeouts::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    // Validates by itself, so values below a minimum are not applied even if the caller has not
    // validated them.
    if (!OnValidate())
        return FALSE;
    COptionsGeneralTimeouts& current = CurrentTimeouts();
    struct SLibraryTimeout
    {
        unsigned int optionId;
        bool (*set)(std::uint32_t);
        const wchar_t* failure;
    };
    // Lists the timeouts that the library must be told about. The failover timeout and the buffer
    // size are stored without such a call.
    static constexpr SLibraryTimeout kLibrary[] = {
        {COptionsGeneralTimeouts::idServerCommunicationTimeoutInSeconds, &CKezDbI::SetGlobalTimeout,
         L"An error occurred while setting the server communication timeout!"},
        {COptionsGeneralTimeouts::idServerOpenTimeoutInSeconds, &CKezDbI::SetOpenServerTimeout,
         L"An error occurred while setting the timeout for establishing a server connection!"},
    };
    for (const SLibraryTimeout& timeout : kLibrary) {
        const unsigned int wanted = m_options.GetValue<unsigned int>(timeout.optionId);
        const unsigned int inForce = current.GetValue<unsigned int>(timeout.optionId);
        // An unchanged timeout does not reach the setter, because the comparison comes first; a
        // setter that returns true needs nothing more.
        if (wanted == inForce || timeout.set(wanted))
            continue;
        // Puts the value in force back into the copy, so that the stored set agrees with the
        // library. If 60 is wanted, 30 is in force and the setter fails, 30 is stored. The loop
        // goes on, so one failure does not hold back the other timeout.
        m_options.SetOptionValue<unsigned int>(timeout.optionId, inForce);
        AfxMessageBox(timeout.failure, MB_OK | MB_ICONEXCLAMATION);
    }
    CKezDbManagerOptions::Instance()->SetOptionsGeneralTimeouts(m_options);
    // Shows any value that was put back above. The apply still counts as done, because the rest of
    // the set has been stored.
    UpdateControls();
    return TRUE;
}
