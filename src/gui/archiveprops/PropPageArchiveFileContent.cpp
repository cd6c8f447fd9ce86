/*
 * Shows an object inside an archive as a tree of its units and loads a unit's content when its
 * branch is first opened or an export needs it. FillUnits registers a placeholder for a unit with
 * something to load; LoadUnitContent takes it out again and either builds the version nodes at
 * once or queues a token request to the sheet. The answers come in batches through OnFileTokens,
 * AddTokens nests them under the placeholder, and FinishUnit labels it and asks for the next
 * queued unit. As one token job runs at a time, the units share m_mapOpenKinds, which is cleared
 * between them.
 */
#include "gui/archiveprops/PropPageArchiveFileContent.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/PropPageContentReader.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTokens.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/properties/DlgPropertySheet.h"

#include <cstdio>
#include <filesystem>

namespace {

using ContentControls = kez::properties::SContentPageControls;

using kez::properties::ContentChecksumText;
using kez::properties::OriginalChecksumText;

std::wstring TokenName(std::uint32_t kind)
{
    return kez::utils::Utf8ToWide(TOK::tokenToName(kind));
}

// The text as UTF-16LE without a byte-order mark.
std::string Utf16Le(const std::wstring& text)
{
    std::string bytes;
    // Room for one unit per character; a surrogate pair makes the string grow past it.
    bytes.reserve(text.size() * 2);
    const auto unit = [&bytes](std::uint32_t value) {
        // Low byte first, whatever the byte order of the machine.
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        // Where wchar_t has 32 bits, a character above 0xFFFF needs a surrogate pair. U+1F600 less
        // 0x10000 is 0xF600: its upper part 0x3D gives 0xD83D, its lower ten bits 0x200 give
        // 0xDE00, and the bytes are 3D D8 00 DE.
        if (code >= 0x10000) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return bytes;
}

} // namespace

// TVN_ITEMEXPANDING is sent before a branch opens, so the handler can fill it in time and can
// still refuse the expansion.
BEGIN_MESSAGE_MAP(CVPropPageArchiveFileContent, CVPropPageArchiveFileBase)
ON_COMMAND(ContentControls::IDC_PB_EXPORT, &CVPropPageArchiveFileContent::OnExport)
ON_NOTIFY(TVN_ITEMEXPANDING, ContentControls::IDC_TC_CONTENT, &CVPropPageArchiveFileContent::OnItemExpandingTree)
ON_NOTIFY(NM_RCLICK, ContentControls::IDC_TC_CONTENT, &CVPropPageArchiveFileContent::OnRightClick)
END_MESSAGE_MAP()

CVPropPageArchiveFileContent::CVPropPageArchiveFileContent(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'A', IDD, L"&Advanced", kTreeIcon)
{
}

CVPropPageArchiveFileContent::~CVPropPageArchiveFileContent() = default;

// The fill methods test this and return quietly when it is false, so they may be called too early
// and again later.
bool CVPropPageArchiveFileContent::IsFilePropReady() const
{
    return m_sheet.GetPropertySheet().GetSafeHwnd() && m_sheet.HasFileProp();
}

BOOL CVPropPageArchiveFileContent::OnInitDialog()
{
    if (!CreateControlsPage(m_controls, m_controls.tree))
        return TRUE;
    m_controls.tree.EnableHScroll(true);
    m_controls.btExport.EnableWindow(FALSE);
    // Does nothing if the record has not arrived yet; OnFileProperties or the next activation then
    // fills the values.
    FillHeaderValues();
    return TRUE;
}

BOOL CVPropPageArchiveFileContent::OnSetActive()
{
    // Cleared before the activation is tried, so from here on OnFileProperties may fill the tree
    // too, even when this call ends early.
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    BOOL result = TRUE;
    if (!ActivateWithHeader(m_controls.header, m_controls.tree, first, result))
        return result;
    if (first)
        m_controls.ColourValueLabels();
    // Shown before the file properties arrived, the page fills itself on a later activation.
    FillHeaderValues();
    FillUnits();
    return result;
}

void CVPropPageArchiveFileContent::OnFileProperties()
{
    // Without a window nothing can be filled; OnInitDialog and OnSetActive read the record from
    // the sheet later.
    if (!GetSafeHwnd())
        return;
    FillHeaderValues();
    if (!m_bFirstActivation)
        FillUnits();
}

void CVPropPageArchiveFileContent::FillHeaderValues()
{
    // The version label's window stands for those of all the value labels. Were the flag set
    // before they exist, the texts would never be shown.
    if (m_bHeaderFilled || !IsFilePropReady() || !m_controls.stVersion.GetSafeHwnd())
        return;
    m_bHeaderFilled = true;
    const SArchiveFileProp& prop = m_sheet.GetFileProp();
    m_controls.stVersion.SetWindowTextW(kez::propcontent::VersionTagText(prop.m_Version).c_str());
    wchar_t units[32];
    std::swprintf(units, 32, L"%zu", prop.m_vecUnits.size());
    m_controls.stUnits.SetWindowTextW(units);
    m_controls.stChecksum.SetWindowTextW(ContentChecksumText(prop.m_Crc).c_str());
    m_controls.stOriginalChecksum.SetWindowTextW(OriginalChecksumText(prop.m_OriginalCrc).c_str());
}

void CVPropPageArchiveFileContent::FillUnits()
{
    // A second run would double the branches and the pending entries.
    if (m_bUnitsFilled || !IsFilePropReady())
        return;
    m_bUnitsFilled = true;
    CWaitCursor wait;
    CVTreeCtrlEx& tree = m_controls.tree;
    tree.SetRedraw(FALSE);
    const std::vector<SArchiveFileUnit>& units = m_sheet.GetFileProp().m_vecUnits;
    // The index shares the item data with the state bits, so it must fit into kUnitMask.
    for (std::uint32_t i = 0; i < units.size() && i <= kUnitMask; ++i) {
        const SArchiveFileUnit& unit = units[i];
        // The placeholder goes below the item returned here, so opening that item is what starts
        // the load.
        const HTREEITEM attributes = kez::properties::InsertUnitBranch(
            tree, i, static_cast<int>(unit.m_uiFragmentCount), unit.m_ui64Size, unit.m_vecAttributes);
        const HTREEITEM content = tree.InsertItem(L"CONTENT (reading...)", attributes);
        // A version unit is loadable even with size 0, because its content comes from the record
        // and not from tokens.
        if (unit.m_uiVersionUnit != 0 || unit.m_ui64Size > 0) {
            // Index and state in one value: unit 3 with tokens gets 0x30000003.
            tree.SetItemData(content, i | (unit.m_uiVersionUnit != 0 ? kStateVersion : kStateTokens));
            m_mapPendingUnits[content] = unit.m_ui64Size;
        } else {
            tree.DeleteItem(content);
            tree.InsertItem(L"(EMPTY)", attributes);
        }
    }
    tree.SetRedraw(TRUE);
}

// Looks among the children of the opening item, because a placeholder has no children itself and
// so is not what the user expands.
void CVPropPageArchiveFileContent::OnItemExpandingTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* notify = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    if (notify->action != TVE_EXPAND || !notify->itemNew.hItem)
        return;
    CVTreeCtrlEx& tree = m_controls.tree;
    for (HTREEITEM child = tree.GetChildItem(notify->itemNew.hItem); child; child = tree.GetNextSiblingItem(child)) {
        const auto pending = m_mapPendingUnits.find(child);
        if (pending == m_mapPendingUnits.end())
            continue;
        // The size must be read before the load, which erases this entry and ends the iterator.
        m_progress.Show(this, L"Initializing content...", pending->second);
        // A nonzero result keeps the branch closed.
        if (!LoadUnitContent(child))
            *pResult = 1;
        m_progress.Hide();
        return;
    }
}

