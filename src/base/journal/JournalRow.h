#pragma once

// One entry of a server's journal table "sys_Journal" as the console lists it: the table's
// columns, the application name and alert subject referred to in the server's caches, and the
// server the entry was read from. The payload (column 7) is absent until selected or fetched,
// the stored text, or its display text (JournalEntryTexts.h).

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/VSysJournalData.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class CKezDbI;
class CVDBField;
class CVDBFieldBase;
class CVDBResultInfo;

// The server column: a server id and its registered name, which is not owned and must outlive
// the value. A null name is "no server".
struct SServerInfo
{
    std::uint16_t m_usServerId = 0;
    const std::wstring* m_pServerName = nullptr;
};

// Text the name or "N/A"; order by id, then by the names in the user's collation (no name
// first); no stream form (both directions report and write or read nothing).
template <> struct KezAD::ADValueTraits<SServerInfo> : KezAD::ADValueTraitsBase<SServerInfo>
{
    static std::wstring& GetText(std::wstring& out, const SServerInfo& value);
    static bool IsLess(const SServerInfo& a, const SServerInfo& b);
    static bool IsEqual(const SServerInfo& a, const SServerInfo& b);
    static std::wostream& Write(std::wostream& os, const SServerInfo& value);
    static std::wistream& Read(std::wistream& is, AD<SServerInfo>& holder);
};

// The application names and alert subjects of journal rows built one after another (a
// search's result), each looked up in the server's caches once; a name not found stays null
// for the later rows too. One thread uses it at a time.
class CJournalRowNames
{
public:
    const ADpMT<std::wstring>* GetApplicationName(unsigned short serverId, const CUUID& application);
    const ADpMT<std::wstring>* GetAlertSubject(unsigned short serverId, const CUUID& application, short level);

private:
    std::map<std::pair<unsigned short, CUUID>, const ADpMT<std::wstring>*> m_mapApplications;
    std::map<std::tuple<unsigned short, CUUID, short>, const ADpMT<std::wstring>*> m_mapAlerts;
};

// The plain record of one entry, as the journal's backup files carry it.
using SVSysJournalData = VSysJournalData;

class CJournalRow : public CRowUserTablesGeneric, public CColorable
{
public:
    enum EColumn : unsigned int
    {
        eColDate = 1,            // AD<CTimeVQZA>
        eColApplicationID = 2,   // AD<CUUID>
        eColApplicationName = 3, // ADp<ADpMT<std::wstring>> into the server's applications cache
        eColAlertLevel = 4,      // AD<short>
        eColAlertSubject = 5,    // ADp<ADpMT<std::wstring>> into the server's alerts cache
        eColSystemID = 6,        // AD<CUUID>, null for none
        eColData = 7,            // AD<std::wstring>
        eColServer = 8,          // AD<SServerInfo>
    };

    // An empty row with that row UUID and the server column set to id 0 without a name.
    explicit CJournalRow(const CUUID& row);
    // From one result row of "sys_Journal"; the columns the query did not select stay absent.
    // With translate the payload becomes its display text; with keyFromFields the row UUID is
    // the first field's; names, when given, looks the names up.
    CJournalRow(const unsigned short& serverId, const std::wstring* serverName, const std::vector<CVDBField>& fields,
                const CVDBResultInfo& resultInfo, bool translate, const bool& keyFromFields,
                CJournalRowNames* names = nullptr);
    // From a plain record; the payload is kept as it is.
    CJournalRow(const unsigned short& serverId, const std::wstring* serverName, const SVSysJournalData& data);
    CJournalRow(const CJournalRow&) = default;
    CJournalRow& operator=(const CJournalRow&) = default;
    ~CJournalRow() override;

    CRow* CreateNew() const override { return new CJournalRow(CUUID()); }
    CRow* Clone() const override { return new CJournalRow(*this); }
    void SetColor(const CVListCtrlColor& color, unsigned int columnId, int kind) override
    {
        CColorable::SetColor(color, columnId, kind);
    }
    bool GetColor(CVListCtrlColor& color, unsigned int columnId, int kind, bool columnOnly) const override
    {
        return CColorable::GetColor(color, columnId, kind, columnOnly);
    }
    bool RemoveColor(unsigned int columnId, int kind, const unsigned long* colorValue = nullptr) override
    {
        return CColorable::RemoveColor(columnId, kind, colorValue);
    }
    bool HasColor(unsigned int columnId, int kind, const unsigned long* colorValue = nullptr) const override
    {
        return CColorable::HasColor(columnId, kind, colorValue);
    }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    // "sys_Journal" with the column ids above (1, 2, 4, 6, 7).
    static const SUserTableDescription& GetDescription();

    // Each adds its column only when the row lacks it and answers the row's value of it.
    KezAD::ADBase* AddApplicationID(const CUUID& applicationId);
    KezAD::ADBase* AddAlertLevel(const short& alertLevel);
    // Requires column 2 (reported and nothing added otherwise). The name is looked up through
    // names when given, else in the server's cache.
    KezAD::ADBase* AddApplicationName(CJournalRowNames* names = nullptr);
    // Requires columns 2 and 4; names as above.
    KezAD::ADBase* AddAlertSubject(CJournalRowNames* names = nullptr);
    KezAD::ADBase* SetServerInfo(const SServerInfo& server);
    // An empty text (null field, no string, empty display text) gives a null column.
    KezAD::ADBase* SetDataFromField(const CVDBFieldBase& field, bool translate);

    // Replaces the text of column 7 by its display text; true when it did.
    bool TranslateData();

    // Fills the fields whose columns are set and not null; with a session the payload is
    // first fetched when the row lacks it. False when that fetch failed: data.Data is then not
    // the entry's.
    bool GetAsVSysJournalData(SVSysJournalData& data, CKezDbI* session = nullptr);
    // Fetches the payload of the row's entry ("RQL GET"); with onlyWhenMissing a row that has
    // column 7 is left as it is (true, nothing sent). A row without column 7 gets the display
    // text, one with it the stored text. False, column 7 unchanged, when the session is not
    // valid, the row has no row UUID, or the statement does not give exactly one field.
    static bool ReadDataFromDbAndAddOrSetIt(CJournalRow* row, CKezDbI& session, bool onlyWhenMissing);

    // Column 7, or null.
    const std::wstring* GetData() const;
    // The server id of column 8 when it names a server, else 0.
    unsigned short GetServerId() const;

private:
    // The id of column 8 whether or not it carries a name; 0 without the column.
    unsigned short GetServerIdOfColumn() const;
};
