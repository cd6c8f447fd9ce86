/*
 * Lets the user edit one entry of an add-on template: its name, data type, flags, proposals,
 * default value and info text. The handlers write into a private copy of the caller's entry, and
 * the OK button is enabled by comparing that copy with the untouched original. The list control is
 * the master of the proposals: RefillCbDefaultValue rebuilds the copy's sub entries from the rows
 * and then the choices of the default list, so it has to run after a change of rows, type, source
 * or Restrict and before UpdateOkButton. OnCreate makes the type-dependent controls as objects,
 * and OnInitDialog then creates the windows, fills them and sets m_bInitialized, which lets the
 * guarded handlers react.
 */
#include "gui/addons/VAddOnsDlgField.h"

#include "base/abstractdata/ADUUID.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LocaleInfo.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/ADTexterDataAddOnEntryDefaultValue.h"
#include "gui/addons/AddOnsDialogTexts.h"
#include "gui/addons/IsoDateTime.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/TypedEditText.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"

#include <QPushButton>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {

using namespace NVQZAddons;

struct SDataTypeItem
{
    const wchar_t* text;
    EVDataType type;
};

// The order matters: OnInitDialog gives an entry of unknown type the type of element 0, so another
// first element changes what a new entry starts with.
constexpr SDataTypeItem kDataTypes[] = {
    {L"Number", eDataTypeNumber}, {L"String", eDataTypeString}, {L"UUID", eDataTypeUUID},
    {L"Date", eDataTypeDate},     {L"XML", eDataTypeXML},
};

// The date control's range: the times a signed 32-bit count of seconds since 1970 holds.
constexpr std::int64_t kEarliestTime = 0;
// This is 2147483647, the largest signed 32-bit value. CreateControls converts both ends to local
// time before they become the picker's limits.
constexpr std::int64_t kLatestTime = 0x7FFFFFFF;

// The entry keeps its texts in UTF-8 while the controls work with wide strings, so a text read
// from a control passes through here before it is stored or compared with a token.
std::string ToUtf8(const std::wstring& text)
{
    return kez::utils::WideToUtf8(text);
}

// An undetermined third state would count as not checked.
bool IsChecked(const CCheckButton& box)
{
    return box.GetCheck() == BST_CHECKED;
}

} // namespace

// The two proposal edits share one control ID, and so do the three default edits. One map entry
// therefore serves whichever of them is in use, and the handler has to look at the entry's data
// type to know which one it was.
BEGIN_MESSAGE_MAP(CVAddOnsDlgField, CResizableDialog)
ON_WM_CREATE()
ON_CONTROL(EN_CHANGE, CVAddOnsDlgField::IDC_ED_NAME, &CVAddOnsDlgField::OnEnChangeEdName)
ON_CONTROL(CBN_SELCHANGE, CVAddOnsDlgField::IDC_CB_DATA_TYPE, &CVAddOnsDlgField::OnCbnSelchangeCbDataType)
ON_COMMAND(CVAddOnsDlgField::IDC_CB_IS_MANDATORY, &CVAddOnsDlgField::OnBnClickedCbIsMandatory)
ON_CONTROL(CBN_SELCHANGE, CVAddOnsDlgField::IDC_CB_PROPOSALS_SOURCE, &CVAddOnsDlgField::OnCbnSelchangeCbProposalsSource)
ON_CONTROL(EN_CHANGE, CVAddOnsDlgField::IDC_ED_PROPOSAL, &CVAddOnsDlgField::OnEnChangeEdProposal)
ON_COMMAND(CVAddOnsDlgField::IDC_PB_ADD_PROPOSAL, &CVAddOnsDlgField::OnBnClickedPbAddProposal)
ON_COMMAND(CVAddOnsDlgField::IDC_PB_REMOVE_PROPOSAL, &CVAddOnsDlgField::OnBnClickedPbRemoveProposal)
ON_NOTIFY(CVAddOnsDlgField::kNotifyDeleteKey, CVAddOnsDlgField::IDC_LC_PROPOSALS,
          &CVAddOnsDlgField::OnRemoveFromLcProposals)
ON_COMMAND(CVAddOnsDlgField::IDC_PB_MOVE_UP, &CVAddOnsDlgField::OnBnClickedPbMoveProposalUp)
ON_COMMAND(CVAddOnsDlgField::IDC_PB_MOVE_TO_TOP, &CVAddOnsDlgField::OnBnClickedPbMoveProposalToTop)
ON_COMMAND(CVAddOnsDlgField::IDC_PB_MOVE_DOWN, &CVAddOnsDlgField::OnBnClickedPbMoveProposalDown)
ON_COMMAND(CVAddOnsDlgField::IDC_PB_MOVE_TO_BOTTOM, &CVAddOnsDlgField::OnBnClickedPbMoveProposalToBottom)
ON_NOTIFY(NM_CLICK, CVAddOnsDlgField::IDC_LC_PROPOSALS, &CVAddOnsDlgField::OnClickLcProposals)
ON_NOTIFY(LVN_ITEMCHANGED, CVAddOnsDlgField::IDC_LC_PROPOSALS, &CVAddOnsDlgField::OnItemchangedLcProposals)
ON_NOTIFY(LVN_BEGINLABELEDIT, CVAddOnsDlgField::IDC_LC_PROPOSALS, &CVAddOnsDlgField::OnBeginLabelEditLcProposals)
ON_NOTIFY(LVN_ENDLABELEDIT, CVAddOnsDlgField::IDC_LC_PROPOSALS, &CVAddOnsDlgField::OnEndLabelEditLcProposals)
ON_REGISTERED_MESSAGE(CLabelEdit::m_stcuiMessageIdEditLabel, &CVAddOnsDlgField::OnEditLabel)
ON_COMMAND(CVAddOnsDlgField::IDC_CB_IS_RESTRICTED, &CVAddOnsDlgField::OnBnClickedCbIsRestrictedToProposals)
ON_CONTROL(CBN_SELCHANGE, CVAddOnsDlgField::IDC_CB_DEFAULT_VALUE, &CVAddOnsDlgField::OnCbnSelchangeCbDefaultValue)
ON_CONTROL(EN_CHANGE, CVAddOnsDlgField::IDC_ED_USER_DEFAULT_VALUE, &CVAddOnsDlgField::OnEnChangeEdUserDefaultValue)
ON_NOTIFY(DTN_DATETIMECHANGE, CVAddOnsDlgField::IDC_DP_USER_DEFAULT_VALUE,
          &CVAddOnsDlgField::OnDatetimechangeDpCreateDate1)
ON_CONTROL(EN_CHANGE, CVAddOnsDlgField::IDC_RE_INFO, &CVAddOnsDlgField::OnEnChangeReInfo)
ON_COMMAND(IDOK, &CVAddOnsDlgField::OnBnClickedPbOK)
END_MESSAGE_MAP()

// ---- Texts ----

const std::wstring& CVAddOnsDlgField::GetTextError()
{
    static const std::wstring text = L"ERROR: ";
    return text;
}

const std::wstring& CVAddOnsDlgField::GetTextAllUsers()
{
    static const std::wstring text = L"<all users>";
    return text;
}

const std::wstring& CVAddOnsDlgField::GetTextNone()
{
    static const std::wstring text = L"<none>";
    return text;
}

const std::wstring& CVAddOnsDlgField::GetTextUserDefined()
{
    static const std::wstring text = L"<user defined>";
    return text;
}

// Callers tell this marker from others by its address as well as by its text, so it must stay one
// static string returned by reference. A copy would have the same text but fail the address
// comparisons in StoreDefaultOfChoice.
const std::string& CVAddOnsDlgField::GetMarkerNone()
{
    static const std::string marker = "<$@none$%>";
    return marker;
}

// The same rule holds here: ShowDefaultControl is called with the result of an address comparison
// against this very string.
const std::string& CVAddOnsDlgField::GetMarkerUserDefined()
{
    static const std::string marker = "<$@user defined$%>";
    return marker;
}