void CVPropPageArchiveFileContent::OnRightClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

// The checks come before the entry is erased, so a placeholder refused by them stays pending and
// can be tried again. An item that is no longer pending counts as loaded.
bool CVPropPageArchiveFileContent::LoadUnitContent(HTREEITEM hContent)
{
    if (!m_sheet.HasFileProp() || m_sheet.GetFileProp().m_Uuid.IsNull())
        return false;
    const auto pending = m_mapPendingUnits.find(hContent);
    if (pending == m_mapPendingUnits.end())
        return true;
    const std::uint64_t size = pending->second;
    // Out first: a unit is loaded at most once.
    m_mapPendingUnits.erase(pending);
    const DWORD_PTR data = m_controls.tree.GetItemData(hContent);
    const auto unit = static_cast<std::uint32_t>(data & kUnitMask);
    // Takes the value apart again: 0x30000003 gives the state 0x30000000 and unit 3.
    switch (data & ~kUnitMask) {
    case kStateVersion: {
        // The two steps add up to the full size even when it is odd: 7 advances by 3 and then by
        // 4.
        m_progress.Advance(size / 2);
        const bool built = FillVersionUnit(hContent);
        if (built)
            m_controls.tree.SetItemData(hContent, unit);
        m_progress.Advance(size - size / 2);
        return built;
    }
    case kStateTokens:
        // The bare index replaces the state bits. True means here that the tokens were asked for,
        // not that they are in the tree.
        m_controls.tree.SetItemData(hContent, unit);
        RequestUnitTokens(hContent, unit);
        return true;
    default:
        return true;
    }
}

