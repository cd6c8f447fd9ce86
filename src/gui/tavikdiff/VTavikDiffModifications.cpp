// The overview view's tracking of the modifications made on the two servers after a comparison:
// the update receiver and its filter, the row events with the import-state probe, the
// modification texts and the one-second timer.

#include "gui/tavikdiff/VTavikDiffOverviewView.h"

#include "base/platform/kezdbi/VDBEngine.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/platform/ui/StringTable.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffView.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// The bounds of the accepted kinds, both included, so kind 14 passes the filter as well.
constexpr std::uint32_t kRowNew = 13;
constexpr std::uint32_t kRowDelete = 15;
// Marks a field type that has no literal. OnRowChanged compares the text with it; a text field
// can't produce the same string, because its literal starts with a quote.
constexpr const char* kErrorLiteral = "$$ERROR_}}";
constexpr std::size_t kMaxModificationText = 255;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
constexpr UINT kStringLockedSince = 144;
constexpr UINT kStringModifiedSince = 5033;
constexpr UINT kStringRefreshMany = 5107;
constexpr UINT kStringRefreshOne = 5108;
constexpr UINT kStringImportMany = 5109;
constexpr UINT kStringImportOne = 5110;

const CUUID& ImportStateTable()
{
    // Built on the first call and kept, so the comparisons for incoming events don't parse the
    // constant again.
    static const CUUID table(kez::tavikdiff::kImportStateTable);
    return table;
}

const CUUID& ImportStateStatus()
{
    static const CUUID column(kez::tavikdiff::kImportStateStatus);
    return column;
}

template <class T> std::string Number(T value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Cuts the text at its last ", " that many times.
void CutDurationParts(std::wstring& text, int times)
{
    // Cuts from the end: "a, b, c, d" cut twice leaves "a, b". A text with fewer separators is cut
    // as far as it goes and keeps its first part.
    for (int cut = 0; cut < times; ++cut) {
        const std::size_t at = text.rfind(L", ");
        if (at == std::wstring::npos)
            return;
        text.erase(at);
    }
}

} // namespace

// ---- The update receiver ----

CVTavikDiffOverviewView::CUpdateReceiver::CUpdateReceiver(CVTavikDiffOverviewView& view, HWND& ownerWindow)
    : IVUpdateInDBEngineReceiverWin(ownerWindow), m_view(view)
{
}

bool CVTavikDiffOverviewView::CUpdateReceiver::OnNotification(const std::uint16_t& serverId,
                                                              const SUpdateInDBEngine& item)
{
    return IsWanted(serverId, item);
}

bool CVTavikDiffOverviewView::CUpdateReceiver::IsWanted(std::uint16_t serverId, const SUpdateInDBEngine& item) const
{
    // A side without a selected server has id 0 too, so 0 is refused first; otherwise it would
    // match that side. The filter is used twice: when a notification arrives, and again when the
    // view handles the message.
    if (serverId == 0 || (serverId != m_view.m_uiLeftServerId && serverId != m_view.m_uiRightServerId))
        return false;
    if (item.kind < kRowNew || item.kind > kRowDelete)
        return false;
    return m_view.IsTableWatched(item.first);
}

void CVTavikDiffOverviewView::RegisterServerReceivers(std::uint16_t serverId)
{
    // Called once per selected side. Both sides may name the same server, so the two distributors
    // are asked first whether this view is registered already.
    if (serverId == 0)
        return;
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        app->AddUpdateInDBEngineReceiver(serverId, &m_updateReceiver, true, nullptr, true);
    if (CKezDbServer* server = ConnectedServer(serverId)) {
        auto* lost = static_cast<CConnectionLostReceiver*>(this);
        auto* changed = static_cast<CKezDbServerServerChangedReceiver*>(this);
        if (!server->CConnectionLostDistributor::IsRegistered(lost))
            server->CConnectionLostDistributor::Register(lost, true);
        if (!server->CKezDbServerServerChangedDistributor::IsReceiverRegistered(changed))
            server->CKezDbServerServerChangedDistributor::Register(changed, true);
    }
}