// ---- Construction ----

CVAddOnsDlgField::CVAddOnsDlgField(EAddOnDlgMode mode, std::wstring templateName, const CVQZTemplateEntry& entry,
                                   const std::set<std::wstring>* otherNames, CWnd* parent)
    : CResizableDialog(IDD, parent), m_eMode(mode), m_strTemplateName(std::move(templateName)), m_pGivenEntry(&entry),
      m_pEditedEntry(std::make_unique<CVQZTemplateEntry>(entry))
{
    // Without a set no name counts as taken. The entry passed in is copied for editing, but
    // m_pGivenEntry also keeps its address for later comparisons, so the caller's entry must
    // outlive the dialog.
    if (otherNames)
        m_setOtherNames = *otherNames;
    m_strCaption = L"Add entry";
    // The start size is given in dialog units, 300 by 250, and converted to pixels. Just the width
    // and height are kept, with the origin at 0, 0.
    const RECT size = ::DialogUnitsToPixels(0, 0, 300, 250);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CVAddOnsDlgField::~CVAddOnsDlgField() = default;

void CVAddOnsDlgField::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

// Returning -1 from WM_CREATE makes the creation of the window fail. The control objects made here
// have no windows until CreateControls runs, but the getters that pick a control by data type can
// already return them.
int CVAddOnsDlgField::OnCreate(LPCREATESTRUCT)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnCreate");
    if (!m_pEditedEntry)
        return -1;
    m_pEdProposalText = std::make_unique<CEdit>();
    m_pEdProposalNumber = std::make_unique<CEditLong>();
    m_pEdDefaultText = std::make_unique<CEdit>();
    m_pEdDefaultNumber = std::make_unique<CEditLong>();
    m_pEdDefaultUUID = std::make_unique<CEditUUIDDropable>();
    m_pDpDefault = std::make_unique<CDateTimeCtrl>();
    return 0;
}

void CVAddOnsDlgField::CreateControls()
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kTab = kChild | WS_TABSTOP;
    const auto make = [this](CWnd& wnd, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y,
                             int cx, int cy) {
        wnd.Create(cls, text, style, ::DialogUnitsToPixels(x, y, cx, cy), this, static_cast<UINT>(id));
    };
    make(m_stName, L"Static", L"Name:", kChild | SS_LEFT, IDC_ST_NAME, 7, 9, 40, 8);
    make(m_edName, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_NAME, 60, 7, 233, 12);
    make(m_stDataType, L"Static", L"Data type:", kChild | SS_LEFT, IDC_ST_DATA_TYPE, 7, 25, 50, 8);
    make(m_cbDataType, L"ComboBox", L"", kTab | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_CB_DATA_TYPE, 60, 23, 80, 80);
    make(m_chkCanBeNull, L"Button", L"Can be 'Null'", kTab, IDC_CB_CAN_BE_NULL, 146, 24, 70, 10);
    make(m_chkMandatory, L"Button", L"Mandatory", kTab, IDC_CB_IS_MANDATORY, 220, 24, 73, 10);
    make(m_stProposals, L"Static", L"Proposals:", kChild | SS_LEFT, IDC_ST_PROPOSALS, 7, 43, 50, 8);
    make(m_cbProposalsSource, L"ComboBox", L"", kTab | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_CB_PROPOSALS_SOURCE, 60, 41,
         110, 60);
    // The list is virtual (LVS_OWNERDATA), so its rows live in row objects and not in the
    // control's own items. LVS_SHOWSELALWAYS keeps the selection visible while the focus is in the
    // proposal edit, and LVS_EDITLABELS allows renaming in place.
    make(m_lcProposals, L"SysListView32", L"",
         kTab | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
         IDC_LC_PROPOSALS, 60, 57, 110, 80);
    make(m_pbAddProposal, L"Button", L"<       &Add", kTab, IDC_PB_ADD_PROPOSAL, 174, 57, 50, 14);
    // The proposal edits, at the place the template keeps for them.
    const RECT proposalPlace = ::DialogUnitsToPixels(228, 58, 65, 12);
    // WS_VISIBLE is left out on purpose: several value edits lie on top of each other at the same
    // place, and EnDisableProposalStuff and ShowDefaultControl show the one that fits the data
    // type.
    constexpr DWORD kValueEdit = WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_pEdProposalText->Create(L"Edit", L"", kValueEdit, proposalPlace, this, IDC_ED_PROPOSAL);
    m_pEdProposalNumber->Create(L"Edit", L"", kValueEdit | ES_RIGHT, proposalPlace, this, IDC_ED_PROPOSAL);
    make(m_pbRemoveProposal, L"Button", L"&Remove >", kTab, IDC_PB_REMOVE_PROPOSAL, 174, 75, 50, 14);
    make(m_pbMoveUp, L"Button", L"&Up", kTab, IDC_PB_MOVE_UP, 174, 93, 24, 14);
    make(m_pbMoveToTop, L"Button", L"&Top", kTab, IDC_PB_MOVE_TO_TOP, 200, 93, 24, 14);
    make(m_pbMoveDown, L"Button", L"&Dn.", kTab, IDC_PB_MOVE_DOWN, 174, 111, 24, 14);
    make(m_pbMoveToBottom, L"Button", L"&Bot.", kTab, IDC_PB_MOVE_TO_BOTTOM, 200, 111, 24, 14);
    make(m_pbRemoveAllProposals, L"Button", L"R&emove all >>", WS_CHILD | WS_TABSTOP, IDC_PB_REMOVE_ALL_PROPOSALS, 228,
         111, 65, 14);
    make(m_chkRestrict, L"Button", L"Restrict", kTab, IDC_CB_IS_RESTRICTED, 60, 141, 80, 10);
    make(m_stDefaultValue, L"Static", L"Default value:", kChild | SS_LEFT, IDC_ST_DEFAULT_VALUE, 7, 157, 50, 8);
    make(m_cbDefaultValue, L"ComboBox", L"", kTab | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_CB_DEFAULT_VALUE, 60, 155, 110,
         80);
    // The default controls follow the default list in the tab order.
    const RECT defaultPlace = ::DialogUnitsToPixels(174, 155, 119, 12);
    m_pEdDefaultText->Create(L"Edit", L"", kValueEdit, defaultPlace, this, IDC_ED_USER_DEFAULT_VALUE);
    m_pEdDefaultNumber->Create(L"Edit", L"", kValueEdit | ES_RIGHT, defaultPlace, this, IDC_ED_USER_DEFAULT_VALUE);
    m_pEdDefaultUUID->Create(L"Edit", L"", kValueEdit, defaultPlace, this, IDC_ED_USER_DEFAULT_VALUE);
    // The picker has an ID of its own because it reports changes by WM_NOTIFY and not by
    // EN_CHANGE. It begins one unit higher and is two units taller than the edits it replaces.
    m_pDpDefault->Create(L"SysDateTimePick32", nullptr, WS_CHILD | WS_TABSTOP, ::DialogUnitsToPixels(174, 154, 119, 14),
                         this, IDC_DP_USER_DEFAULT_VALUE);
    make(m_stInfo, L"Static", L"Info:", kChild | SS_LEFT, IDC_ST_INFO, 7, 173, 50, 8);
    make(m_reInfo, L"RichEdit20W", L"", kTab | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN,
         IDC_RE_INFO, 60, 171, 233, 40);
    make(m_stError, L"Static", L"Warning:", WS_CHILD | SS_LEFT, IDC_ST_ERROR, 7, 215, 286, 8);
    make(m_pbOK, L"Button", L"&OK", kTab, IDOK, 189, 229, 50, 14);
    make(m_pbCancel, L"Button", L"&Cancel", kTab, IDCANCEL, 243, 229, 50, 14);
    if (QPushButton* ok = m_pbOK.Button())
        ok->setDefault(true);

    // The range is set when both ends can be converted to local time; otherwise the picker keeps
    // its own limits.
    if (const auto earliest = KezUtilities::LocalSystemTime(kEarliestTime)) {
        if (const auto latest = KezUtilities::LocalSystemTime(kLatestTime))
            m_pDpDefault->SetRange(&*earliest, &*latest);
    }
    const CLocaleInfo* locale = CLocaleInfo::GetInstance();
    // The picker shows date and time in one format, joined by a blank. In the fallback the
    // separators stand in quotes because they are literal characters, so a time appears as 4:05:06
    // PM.
    const std::wstring format = locale ? locale->GetShortDatePattern() + L" " + locale->GetTimePattern()
                                       : std::wstring(L"M'/'d'/'yyyy h':'mm':'ss tt");
    m_pDpDefault->SetFormat(format.c_str());
}