bool CVPropPageArchiveFileContent::FillVersionUnit(HTREEITEM hContent)
{
    if (!IsFilePropReady())
        return false;
    const SArchiveFileProp& prop = m_sheet.GetFileProp();
    kez::properties::InsertContentNodes(m_controls.tree, hContent,
                                        kez::propcontent::VersionAndHistoryNodes(prop.m_Version, prop.m_vecHistory));
    m_controls.tree.Expand(hContent, TVE_EXPAND);
    return true;
}

bool CVPropPageArchiveFileContent::RequestUnitTokens(HTREEITEM hContent, std::uint32_t unit)
{
    if (!hContent)
        return false;
    // A second entry would reset the parent under which the running batches are being nested.
    if (m_mapRequestedUnits.count(unit))
        return true;
    // The first token goes directly below the content item. With the entry already in the map, a
    // size of 1 means that no other unit is in work; otherwise FinishUnit asks for this one later.
    m_mapRequestedUnits[unit] = SRequestedUnit{hContent, hContent};
    // One tokens job at a time; the others wait for it in index order.
    if (m_mapRequestedUnits.size() == 1)
        m_sheet.RequestFileTokens(unit);
    return true;
}

std::set<std::uint32_t> CVPropPageArchiveFileContent::GetRequestedUnits() const
{
    std::set<std::uint32_t> units;
    for (const auto& [unit, state] : m_mapRequestedUnits)
        units.insert(unit);
    return units;
}

void CVPropPageArchiveFileContent::OnFileTokens(const CVJobMessageArchiveGotFileTokens& message)
{
    if (GetSafeHwnd())
        AddTokens(message);
}

// The batches of a unit continue one another, so a token opened in one may be closed in a later
// one. Opening A, opening B, closing B, closing A puts B below A and ends with the content item as
// parent and no open kinds.
bool CVPropPageArchiveFileContent::AddTokens(const CVJobMessageArchiveGotFileTokens& message)
{
    const auto found = m_mapRequestedUnits.find(message.m_uiUnit);
    if (found == m_mapRequestedUnits.end())
        return false;
    SRequestedUnit& unit = found->second;
    std::uint64_t opened = 0;
    for (const SArchiveToken& token : message.m_vecTokens) {
        // The kind is the low 16 bits of the code; kind 0 is skipped and not counted.
        const std::uint32_t kind = token.m_uiCode & 0xFFFF;
        if (kind == 0)
            continue;
        // Tested ahead of the general opening range: a binary token changes neither the open kinds
        // nor the parent, so the next token becomes its sibling.
        if (kind == TOK::tokBinary) {
            // Binary data carries its size and is closed by the stream itself.
            ++opened;
            AddTokenItem(unit, kind, token);
        } else if (kind == TOK::closingOf(TOK::tokBinary)) {
            // Handed to CloseTokenItem, this would count as a closing without an opening and the
            // unit would be reported as unbalanced.
            continue;
        } else if (kind <= TOK::tokMaxOpening) {
            ++opened;
            SOpenKind& open = m_mapOpenKinds[kind];
            // Counted whether or not an item is made, so the balance still holds after the tree
            // was cut short.
            ++open.count;
            if (const HTREEITEM item = AddTokenItem(unit, kind, token)) {
                open.items.insert(item);
                unit.parent = item;
            }
        } else {
            CloseTokenItem(unit, kind);
        }
    }
    if (!unit.parent)
        unit.parent = unit.content;
    // Adds up over the batches; closing tokens do not count.
    m_mapTokenTotals[message.m_uiUnit] += opened;
    // FinishUnit erases the entry behind the reference unit, which must not be used after this
    // call.
    if (message.m_bLast)
        FinishUnit(message.m_uiUnit);
    return true;
}