void CVTavikDiffOverviewView::UnregisterServerReceivers(std::uint16_t serverId)
{
    if (serverId == 0)
        return;
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        app->RemoveUpdateInDBEngineReceiver(serverId, &m_updateReceiver);
    // Without a connected server there is no distributor left to leave, but the application's
    // receiver above is removed in either case.
    if (CKezDbServer* server = ConnectedServer(serverId)) {
        server->CConnectionLostDistributor::UnRegister(static_cast<CConnectionLostReceiver*>(this));
        server->CKezDbServerServerChangedDistributor::UnRegister(static_cast<CKezDbServerServerChangedReceiver*>(this));
    }
}

// ---- Row events ----

std::string CVTavikDiffOverviewView::FieldToRQLLiteral(const CVDBField& field)
{
    // A null value of any type is no number: "NULL", never the 0 its getters answer.
    if (field.IsNull() && field.GetType() != KezDbDB::eDataTypeNull)
        return "NULL";
    switch (field.GetType()) {
    case KezDbDB::eDataTypeNull:
        return "NULL";
    case KezDbDB::eDataTypeShort:
        return Number(field.GetShort());
    case KezDbDB::eDataTypeLong:
        return Number(field.GetLong());
    case KezDbDB::eDataTypeFloat:
        return Number(field.GetFloat());
    case KezDbDB::eDataTypeDouble:
        return Number(field.GetDouble());
    case KezDbDB::eDataTypeInt64:
        return Number(field.GetBigInt());
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2: {
        std::string literal = "'";
        // A quote inside the text is doubled, so O'Brien becomes 'O''Brien' and the literal
        // doesn't end early. A null string pointer gives the empty literal ''.
        for (const char* c = field.GetString(); c && *c; ++c) {
            literal.push_back(*c);
            if (*c == '\'')
                literal.push_back('\'');
        }
        literal.push_back('\'');
        return literal;
    }
    case KezDbDB::eDataTypeUUID:
        return "{" + CUUID(field.GetUUID()).ToString_8_4_4_16() + "}";
    case KezDbDB::eDataTypeTime: {
        char digits[32];
        // The seconds are padded with zeros to ten digits: 86400 becomes #0000086400#.
        std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(field.GetTime()));
        return std::string("#") + digits + "#";
    }
    default:
        return kErrorLiteral;
    }
}

int CVTavikDiffOverviewView::ReadImportStateRows(CKezDbI& server, const std::string& statement, CVDBResult& rows)
{
    CVDBEngine engine(&server);
    if (engine.ExecuteRQLStatement(statement.c_str()) == -1 || !engine.Proceed())
        return -1;
    const int count = engine.GetDBResult(rows, 10, 30000, nullptr, nullptr, false, false);
    // An empty result counts as a failure too, so callers get either a positive number of rows or
    // -1.
    if (count <= 0 || server.GetLastError(4) < 0)
        return -1;
    return count;
}