void CVAddOnsDlgField::SetUpProposalsList()
{
    m_lcProposals.SetExtendedStyle(m_lcProposals.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_lcProposals.SetBkColor(RGB(255, 255, 255));
    m_lcProposals.SetTextBkColor(RGB(255, 255, 255));
    SVListCtrlColumn column =
        SVListCtrlColumn::Plain(kColProposal, L"", SVListCtrlColumn::kWidthFill, SVListCtrlColumn::kAlignLeft, false,
                                KezAD::GetPlainTexter(), KezAD::GetPlainLesser());
    m_lcProposals.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    // The order of the rows is data, since it becomes the order of the sub entries. Sorting by a
    // header click would change the entry.
    m_lcProposals.SetSortOnHeaderClick(false);
    m_lcProposals.SetColumns({{static_cast<std::int32_t>(kColProposal), column}});
    m_lcProposals.DisplayAllColumns();
    // In the view mode the list is not asked to report the Delete key. The handler checks
    // IsProposalEditable as well, because other states forbid removing too.
    if (m_eMode != eAddOnDlgModeView)
        m_lcProposals.SetNotifyDeleteKey(kNotifyDeleteKey);
}

void CVAddOnsDlgField::FillDataTypes()
{
    for (const SDataTypeItem& item : kDataTypes) {
        const int index = m_cbDataType.AddString(item.text);
        // AddString gives a negative index on failure. The type is kept as item data, so that the
        // later lookups depend on the type and not on the displayed text.
        if (index >= 0)
            m_cbDataType.SetItemData(index, static_cast<DWORD_PTR>(item.type));
    }
}

BOOL CVAddOnsDlgField::OnInitDialog()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnInitDialog");
    CResizableDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    SetWindowText((L"Add entry to add-on '" + m_strTemplateName + L"'").c_str());
    CreateControls();
    m_chkCanBeNull.ShowWindow(SW_HIDE);
    // A rich edit control sends EN_CHANGE only when its event mask asks for it. Without this line
    // OnEnChangeReInfo would not be called and changes of the info text would be lost.
    m_reInfo.SetEventMask(m_reInfo.GetEventMask() | ENM_CHANGE);
    FillDataTypes();
    // A new entry has no data type yet: it starts as the first the list offers.
    if (m_pEditedEntry->GetType() == eDataTypeUnknown)
        m_pEditedEntry->SetType(kDataTypes[0].type);
    SetUpProposalsList();

    m_stError.SetTextBlinkColors(kErrorColor, CErrorLine::kDefaultColor);
    m_stError.StartTextBlink(kBlinkPeriod);

    AddAnchor(IDC_ST_NAME, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_ED_NAME, TOP_LEFT, TOP_RIGHT);
    // The list's right edge follows the middle of the dialog and its lower edge the bottom. The
    // buttons and edits beside it are therefore anchored to the centre, or they would overlap the
    // list or drift away from it on resizing.
    AddAnchor(IDC_LC_PROPOSALS, TOP_LEFT, ANCHOR(50, 100));
    // These are anchored by window and not by ID, because the two proposal edits have the same ID
    // and a lookup would not reach both.
    for (CWnd* wnd : std::initializer_list<CWnd*>{m_pEdProposalText.get(), m_pEdProposalNumber.get(), &m_pbAddProposal,
                                                  &m_pbRemoveProposal})
        AddAnchor(wnd, TOP_CENTER, TOP_CENTER);
    for (CWnd* wnd : std::initializer_list<CWnd*>{&m_pbMoveUp, &m_pbMoveToTop, &m_pbMoveDown, &m_pbMoveToBottom,
                                                  &m_pbRemoveAllProposals})
        AddAnchor(wnd, BOTTOM_CENTER, BOTTOM_CENTER);
    for (int id : {IDC_CB_IS_RESTRICTED, IDC_ST_DEFAULT_VALUE, IDC_CB_DEFAULT_VALUE})
        AddAnchor(static_cast<UINT>(id), BOTTOM_LEFT, BOTTOM_LEFT);
    for (CWnd* wnd :
         std::initializer_list<CWnd*>{m_pEdDefaultText.get(), m_pEdDefaultNumber.get(), m_pEdDefaultUUID.get(),
                                      m_pDpDefault.get(), &m_stInfo, &m_reInfo, &m_stError})
        AddAnchor(wnd, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);

    // One row per proposal of a Number or String entry.
    if (IsProposalType(m_pEditedEntry->GetType())) {
        // Each row carries the identifier of its stored proposal, so RebuildSubEntries can
        // recreate the sub entry later under the same identifier.
        for (const CVQZTemplateEntryBase& proposal : m_pEditedEntry->GetSubEntries())
            InsertProposalRow(FromUtf8(proposal.GetName()), proposal.GetID(), true, 0);
    }

    m_chkMandatory.SetCheck(CheckState(m_pEditedEntry->GetIsMandatory()));
    const std::wstring name = FromUtf8(m_pEditedEntry->GetName());
    m_edName.SetWindowText(name.c_str());
    // An empty name is no reliable source of a change notification, so the handler is called
    // directly to set the caption and the OK state.
    if (name.empty())
        OnEnChangeEdName();
    m_reInfo.SetWindowText(FromUtf8(m_pEditedEntry->GetComment()).c_str());

    ApplyMode();

    // From here on the proposal and default handlers react. Until now they returned early, because
    // the controls they read were not filled.
    m_bInitialized = true;
    RefillCbProposalsSource();
    SelectCbDataType();
    SelectCbProposalsSource();
    // This has to come before the default list is filled: it sets the Restrict box from the entry,
    // and RefillCbDefaultValue reads the box and not the entry.
    EnDisableProposalStuff();
    RefillCbDefaultValue(true);
    UpdateOkButton();
    // FALSE tells the framework that the focus has been set already, so it stays in the name edit
    // where ApplyMode puts it when the name can be changed.
    return FALSE;
}

void CVAddOnsDlgField::ApplyMode()
{
    // The limited mode locks just the data type. The view mode locks the name, the type, the flags
    // and everything about proposals, but leaves the info text and the default value usable, and
    // it returns before the name edit would get the focus.
    switch (m_eMode) {
    case eAddOnDlgModeEdit:
        break;
    case eAddOnDlgModeLimited:
        m_cbDataType.EnableWindow(FALSE);
        break;
    case eAddOnDlgModeView:
        for (CWnd* wnd : std::initializer_list<CWnd*>{
                 &m_edName, &m_cbDataType, &m_chkCanBeNull, &m_chkMandatory, &m_cbProposalsSource, &m_pbAddProposal,
                 &m_pbRemoveProposal, &m_pbMoveUp, &m_pbMoveToTop, &m_pbMoveDown, &m_pbMoveToBottom, &m_chkRestrict})
            wnd->EnableWindow(FALSE);
        return;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    // The whole name is selected, so that typing replaces it at once.
    m_edName.SetFocus();
    m_edName.SetSel(0, -1);
}

// ---- Name, mandatory flag, info ----

void CVAddOnsDlgField::OnEnChangeEdName()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnEnChangeEdName");
    std::wstring text;
    m_edName.GetWindowText(text);
    // The copy takes the name even when it is empty or already taken. Such a name is kept from the
    // caller by the disabled OK button, not by refusing it here.
    m_pEditedEntry->SetName(ToUtf8(text));
    if (text.empty())
        m_pbOK.EnableWindow(FALSE);
    else
        UpdateOkButton();

    std::wstring caption;
    // The wording depends on the original entry's name and not on the typed one, so a new entry
    // stays a "Create" while its name is being typed. With the template Billing and the typed name
    // Cost the caption reads: Create entry 'Cost' of add-on 'Billing'.
    if (m_pGivenEntry->GetName().empty())
        caption = L"Create entry ";
    else if (m_eMode == eAddOnDlgModeView)
        caption = L"View entry ";
    else
        caption = L"Modify entry ";
    if (!text.empty())
        caption += L"'" + text + L"' ";
    caption += L"of add-on '" + m_strTemplateName + L"'";
    SetWindowText(caption.c_str());

    // The comparison is exact, so Cost and cost are two different names. The set holds the names
    // of the other entries, which lets an entry keep its own name.
    if (m_setOtherNames.contains(text)) {
        m_stError.SetWindowText((GetTextError() + L"Duplicate add-on entry name!").c_str());
        m_stError.ShowWindow(SW_SHOW);
        m_pbOK.EnableWindow(FALSE);
    } else {
        m_stError.ShowWindow(SW_HIDE);
        UpdateOkButton();
    }
}