std::size_t CVPropPageArchiveFileContent::DepthBelow(HTREEITEM item, HTREEITEM content) const
{
    // The content item itself has depth 0 and its direct child depth 1.
    std::size_t depth = 0;
    for (; item && item != content; item = m_controls.tree.GetParentItem(item))
        ++depth;
    return depth;
}

HTREEITEM CVPropPageArchiveFileContent::AddTokenItem(SRequestedUnit& unit, std::uint32_t kind,
                                                     const SArchiveToken& token)
{
    if (unit.cutShort)
        return nullptr;
    CVTreeCtrlEx& tree = m_controls.tree;
    // The same bounds as a unit read from a server: a stored stream may nest or run on
    // without end.
    const kez::propcontent::SReadLimits limits;
    const wchar_t* error = nullptr;
    // One token makes at most three items, itself and two children, so room for three is tested
    // beforehand.
    if (unit.items + 3 >= limits.maxNodes)
        error = L"ERROR: TOO MANY NODES";
    else if (DepthBelow(unit.parent, unit.content) + 1 >= limits.maxNesting)
        error = L"ERROR: NESTING TOO DEEP";
    if (error) {
        // Set with the first error, so the error line appears once per unit.
        unit.cutShort = true;
        tree.SetItemColor(tree.InsertItem(error, unit.content), kez::properties::kContentErrorColor);
        return nullptr;
    }
    const HTREEITEM item = tree.InsertItem(TokenName(kind).c_str(), unit.parent);
    if (!item)
        return nullptr;
    ++unit.items;
    // An item can be expanded once it has a child, so this follows the insert.
    tree.Expand(unit.parent, TVE_EXPAND);
    // CloseTokenItem finds the opening item by this kind.
    tree.SetItemData(item, kind);
    if (kind == TOK::tokBinary) {
        tree.InsertItem((L"SIZE: " + KezUtilities::FormatNumber(std::uint64_t{token.m_uiSize})).c_str(), item);
        tree.InsertItem((L"CHECKSUM: " + ContentChecksumText(token.m_Crc)).c_str(), item);
        unit.items += 2;
        tree.Expand(item, TVE_EXPAND);
    } else if (!token.m_Text.empty()) {
        tree.InsertItem(kez::utils::Utf8ToWide(token.m_Text).c_str(), item);
        ++unit.items;
        tree.Expand(item, TVE_EXPAND);
    }
    return item;
}

void CVPropPageArchiveFileContent::CloseTokenItem(SRequestedUnit& unit, std::uint32_t closing)
{
    const std::uint32_t opening = TOK::openingOf(closing);
    // A closing without an opening starts a new entry and leaves it at -1, which FinishUnit
    // reports like a positive rest.
    const auto open = m_mapOpenKinds.try_emplace(opening).first;
    if (--open->second.count == 0)
        m_mapOpenKinds.erase(open);
    if (unit.cutShort)
        return;
    CVTreeCtrlEx& tree = m_controls.tree;
    HTREEITEM match = nullptr;
    // Goes up to the nearest item of the kind. Items left open inside it are stepped out of as
    // well: with B open below A, closing A leads back to A's parent, while B keeps its count of 1
    // for the report.
    for (HTREEITEM item = unit.parent; item && item != unit.content; item = tree.GetParentItem(item)) {
        if (opening != 0 && tree.GetItemData(item) == opening) {
            match = item;
            break;
        }
    }
    unit.parent = tree.GetParentItem(match ? match : unit.content);
}