LRESULT CVTavikDiffOverviewView::OnRowChanged(WPARAM wParam, LPARAM lParam)
{
    // The message carries ownership of its object. It is taken before the first test, so that
    // ignored messages are freed as well.
    const std::unique_ptr<CDynamicCastEnabler> owned(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    // Changes count only after a comparison, since before it there is nothing that could be
    // outdated. While the database is locked by this view they are ignored.
    if (m_bDatabaseLocked || !m_bDifferencesKnown || lParam != 0)
        return 1;
    const auto* message = dynamic_cast<const IVUpdateInDBEngineReceiverWin::SMessageBase2*>(owned.get());
    // Filtered a second time, because the selected servers or the watched tables may have changed
    // while the message waited in the queue.
    if (!message || !m_updateReceiver.IsWanted(message->serverId, message->para))
        return 1;

    const CKezDbI::SUpdateInDBEngine& item = message->para;
    // Most changes only mark their table. The extra query below is made just for the status column
    // of the import table, with the column from item.second and the row from item.third.
    if (item.first != ImportStateTable() || item.second != ImportStateStatus()) {
        OnTableModified(item.first);
        return 0;
    }
    // The status of an import row: 0 while the import runs.
    bool running = false;
    if (CKezDbServer* server = ConnectedServer(message->serverId)) {
        const std::string statement =
            "RQL GET {" + item.second.ToString(CUUID::uuidFmt) + "}.{" + item.third.ToString(CUUID::uuidFmt) + "}";
        CVDBResult rows;
        if (ReadImportStateRows(*server, statement, rows) > 0) {
            for (const CVDBRow& row : rows) {
                if (row.empty())
                    continue;
                const std::string literal = FieldToRQLLiteral(row.front());
                if (literal == kErrorLiteral)
                    continue;
                // With several rows the last readable one decides. If the query fails or nothing
                // can be read, m_bImportRunning keeps its earlier value.
                m_bImportRunning = literal == "0";
                running = m_bImportRunning;
            }
        }
    }
    // A running import may touch more than one table, so the null UUID is passed instead of a
    // single table.
    OnTableModified(running ? CUUID() : ImportStateTable());
    return 0;
}

void CVTavikDiffOverviewView::OnTableModified(const CUUID& tableId)
{
    if (CVTavikDiffFrame* frame = FindFrame())
        if (CVTavikDiffView* tabs = frame->GetDiffView())
            tabs->MarkOutdated(tableId);
    // Both times come from one reading of the clock, so they are equal after the first
    // modification.
    const std::int64_t now = Now();
    m_tLastModification = now;
    // Zero means that nothing was modified since the last result. The command state is updated on
    // that first change alone; later ones affect just the count and the texts.
    if (m_tFirstModification == 0) {
        m_tFirstModification = now;
        UpdateCommandState();
    }
    ++m_uiModificationCount;
    UpdateModificationTexts();
}

// ---- Texts and timer ----

void CVTavikDiffOverviewView::UpdateModificationTexts()
{
    std::wstring modification;
    std::wstring modificationTime = m_strModificationTime;
    const std::uint32_t count = m_uiModificationCount;
    if (count == 0) {
        modificationTime.clear();
    } else {
        // The text depends on two things: whether an import runs, and whether the count is exactly
        // one. The count then replaces the first %s of the string, if it has one.
        const UINT id = m_bImportRunning ? (count == 1 ? kStringImportOne : kStringImportMany)
                                         : (count == 1 ? kStringRefreshOne : kStringRefreshMany);
        modification = kez::ui::LoadStringWithDefault(id, L"%s");
        if (const std::size_t at = modification.find(L"%s"); at != std::wstring::npos)
            modification.replace(at, 2, std::to_wstring(count));
        if (modification.size() > kMaxModificationText)
            modification.resize(kMaxModificationText);

        const std::int64_t elapsed = Now() - m_tLastModification;
        if (elapsed > 0) {
            // Beyond an hour the text changes once a minute, beyond a day once an hour.
            if ((elapsed > kHour && elapsed % 60 != 0) || (elapsed > kDay && elapsed % kHour != 0))
                return;
            std::wstring duration = KezUtilities::FormatDuration(static_cast<std::uint64_t>(elapsed), false, true);
            // At 86400 seconds exactly three trailing parts go, at 3600 exactly two. Between
            // those, as at 7260, one part goes, and beyond a day two. The order matters, because a
            // day also satisfies the last condition.
            if (elapsed == kDay)
                CutDurationParts(duration, 3);
            else if (elapsed == kHour || elapsed > kDay)
                CutDurationParts(duration, 2);
            else if (elapsed > kHour)
                CutDurationParts(duration, 1);
            modificationTime = kez::ui::LoadStringWithDefault(kStringModifiedSince, L"Modified since ") + duration;
        }
    }
    // The timer leads here once a second, so unchanged texts are not pushed to the controls again.
    if (modification == m_strModification && modificationTime == m_strModificationTime)
        return;
    m_strModification = std::move(modification);
    m_strModificationTime = std::move(modificationTime);
    PushTexts();
}

void CVTavikDiffOverviewView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId)
        return;
    if (m_bDatabaseLocked) {
        // Clamped at zero, because the system clock may be set back during the lock and a negative
        // value would become huge as an unsigned one.
        const std::int64_t elapsed = std::max<std::int64_t>(0, Now() - m_tLocked);
        const std::wstring text = kez::ui::LoadStringWithDefault(kStringLockedSince, L"locked since") + L" " +
                                  KezUtilities::FormatDuration(static_cast<std::uint64_t>(elapsed), false, true);
        if (m_edLockedSince.GetSafeHwnd())
            m_edLockedSince.SetWindowTextW(text.c_str());
    } else if (m_tLocked != 0) {
        m_tLocked = 0;
        if (m_edLockedSince.GetSafeHwnd())
            m_edLockedSince.SetWindowTextW(L"");
    }
    // Keeps the age of the last modification moving even when no further event arrives.
    if (m_tFirstModification != 0 && m_uiModificationCount > 0)
        UpdateModificationTexts();
}