void CVAddOnsDlgField::OnBnClickedCbIsMandatory()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedCbIsMandatory");
    m_pEditedEntry->SetIsMandatory(IsChecked(m_chkMandatory));
    UpdateOkButton();
}

void CVAddOnsDlgField::OnEnChangeReInfo()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnEnChangeReInfo");
    std::wstring text;
    m_reInfo.GetWindowText(text);
    m_pEditedEntry->SetComment(ToUtf8(text));
    UpdateOkButton();
}

void CVAddOnsDlgField::UpdateOkButton()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::UpdateOkButton");
    const CVQZTemplateEntry& edited = *m_pEditedEntry;
    const CVQZTemplateEntry& given = *m_pGivenEntry;
    // The numbers of sub entries are compared first, which also makes the loop below valid for
    // both entries. The loop compares names by position, so swapping the proposals a and b counts
    // as a change, and swapping them back makes the entries equal again.
    bool changed =
        edited.SizeOfSubEntries() != given.SizeOfSubEntries() ||
        !(static_cast<const CVQZTemplateEntryBase&>(edited) == static_cast<const CVQZTemplateEntryBase&>(given));
    for (std::size_t i = 0; !changed && i < edited.SizeOfSubEntries(); ++i)
        changed = edited.GetSubEntry(i)->GetName() != given.GetSubEntry(i)->GetName();
    // A name another entry has is never confirmed, whatever else changes.
    const bool taken = m_setOtherNames.contains(FromUtf8(edited.GetName()));
    // Three conditions must hold together: a name, which no other entry has, and a difference from
    // the original. Undoing the last change therefore disables OK again.
    m_pbOK.EnableWindow(!edited.GetName().empty() && !taken && changed ? TRUE : FALSE);
}

// ---- Data type and proposals source ----

bool CVAddOnsDlgField::IsProposalType(EVDataType type)
{
    // Just numbers and strings can have proposals. For the other types the source list offers
    // "none", and RebuildSubEntries puts no proposals into the entry.
    return type == eDataTypeNumber || type == eDataTypeString;
}

// The answer follows the copy's current type, so code that changes the type must fetch the old
// control first. The text edit also stands in for types without proposals, which spares callers a
// null check once OnCreate has run.
CWnd* CVAddOnsDlgField::GetProposalEditOfType() const
{
    if (m_pEditedEntry && m_pEditedEntry->GetType() == eDataTypeNumber)
        return m_pEdProposalNumber.get();
    return m_pEdProposalText.get();
}

// As with the proposal edits, the result changes with SetType. Strings and XML both end at the
// text edit.
CWnd* CVAddOnsDlgField::GetDefaultControlOfType() const
{
    switch (m_pEditedEntry ? m_pEditedEntry->GetType() : eDataTypeUnknown) {
    case eDataTypeUUID:
        return m_pEdDefaultUUID.get();
    case eDataTypeDate:
        return m_pDpDefault.get();
    case eDataTypeNumber:
        return m_pEdDefaultNumber.get();
    default:
        return m_pEdDefaultText.get();
    }
}

// The item is found by its stored type. An error is reported when the entry has a type that
// kDataTypes does not list.
void CVAddOnsDlgField::SelectCbDataType()
{
    for (int i = 0; i < m_cbDataType.GetCount(); ++i) {
        if (static_cast<EVDataType>(m_cbDataType.GetItemData(i)) == m_pEditedEntry->GetType()) {
            m_cbDataType.SetCurSel(i);
            return;
        }
    }
    KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"", true);
}

// The item data tells the sources apart: a non-null pointer means all users, null means manual or
// none. The item without a pointer is added first, and HandleProposalStuffAfterTypeChange relies
// on finding it at index 0.
void CVAddOnsDlgField::RefillCbProposalsSource()
{
    m_cbProposalsSource.ResetContent();
    const EVDataType type = m_pEditedEntry->GetType();
    if (IsProposalType(type)) {
        m_cbProposalsSource.AddString(L"manual");
        if (type == eDataTypeString) {
            const int index = m_cbProposalsSource.AddString(GetTextAllUsers().c_str());
            if (index >= 0)
                m_cbProposalsSource.SetItemDataPtr(index,
                                                   const_cast<std::string*>(&CVQZAddonTokens::GetTokenAllUsers()));
        }
    } else {
        m_cbProposalsSource.AddString(L"none");
    }
    // Strings are the one type with two sources to choose from, so for the others the list just
    // shows its single item.
    m_cbProposalsSource.EnableWindow(type == eDataTypeString && m_eMode != eAddOnDlgModeView ? TRUE : FALSE);
}

// An item fits when having a pointer agrees with the entry's source. For a string entry with the
// source all users that is index 1, for a manual one index 0.
void CVAddOnsDlgField::SelectCbProposalsSource()
{
    const bool allUsers = m_pEditedEntry->GetEntrySource() == eEntrySourceAllUsers;
    for (int i = 0; i < m_cbProposalsSource.GetCount(); ++i) {
        if ((m_cbProposalsSource.GetItemDataPtr(i) != nullptr) == allUsers) {
            m_cbProposalsSource.SetCurSel(i);
            return;
        }
    }
    KEZ_REPORT_ERROR(KezDebug::eFailedPostcondition, L"", true);
}

void CVAddOnsDlgField::OnCbnSelchangeCbDataType()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnCbnSelchangeCbDataType");
    const int index = m_cbDataType.GetCurSel();
    if (index < 0)
        return;
    const auto type = static_cast<EVDataType>(m_cbDataType.GetItemData(index));
    // Choosing the same type again must change nothing; going on would delete the proposals.
    if (type == m_pEditedEntry->GetType())
        return;
    // Both controls are fetched before SetType, because the getters answer for the current type
    // and would otherwise return the new controls, leaving the old ones visible.
    CWnd* oldProposalEdit = GetProposalEditOfType();
    CWnd* oldDefaultControl = GetDefaultControlOfType();
    m_pEditedEntry->SetType(type);
    oldProposalEdit->ShowWindow(SW_HIDE);
    GetProposalEditOfType()->ShowWindow(SW_SHOW);
    oldDefaultControl->ShowWindow(SW_HIDE);
    // The proposals do not survive a change of type. This runs after SetType, so the refill inside
    // it already builds the default list for the new type.
    DoRemoveAllFromLcProposals();
    HandleProposalStuffAfterTypeChange();
    RefillCbDefaultValue(false);
    UpdateOkButton();
}

// Selecting an item by code sends no CBN_SELCHANGE, so the handler is called by hand. Index 0 has
// no pointer for any type, which resets the source to manual.
void CVAddOnsDlgField::HandleProposalStuffAfterTypeChange()
{
    RefillCbProposalsSource();
    m_cbProposalsSource.SetCurSel(0);
    OnCbnSelchangeCbProposalsSource();
}