void CVPropPageArchiveFileContent::FinishUnit(std::uint32_t unit)
{
    CVTreeCtrlEx& tree = m_controls.tree;
    const HTREEITEM content = m_mapRequestedUnits[unit].content;
    HTREEITEM error = nullptr;
    for (const auto& [kind, open] : m_mapOpenKinds) {
        // An entry can stand at 0 without having been erased, when a closing made it -1 and a
        // later opening brought it back.
        if (open.count == 0)
            continue;
        if (!error) {
            error = tree.InsertItem(L"ERROR: UNBALANCED TOKENS", content);
            tree.SetItemColor(error, kez::properties::kContentErrorColor);
        }
        tree.InsertItem((TokenName(kind) + L" (" + std::to_wstring(open.count) + L")").c_str(), error);
        for (const HTREEITEM item : open.items)
            tree.SetItemColor(item, kez::properties::kContentErrorColor);
    }
    if (error)
        tree.Expand(error, TVE_EXPAND);
    SetUnitContentLabel(content, m_mapTokenTotals[unit]);
    m_mapTokenTotals.erase(unit);
    // The kinds are not kept per unit, so they must be gone before the next unit's tokens come in.
    m_mapOpenKinds.clear();
    m_mapRequestedUnits.erase(unit);
    // The map is sorted by index, so the lowest waiting unit is next: with 2 and 7 waiting, 2 is
    // asked for.
    if (!m_mapRequestedUnits.empty())
        m_sheet.RequestFileTokens(m_mapRequestedUnits.begin()->first);
}

void CVPropPageArchiveFileContent::SetUnitContentLabel(HTREEITEM hContent, std::uint64_t tokens)
{
    std::wstring text;
    if (tokens > 0) {
        text = m_controls.tree.GetItemText(hContent);
        // Cuts at the first blank or bracket, so "CONTENT (reading...)" becomes "CONTENT" and,
        // with 12 tokens, "CONTENT (12 tokens)".
        text.erase(std::min(text.find_first_of(L"( "), text.size()));
        text += L" (" + KezUtilities::FormatNumber(tokens) + (tokens == 1 ? L" token)" : L" tokens)");
    } else {
        // The tokens answer carries no checksum of a raw unit's data.
        text = L"RAW UNIT (BINARY DATA)";
    }
    m_controls.tree.SetItemText(hContent, text.c_str());
}

BOOL CVPropPageArchiveFileContent::PreTranslateMessage(MSG* pMsg)
{
    // Taken for the whole page, whichever of its controls has the focus.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        CopyContentToClipboard();
        return TRUE;
    }
    return CDlgPropertyPageBase::PreTranslateMessage(pMsg);
}

std::wstring CVPropPageArchiveFileContent::BuildContentText() const
{
    std::wstring text;
    kez::properties::WriteContentTree(m_controls.tree, m_controls.tree.GetRootItem(), 0,
                                      [&text](const std::wstring& line) {
                                          text += line;
                                          return true;
                                      });
    return text;
}

void CVPropPageArchiveFileContent::CopyContentToClipboard()
{
    CWaitCursor wait;
    if (!m_controls.tree.GetRootItem())
        return;
    ClipboardUtility::CopyTextToClipboard(BuildContentText(), GetSafeHwnd());
}

void CVPropPageArchiveFileContent::OnExport()
{
    CWaitCursor wait;
    // In the loop below, a pass either takes one entry out of the map or returns false and ends
    // it, so it cannot hang on one placeholder.
    if (!m_mapPendingUnits.empty()) {
        std::uint64_t total = 0;
        for (const auto& [item, size] : m_mapPendingUnits)
            total += size;
        m_progress.Show(this, L"Prepare content for export...", total);
        // Version units complete at once; token units are only asked for.
        while (!m_mapPendingUnits.empty() && LoadUnitContent(m_mapPendingUnits.begin()->first)) {
        }
        m_progress.Hide();
    }
    const CRowFiles* row = GetFirstRow();
    std::wstring target;
    if (!kez::properties::AskContentExportPath(row ? row->GetName().GetText() : std::wstring(), nullptr, target))
        return;
    kez::win::SafeFile file;
    if (!file.Open(std::filesystem::path(kez::utils::WideToUtf8(target)))) {
        ShowAppMessageBox((L"Failed to create output file \"" + target + L"\"").c_str(), L"Error",
                          MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    CWaitCursor writing;
    // Built here, from the tree as it stands after the path was chosen.
    file.Write(Utf16Le(BuildContentText()));
    file.Commit();
}

namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageContent(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileContent(sheet);
}

} // namespace kez::archiveprops
