#pragma once

// One entry of the console's events log. Producers on any thread fill a new row on the
// heap and hand it, with its ownership, to the main window, which writes its one-line
// text form to the events log and deletes it. Log rows have no key, no image, no check
// mark and no colour.
//
// The setters skip the values that mean "nothing to log" (0 and all-ones numbers, empty
// texts and versions) and answer true for them; "N/A" as server removes the server.

#include "base/abstractdata/ADDBVersion.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>
#include <vector>

class CRowLog : public CRowSpecialized
{
public:
    enum EColumn : unsigned int
    {
        eColTime = 2,
        eColEvent = 3,
        eColThread = 4,
        eColServer = 5,
        eColCause = 6,
        eColSessionID = 7,
        eColApplication = 8,
        eColClientVersion = 9,
        eColServerVersion = 10,
        eColDetail = 11,
    };

    // The thread id that means "not known"; it is not stored.
    static constexpr unsigned int kNoThread = 0xFFFFFFFF;

    CRowLog() = default;
    // Time 0 is the current time and thread 0 the calling thread, so the row must be made
    // on the thread the entry is about.
    CRowLog(const std::wstring& cause, const CTimeVQZA& time, unsigned int thread, unsigned int level,
            const std::wstring& server, unsigned int sessionId, const std::wstring& application);
    CRowLog(const std::wstring& cause, const CTimeVQZA& time, unsigned int thread, unsigned int level,
            unsigned short serverId);
    // Goes through the getters and setters, so the copy obeys the storing rules: a source
    // without a time gets the time of copying.
    CRowLog(const CRowLog& other);
    CRowLog& operator=(const CRowLog&) = default;
    ~CRowLog() override = default;

    CRow* CreateNew() const override { return new CRowLog(); }
    CRow* Clone() const override { return new CRowLog(*this); }

    bool SetEventLevel(unsigned int level);
    bool SetCause(const std::wstring& cause);
    // Only the first time is kept.
    bool SetTime(const CTimeVQZA& time);
    bool SetThread(unsigned int thread);
    bool SetServer(const std::wstring& server);
    // The display name of the connected server of that id; nothing without one.
    bool SetServer(unsigned short serverId);
    bool SetSessionID(unsigned int sessionId);
    bool SetApplication(const std::wstring& application);
    bool SetClientVersion(const DBVERSION& version);
    bool SetServerVersion(const DBVERSION& version);
    bool SetDetail(const std::wstring& detail);

    // Null when the row has no time.
    AD<CTimeVQZA>* GetTime() const { return GetColumnHolder<CTimeVQZA>(eColTime); }
    unsigned int GetEventLevel() const { return GetOr<unsigned int>(eColEvent, 0); }
    unsigned int GetThread() const { return GetOr<unsigned int>(eColThread, kNoThread); }
    std::wstring GetServer() const { return GetOr<std::wstring>(eColServer, std::wstring()); }
    std::wstring GetCause() const { return GetOr<std::wstring>(eColCause, std::wstring()); }
    unsigned int GetSessionID() const { return GetOr<unsigned int>(eColSessionID, 0); }
    std::wstring GetApplication() const { return GetOr<std::wstring>(eColApplication, std::wstring()); }
    DBVERSION GetClientVersion() const { return GetOr<DBVERSION>(eColClientVersion, DBVERSION()); }
    DBVERSION GetServerVersion() const { return GetOr<DBVERSION>(eColServerVersion, DBVERSION()); }
    std::wstring GetDetail() const { return GetOr<std::wstring>(eColDetail, std::wstring()); }

    // The events-log line: time, level, cause, detail, server, thread, server again,
    // session, application, client version, server version, each field after the first
    // preceded by the separator. Texts are UTF-8 (pure ASCII unchanged).
    std::string& GetLogLine(std::string& line, char separator) const;
    std::wstring& GetLogLine(std::wstring& line, wchar_t separator) const;
    // The same eleven fields, unjoined, for a writer that escapes each one (UTF-8).
    std::vector<std::string>& GetLogFields(std::vector<std::string>& fields) const;

    // Defined with the list control.
    static bool DefineListColumns(CVListCtrl* list);

private:
    // A missing column reads as missing; a present one as its value, or the type's
    // shared default when it holds none.
    template <class T> T GetOr(unsigned int columnId, const T& missing) const
    {
        return HasColumn(columnId) ? GetColumn<T>(columnId) : missing;
    }
};