void CVAddOnsDlgField::OnCbnSelchangeCbProposalsSource()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnCbnSelchangeCbProposalsSource");
    const int index = m_cbProposalsSource.GetCurSel();
    const bool allUsers = index >= 0 && m_cbProposalsSource.GetItemDataPtr(index) != nullptr;
    m_pEditedEntry->SetEntrySource(allUsers ? eEntrySourceAllUsers : eEntrySourceManual);
    // Proposals typed by hand and the source all users exclude each other, so the rows are
    // deleted. With the manual source and no rows there is nothing to restrict to, and Restrict is
    // switched off in the box and in the entry.
    if (allUsers)
        DoRemoveAllFromLcProposals();
    else if (!HasProposals())
        SetRestrict(false);
    // The order is important: this call may change the Restrict box, which the refill below reads.
    EnDisableProposalStuff();
    // What Restrict and the source allow as default changed with them.
    RefillCbDefaultValue(false);
    UpdateOkButton();
}

// The handlers for adding, removing, moving and renaming ask this first, since keys and
// notifications can reach them independently of the state of the buttons.
bool CVAddOnsDlgField::IsProposalEditable() const
{
    return m_eMode != eAddOnDlgModeView && IsProposalType(m_pEditedEntry->GetType()) &&
           m_pEditedEntry->GetEntrySource() == eEntrySourceManual;
}

// Box and entry are changed together, because RefillCbDefaultValue reads the box while the entry
// is what the caller gets.
void CVAddOnsDlgField::SetRestrict(bool restricted)
{
    m_chkRestrict.SetCheck(CheckState(restricted));
    m_pEditedEntry->SetEntryRestricted(restricted);
}

void CVAddOnsDlgField::EnDisableProposalStuff()
{
    const bool allUsers = m_pEditedEntry->GetEntrySource() == eEntrySourceAllUsers;
    // Restrict has a meaning when there is something to choose from: the users or at least one
    // proposal. Otherwise the box is shown unchecked and disabled, but the flag in the entry is
    // not touched here.
    const bool restrictable = allUsers || HasProposals();
    m_chkRestrict.SetCheck(CheckState(restrictable && m_pEditedEntry->GetIsRestricted()));
    m_chkRestrict.EnableWindow(
        restrictable && m_eMode != eAddOnDlgModeView && IsProposalType(m_pEditedEntry->GetType()) ? TRUE : FALSE);

    const bool editable = IsProposalEditable();
    CWnd* edit = GetProposalEditOfType();
    // Both edits lie at the same place, so showing one requires hiding the other.
    for (CWnd* other : std::initializer_list<CWnd*>{m_pEdProposalText.get(), m_pEdProposalNumber.get()})
        other->ShowWindow(other == edit ? SW_SHOW : SW_HIDE);
    edit->EnableWindow(editable ? TRUE : FALSE);
    m_pbAddProposal.EnableWindow(editable ? TRUE : FALSE);
    // When proposals cannot be edited the row buttons are simply disabled. Otherwise they depend
    // on the selection, and that function checks whether the edit is enabled, which is why the
    // edit was enabled above first.
    if (!editable) {
        for (CWnd* wnd : std::initializer_list<CWnd*>{&m_pbRemoveProposal, &m_pbMoveUp, &m_pbMoveToTop, &m_pbMoveDown,
                                                      &m_pbMoveToBottom})
            wnd->EnableWindow(FALSE);
    } else {
        ReactOnSelchangeLcProposals();
    }
}

void CVAddOnsDlgField::ReactOnSelchangeLcProposals()
{
    // The enabled state of the proposal edit serves as the sign that proposals can be edited.
    // EnDisableProposalStuff sets it, so a caller that changed the type or the source must go
    // through that function and not call this one alone.
    const bool active = m_eMode != eAddOnDlgModeView && GetProposalEditOfType()->IsWindowEnabled();
    const bool selected = m_lcProposals.GetSelectedCount() > 0;
    const bool up = active && m_lcProposals.CanMoveSelectionUp(true);
    const bool down = active && m_lcProposals.CanMoveSelectionDown(true);
    m_pbRemoveProposal.EnableWindow(active && selected ? TRUE : FALSE);
    m_pbMoveUp.EnableWindow(up ? TRUE : FALSE);
    m_pbMoveToTop.EnableWindow(up ? TRUE : FALSE);
    m_pbMoveDown.EnableWindow(down ? TRUE : FALSE);
    m_pbMoveToBottom.EnableWindow(down ? TRUE : FALSE);
}

// ---- Proposals ----

std::wstring CVAddOnsDlgField::GetProposalText(int index) const
{
    const CRowForVListCtrl* row = index >= 0 ? m_lcProposals.GetRowAt(static_cast<std::uint64_t>(index)) : nullptr;
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return {};
    }
    return row->GetColumn<std::wstring>(kColProposal);
}

// Returns the index of the new row, or -1 when the list refuses it. A refused row still belongs to
// this function and is deleted here; an accepted one is left to the list.
int CVAddOnsDlgField::InsertProposalRow(const std::wstring& text, const CUUID& id, bool append, int position)
{
    auto* row = new CRowForVListCtrl;
    row->AddColumn<std::wstring>(kColProposal, text);
    row->AddColumn<CUUID>(kColProposalId, id);
    std::int64_t index = -1;
    if (!m_lcProposals.InsertRow(row, true, false, false, append, static_cast<std::uint64_t>(position), &index)) {
        delete row;
        return -1;
    }
    return static_cast<int>(index);
}

// Pass the row being renamed as skipIndex so that it is not compared with itself, or -1 to check
// all rows. Texts are compared and not values, so the numbers 1 and 01 are two different
// proposals.
bool CVAddOnsDlgField::IsProposalTextTaken(const std::wstring& text, int skipIndex) const
{
    for (std::size_t i = 0; i < m_lcProposals.GetRowCount(); ++i) {
        if (static_cast<int>(i) != skipIndex &&
            m_lcProposals.GetRowAt(i)->GetColumn<std::wstring>(kColProposal) == text)
            return true;
    }
    return false;
}

void CVAddOnsDlgField::OnEnChangeEdProposal()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnEnChangeEdProposal");
    // The change notification can arrive while the dialog is still being built, before the states
    // this handler relies on are set.
    if (!m_bInitialized)
        return;
    bool acceptable = false;
    if (m_pEditedEntry->GetType() == eDataTypeNumber) {
        acceptable = m_pEdProposalNumber->Validate(true, false);
    } else {
        std::wstring text;
        m_pEdProposalText->GetWindowText(text);
        acceptable = !text.empty();
    }
    // A duplicate does not disable the button; it is found and reported when Add is clicked.
    m_pbAddProposal.EnableWindow(acceptable && IsProposalEditable() ? TRUE : FALSE);
}

void CVAddOnsDlgField::OnBnClickedPbAddProposal()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedPbAddProposal");
    if (!IsProposalEditable())
        return;
    const bool number = m_pEditedEntry->GetType() == eDataTypeNumber;
    CEdit* edit = number ? m_pEdProposalNumber.get() : m_pEdProposalText.get();
    std::wstring text;
    edit->GetWindowText(text);
    if (text.empty()) {
        edit->SetFocus();
        return;
    }
    if (number && !m_pEdProposalNumber->Validate(true, false)) {
        AfxMessageBox(L"The 'proposal value' does not have a correct format!\nIt therefore cannot be added to the "
                      L"list of proposals!",
                      MB_OK);
        edit->SetFocus();
        return;
    }
    if (IsProposalTextTaken(text, -1)) {
        AfxMessageBox(L"A proposal with this value does already exist!", MB_OK);
        edit->SetFocus();
        return;
    }

    // With exactly one row selected the new proposal goes right below it, otherwise to the end.
    // With row 1 selected the position is 2; with no or several rows selected the append flag is
    // set and the position is 0.
    const bool afterSelected = m_lcProposals.GetSelectedCount() == 1;
    const int selected = afterSelected ? m_lcProposals.GetNextItem(-1, LVNI_SELECTED) : -1;
    const int index = InsertProposalRow(text, CUUID(), !afterSelected, selected + 1);
    if (index < 0)
        return;
    // The sub entry goes to the end although its row may stand in the middle. That is enough to
    // show OK a change, and RebuildSubEntries restores the order of the rows at the next refill or
    // on OK.
    m_pEditedEntry->AddSubEntry(CVQZTemplateEntryBase(ToUtf8(text), m_pEditedEntry->GetType(), false, "", ""));
    m_lcProposals.AutoSizeColumns();
    // Selecting the new row lets the next proposal follow it, so entering a, b and c one after the
    // other keeps them in that order.
    m_lcProposals.SelectRowAt(static_cast<std::uint64_t>(index), true, true);
    // There is now at least one proposal, so Restrict has something to refer to.
    m_chkRestrict.EnableWindow(TRUE);
    ReactOnSelchangeLcProposals();
    m_pbAddProposal.EnableWindow(FALSE);
    edit->SetWindowText(L"");
    edit->SetFocus();
    // The text is just appended here, without rebuilding the default list, so the current choice
    // of a default stays as it is.
    m_cbDefaultValue.AddString(text.c_str());
    UpdateOkButton();
}

void CVAddOnsDlgField::OnBnClickedPbRemoveProposal()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedPbRemoveProposal");
    if (IsProposalEditable())
        DoRemoveFromLcProposals();
}

void CVAddOnsDlgField::OnRemoveFromLcProposals(NMHDR*, LRESULT* pResult)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnRemoveFromLcProposals");
    if (pResult)
        *pResult = 0;
    // The Delete key arrives here even when the Remove button is disabled, hence the same check as
    // in the button's handler.
    if (IsProposalEditable())
        DoRemoveFromLcProposals();
}

void CVAddOnsDlgField::DoRemoveFromLcProposals()
{
    m_lcProposals.DeleteSelectedRows(true, true);
    if (HasProposals()) {
        m_lcProposals.SelectRowAt(0, true, true);
    } else {
        // The last proposal is gone. With the manual source Restrict is cleared, since it would
        // refer to an empty list; with all users as source it keeps its state and can still be
        // changed.
        const bool allUsers = m_pEditedEntry->GetEntrySource() == eEntrySourceAllUsers;
        if (!allUsers)
            SetRestrict(false);
        m_chkRestrict.EnableWindow(allUsers && m_eMode != eAddOnDlgModeView ? TRUE : FALSE);
    }
    ReactOnSelchangeLcProposals();
    // This also rebuilds the sub entries from the remaining rows. UpdateOkButton compares those
    // sub entries, so calling it first would still see the deleted proposals.
    RefillCbDefaultValue(false);
    // The focus stays on Remove while there is something to remove, so repeated key presses delete
    // one row after the other.
    if (m_pbRemoveProposal.IsWindowEnabled())
        m_pbRemoveProposal.SetFocus();
    UpdateOkButton();
}

void CVAddOnsDlgField::DoRemoveAllFromLcProposals()
{
    // Without rows there is nothing to refill either, so callers that change the type or the
    // source must do their own refill afterwards.
    if (!HasProposals())
        return;
    // Deleting the selected rows suspends the list's drawing itself.
    for (std::size_t i = 0; i < m_lcProposals.GetRowCount(); ++i)
        m_lcProposals.SelectRowAt(i, false, false);
    DoRemoveFromLcProposals();
}

void CVAddOnsDlgField::OnBnClickedPbMoveProposalUp()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedPbMoveProposalUp");
    if (!IsProposalEditable())
        return;
    m_lcProposals.MoveSelectedUp();
    // The refill carries the new order of the rows into the sub entries. Without it UpdateOkButton
    // would compare the old order and miss the move.
    RefillCbDefaultValue(false);
    ReactOnSelchangeLcProposals();
    UpdateOkButton();
}

void CVAddOnsDlgField::OnBnClickedPbMoveProposalToTop()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedPbMoveProposalToTop");
    if (!IsProposalEditable())
        return;
    m_lcProposals.MoveSelectedToTop();
    // If row c of a, b, c moves to the top, the sub entries become c, a, b. They then differ from
    // the original at position 0, and OK becomes available.
    RefillCbDefaultValue(false);
    ReactOnSelchangeLcProposals();
    UpdateOkButton();
}

void CVAddOnsDlgField::OnBnClickedPbMoveProposalDown()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedPbMoveProposalDown");
    if (!IsProposalEditable())
        return;
    m_lcProposals.MoveSelectedDown();
    RefillCbDefaultValue(false);
    // The selection may have reached the last row now, so the move buttons have to be determined
    // anew.
    ReactOnSelchangeLcProposals();
    UpdateOkButton();
}

void CVAddOnsDlgField::OnBnClickedPbMoveProposalToBottom()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedPbMoveProposalToBottom");
    if (!IsProposalEditable())
        return;
    m_lcProposals.MoveSelectedToBottom();
    // The default list shows the proposals in the order of the rows as well, and the refill keeps
    // the chosen default by its text, not by its index.
    RefillCbDefaultValue(false);
    ReactOnSelchangeLcProposals();
    UpdateOkButton();
}

void CVAddOnsDlgField::OnClickLcProposals(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    ReactOnSelchangeLcProposals();
}

void CVAddOnsDlgField::OnItemchangedLcProposals(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!pNMHDR) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // Inserting the stored proposals during OnInitDialog can already send this notification,
    // before the buttons have a valid state to derive from.
    if (m_bInitialized)
        ReactOnSelchangeLcProposals();
}

// ---- Renaming a proposal in place ----

void CVAddOnsDlgField::OnBeginLabelEditLcProposals(NMHDR* pNMHDR, LRESULT* pResult)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBeginLabelEditLcProposals");
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
    if (!info || !pResult) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    *pResult = FALSE;
    const CRowForVListCtrl* row =
        info->item.iItem >= 0 ? m_lcProposals.GetRowAt(static_cast<std::uint64_t>(info->item.iItem)) : nullptr;
    // For LVN_BEGINLABELEDIT the result TRUE prevents the edit. It is refused when proposals
    // cannot be changed or when there is no row with a text.
    if (!IsProposalEditable() || !row || !row->FindValue(kColProposal)) {
        *pResult = TRUE;
        return;
    }
    // After a refused text the row holds that text and the edit opens again, so the saved one must
    // not be overwritten. If a is renamed to an existing b, the row shows b, but Escape must bring
    // back a.
    if (!m_bRenamePending)
        m_strTextBeforeRename = row->GetColumn<std::wstring>(kColProposal);
    // The subclassed edit records whether Enter ended it, which the end notification does not
    // tell. An error is reported if the previous edit is still subclassed.
    CEdit* edit = m_lcProposals.GetEditControl();
    if (!edit || m_editLabel.GetSubclassedWindow() || !m_editLabel.SubclassEdit(edit))
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
}

void CVAddOnsDlgField::OnEndLabelEditLcProposals(NMHDR* pNMHDR, LRESULT* pResult)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnEndLabelEditLcProposals");
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
    if (pResult)
        *pResult = FALSE;
    // The question about Enter has to be asked before the edit is released in the next line,
    // because the answer belongs to the subclassed window.
    const bool enter = m_editLabel.GetSubclassedWindow() != nullptr && m_editLabel.EndedWithEnter();
    m_editLabel.UnsubclassWindow();
    const int item = info ? info->item.iItem : -1;
    CRowForVListCtrl* row = item >= 0 ? m_lcProposals.GetRowAt(static_cast<std::uint64_t>(item)) : nullptr;
    if (!info || !row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        m_bRenamePending = false;
        return;
    }
    // The result of the notification stays FALSE, so the control does not take the text by itself.
    // The row is changed here instead and drawn again.
    const auto setText = [&](const std::wstring& text) {
        row->SetOrAddValue(kColProposal, AD<std::wstring>(text));
        m_lcProposals.RedrawItem(static_cast<std::uint64_t>(item), false);
    };
    if (!enter || !info->item.pszText) {
        // Escape, or the focus went elsewhere: the text before the edit comes back.
        setText(m_strTextBeforeRename);
        m_bRenamePending = false;
        return;
    }
    const std::wstring text(info->item.pszText);
    // The text is the one from before the edit. After a refusal the row still holds the refused
    // text and has to be reset; otherwise it needs no change.
    if (text == m_strTextBeforeRename) {
        if (m_bRenamePending)
            setText(text);
        m_bRenamePending = false;
        return;
    }
    // A refused text stays in the row while the edit opens again on it.
    const wchar_t* refusal = nullptr;
    UINT icon = MB_OK;
    // The first check that fails decides the message. The duplicate check leaves out the row
    // itself, which may still hold the same text from an earlier refused attempt.
    if (text.empty()) {
        refusal = L"The name must not be empty!";
        icon = MB_OK | MB_ICONEXCLAMATION;
    } else if (m_pEditedEntry->GetType() == eDataTypeNumber &&
               !KezControls::TypedEditText::ReadLong(text, false, nullptr)) {
        refusal = L"The 'proposal value' does not have a correct format!";
    } else if (IsProposalTextTaken(text, item)) {
        refusal = L"A proposal with this value does already exist!";
    }
    setText(text);
    if (refusal) {
        AfxMessageBox(refusal, icon);
        m_bRenamePending = true;
        // The new edit is requested by a posted message because the current one is just ending.
        // OnEditLabel runs after this notification has been completed.
        PostMessage(CLabelEdit::m_stcuiMessageIdEditLabel, static_cast<WPARAM>(item), 0);
        return;
    }
    m_bRenamePending = false;
    // The new text has to reach the sub entries and the default list. If the renamed proposal was
    // the chosen default, its old text is no longer among the items: it then moves into the user
    // defined control, or the choice falls back to none when that is not offered.
    RefillCbDefaultValue(false);
    UpdateOkButton();
}

LRESULT CVAddOnsDlgField::OnEditLabel(WPARAM wParam, LPARAM lParam)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnEditLabel");
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    const int item = static_cast<int>(wParam);
    m_lcProposals.SetFocus();
    // The row may have gone since the message was posted, or the edit may fail to open. The
    // pending state must end then, or the next rename would keep the saved text of this one.
    if (item < 0 || static_cast<std::size_t>(item) >= m_lcProposals.GetRowCount() || !m_lcProposals.EditLabel(item))
        m_bRenamePending = false;
    return 0;
}

// ---- Restrict and the default value ----

void CVAddOnsDlgField::OnBnClickedCbIsRestrictedToProposals()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedCbIsRestrictedToProposals");
    m_pEditedEntry->SetEntryRestricted(IsChecked(m_chkRestrict));
    // Restrict decides which defaults are offered. Checking it for a manual list with proposals
    // takes away the user defined item and the token for the current user.
    RefillCbDefaultValue(false);
    UpdateOkButton();
}

// Null means an ordinary proposal, whose text is the value. Fixed items point to a static string,
// so a proposal that happens to look like a fixed item is not mistaken for one.
const std::string* CVAddOnsDlgField::ItemMarker(int index) const
{
    return index >= 0 ? static_cast<const std::string*>(m_cbDefaultValue.GetItemDataPtr(index)) : nullptr;
}

// Throws the copy's sub entries away and derives them from the rows, so that order, texts and
// identifiers agree with the list. XML entries get the sub entries that SetXMLFileSubEntries
// provides; dates and UUIDs end up with none.
void CVAddOnsDlgField::RebuildSubEntries()
{
    CVQZTemplateEntry& entry = *m_pEditedEntry;
    const EVDataType type = entry.GetType();
    if (type == eDataTypeXML) {
        entry.SetXMLFileSubEntries();
        return;
    }
    entry.RemoveAllSubEntries();
    if (!IsProposalType(type))
        return;
    for (std::size_t i = 0; i < m_lcProposals.GetRowCount(); ++i) {
        CRowForVListCtrl* row = m_lcProposals.GetRowAt(i);
        const auto& text = row->GetColumn<std::wstring>(kColProposal);
        // An empty text ends the list of proposals. RefillCbDefaultValue stops at the same row,
        // which keeps the sub entries and the default choices in step.
        if (text.empty())
            break;
        CVQZTemplateEntryBase proposal(ToUtf8(text), type, false, "", "");
        proposal.SetID(row->GetColumn<CUUID>(kColProposalId));
        // When the entry does not accept the proposal there is no new last sub entry, and reading
        // its identifier below would give the row that of another proposal.
        if (!entry.AddSubEntry(proposal))
            continue;
        // A new proposal keeps the identifier it was given from now on.
        row->SetOrAddValue(kColProposalId, AD<CUUID>(entry.GetSubEntry(entry.SizeOfSubEntries() - 1)->GetID()));
    }
}

// Rebuilds the choices for the default value and selects the one that fits the value valid before;
// returns the index selected. It does not write the default into the entry: StoreDefaultOfChoice
// does that, at the latest on OK.
int CVAddOnsDlgField::RefillCbDefaultValue(bool fromStoredDefault)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::RefillCbDefaultValue");
    CVQZTemplateEntry& entry = *m_pEditedEntry;
    std::wstring current;
    // At the start the value comes from the entry. Later it comes from the list's current choice,
    // which must be read before ResetContent discards it; for a fixed item the text of its marker
    // stands for the choice.
    if (fromStoredDefault) {
        current = FromUtf8(entry.GetDefaultUninterpreted());
    } else {
        const int chosen = m_cbDefaultValue.GetCurSel();
        if (const std::string* marker = ItemMarker(chosen))
            current = FromUtf8(*marker);
        else if (chosen >= 0)
            m_cbDefaultValue.GetLBText(chosen, current);
    }

    const EVDataType type = entry.GetType();
    const bool restricted = IsChecked(m_chkRestrict);
    const bool allUsers = entry.GetEntrySource() == eEntrySourceAllUsers;
    // The item data takes a pointer to non-const, hence the cast; the string is only read through
    // it later. It must be a string that outlives the list, as the static markers do.
    const auto addMarked = [this](const std::wstring& text, const std::string& marker) {
        const int index = m_cbDefaultValue.AddString(text.c_str());
        if (index >= 0)
            m_cbDefaultValue.SetItemDataPtr(index, const_cast<std::string*>(&marker));
    };
    m_cbDefaultValue.SetRedraw(FALSE);
    m_cbDefaultValue.ResetContent();
    m_cbDefaultValue.InitStorage(static_cast<int>(m_lcProposals.GetRowCount()) + 4, 0);
    addMarked(GetTextNone(), GetMarkerNone());
    // A free value is not offered for XML, nor when Restrict is on and there is something to
    // choose from. A restricted number entry with the proposals 1 and 2 therefore offers the none
    // item, 1 and 2.
    const bool userDefinedOffered = type != eDataTypeXML && !(restricted && (allUsers || HasProposals()));
    if (userDefinedOffered)
        addMarked(GetTextUserDefined(), GetMarkerUserDefined());
    // The tokens count as free values for a restricted manual list. With all users as source the
    // token for the current user stays available even when restricted.
    if (!(restricted && !allUsers)) {
        if (type == eDataTypeDate)
            addMarked(GetDisplayTextCurrentTime(), CVQZAddonTokens::GetTokenDateTime());
        else if (type == eDataTypeString)
            addMarked(GetDisplayTextCurrentUser(), CVQZAddonTokens::GetTokenCurrentUser());
    }
    // Callers count on this step: a refill is also what brings the sub entries up to date after
    // rows were removed, moved or renamed.
    RebuildSubEntries();
    if (IsProposalType(type)) {
        for (std::size_t i = 0; i < m_lcProposals.GetRowCount(); ++i) {
            const auto& text = m_lcProposals.GetRowAt(i)->GetColumn<std::wstring>(kColProposal);
            if (text.empty())
                break;
            m_cbDefaultValue.AddString(text.c_str());
        }
    }
    m_cbDefaultValue.SetRedraw(TRUE);
    m_cbDefaultValue.Invalidate();

    // Fixed items are matched by the text of their marker, proposals by their own text. If the
    // user defined item is found again, its control is shown and keeps what was typed.
    for (int i = 0; i < m_cbDefaultValue.GetCount(); ++i) {
        if (const std::string* marker = ItemMarker(i)) {
            if (FromUtf8(*marker) != current)
                continue;
            m_cbDefaultValue.SetCurSel(i);
            ShowDefaultControl(marker == &GetMarkerUserDefined(), false);
            return i;
        }
        std::wstring text;
        m_cbDefaultValue.GetLBText(i, text);
        if (text.empty())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (text == current) {
            ShowDefaultControl(false, false);
            m_cbDefaultValue.SetCurSel(i);
            return i;
        }
    }

    // No item holds the value. A literal goes into the "<user defined>" control while that is
    // offered; a token not offered now, an empty value or a literal without it give "<none>".
    const std::string value = ToUtf8(current);
    const bool literal = !current.empty() && value != CVQZAddonTokens::GetTokenCurrentUser() &&
                         value != CVQZAddonTokens::GetTokenDateTime();
    // For example, a stored 42 with the proposals 1 and 2 selects the user defined item and puts
    // 42 into the number edit. With Restrict on that item is missing, and the choice becomes none.
    if (literal && userDefinedOffered) {
        SetDefaultControlValue(current);
        ShowDefaultControl(true, false);
        const int index = m_cbDefaultValue.FindStringExact(-1, GetTextUserDefined().c_str());
        m_cbDefaultValue.SetCurSel(index);
        return index;
    }
    SetDefaultControlValue(std::wstring());
    ShowDefaultControl(false, false);
    // The none item is added first for every type, so index 0 exists and needs no search.
    m_cbDefaultValue.SetCurSel(0);
    return 0;
}

// The four default controls share one place, so all but the wanted one are hidden. The focus moves
// just when the user picked the item; a refill must not take it from the control in use.
void CVAddOnsDlgField::ShowDefaultControl(bool show, bool focus)
{
    CWnd* control = GetDefaultControlOfType();
    for (CWnd* wnd : std::initializer_list<CWnd*>{m_pEdDefaultText.get(), m_pEdDefaultNumber.get(),
                                                  m_pEdDefaultUUID.get(), m_pDpDefault.get()})
        wnd->ShowWindow(show && wnd == control ? SW_SHOW : SW_HIDE);
    if (show && focus)
        control->SetFocus();
}

// A date is stored as ISO text and converted for the picker. When it is empty or cannot be parsed
// the picker keeps the time it shows.
void CVAddOnsDlgField::SetDefaultControlValue(const std::wstring& stored)
{
    if (m_pEditedEntry->GetType() == eDataTypeDate) {
        SYSTEMTIME local{};
        if (!stored.empty() && ParseIsoDateTime(ToUtf8(stored), local))
            m_pDpDefault->SetTime(&local);
        return;
    }
    GetDefaultControlOfType()->SetWindowTextW(stored.c_str());
}

// No value is returned when the picker holds no valid time or the time cannot be formatted. For
// the other types the text is returned unchecked, so a half-typed number can come back;
// OnBnClickedPbOK validates it.
std::optional<std::string> CVAddOnsDlgField::UserDefaultValue() const
{
    if (m_pEditedEntry->GetType() == eDataTypeDate) {
        SYSTEMTIME local{};
        if (m_pDpDefault->GetTime(&local) != GDT_VALID)
            return std::nullopt;
        std::wstring text;
        if (!FormatIsoDateTime(local, text))
            return std::nullopt;
        return ToUtf8(text);
    }
    std::wstring text;
    GetDefaultControlOfType()->GetWindowText(text);
    return ToUtf8(text);
}

// Translates the chosen item into the stored default: a proposal gives its text and a token gives
// the token itself, which RefillCbDefaultValue recognises when the entry is opened again. The
// markers for none and user defined are not stored themselves. Returns false when nothing is
// selected.
bool CVAddOnsDlgField::StoreDefaultOfChoice()
{
    const int chosen = m_cbDefaultValue.GetCurSel();
    if (chosen < 0)
        return false;
    const std::string* marker = ItemMarker(chosen);
    if (!marker) {
        std::wstring text;
        m_cbDefaultValue.GetLBText(chosen, text);
        m_pEditedEntry->SetDefault(ToUtf8(text));
    } else if (marker == &GetMarkerNone()) {
        m_pEditedEntry->SetDefault("");
    } else if (marker == &GetMarkerUserDefined()) {
        const std::optional<std::string> value = UserDefaultValue();
        if (!value)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        m_pEditedEntry->SetDefault(value.value_or(""));
    } else {
        m_pEditedEntry->SetDefault(*marker);
    }
    return true;
}

void CVAddOnsDlgField::OnCbnSelchangeCbDefaultValue()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnCbnSelchangeCbDefaultValue");
    ShowDefaultControl(ItemMarker(m_cbDefaultValue.GetCurSel()) == &GetMarkerUserDefined(), true);
    StoreDefaultOfChoice();
    UpdateOkButton();
}

void CVAddOnsDlgField::OnEnChangeEdUserDefaultValue()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnEnChangeEdUserDefaultValue");
    // SetDefaultControlValue also changes these edits, during a refill while another item or none
    // is selected. Such a change is not a choice of the user and must not overwrite the stored
    // default.
    if (!m_bInitialized || ItemMarker(m_cbDefaultValue.GetCurSel()) != &GetMarkerUserDefined())
        return;
    StoreDefaultOfChoice();
    UpdateOkButton();
}

void CVAddOnsDlgField::OnDatetimechangeDpCreateDate1(NMHDR*, LRESULT* pResult)
{
    OnEnChangeEdUserDefaultValue();
    if (pResult)
        *pResult = 0;
}

// ---- OK ----

void CVAddOnsDlgField::OnBnClickedPbOK()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsDlgField::OnBnClickedPbOK");
    // Enter sends IDOK also while OK is disabled.
    if (!m_pbOK.IsWindowEnabled())
        return;
    // Adding a proposal puts its sub entry at the end whatever its row, so the order of the rows
    // is established once more before the caller reads the entry.
    RebuildSubEntries();
    const int chosen = m_cbDefaultValue.GetCurSel();
    if (chosen < 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    } else {
        // Just a user defined value needs checking, and just numbers and UUIDs have an edit that
        // can validate itself. For the other types the pointer stays null and the check is
        // skipped.
        if (ItemMarker(chosen) == &GetMarkerUserDefined()) {
            CValidatableControl* typed = nullptr;
            if (m_pEditedEntry->GetType() == eDataTypeNumber)
                typed = m_pEdDefaultNumber.get();
            else if (m_pEditedEntry->GetType() == eDataTypeUUID)
                typed = m_pEdDefaultUUID.get();
            // An invalid value keeps the dialog open with the focus in its edit. The handlers
            // stored what was typed along the way, so this is the point that stops a malformed
            // default.
            if (typed && !typed->Validate(true, true)) {
                AfxMessageBox(L"The 'user defined default value' does not have a correct format!", MB_OK);
                GetDefaultControlOfType()->SetFocus();
                return;
            }
        }
        // Refills can change the selected item without storing it, for instance after a change of
        // type, so the default is taken from the list once more.
        StoreDefaultOfChoice();
    }
    EndDialog(IDOK);
}

BOOL CVAddOnsDlgField::PreTranslateMessage(MSG* pMsg)
{
    return CResizableDialog::PreTranslateMessage(pMsg);
}
