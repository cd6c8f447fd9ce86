#pragma once

// The row of one file a finished deploy task could not deploy, as the finished details pane
// lists it, the value type of its error-details column and the texts of the reasons why a
// task ended. File type, destination, message and detail refer to the pane's pools, which
// must outlive the row.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSpecialized.h"
#include "base/deploy/xml/DbErrorDetailValue.h"
#include "base/deploy/xml/DeployTaskJournal.h"

#include <string>

class CRowDeployTaskFinishedErrorPrimaryKey : public CRowSpecialized
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CRowDeployTaskFinishedErrorPrimaryKey(const CUUID& fileId);
    CRowDeployTaskFinishedErrorPrimaryKey(const CRowDeployTaskFinishedErrorPrimaryKey&) = default;
    CRowDeployTaskFinishedErrorPrimaryKey& operator=(const CRowDeployTaskFinishedErrorPrimaryKey&) = default;
    ~CRowDeployTaskFinishedErrorPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    // Column 1; the null UUID when missing.
    CUUID GetUUID() const;
};

class CRowDeployTaskFinishedError : public CRowDeployTaskFinishedErrorPrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColFileId = 1,        // AD<CUUID>, the key
        eColFileName = 2,      // AD<std::wstring>
        eColFileType = 3,      // ADp<std::wstring>
        eColDestination = 4,   // ADp<std::wstring>
        eColErrorMessage = 5,  // ADp<std::wstring>
        eColErrorTime = 6,     // AD<CTimeVQZA>
        eColErrorDetail = 7,   // ADp<SDbErrorDetail>
        eColOnDestination = 8, // AD<bool>
    };

    // The pooled values are referred to, not copied; the entry's parent folder is not kept.
    CRowDeployTaskFinishedError(const CUUID& fileId, const SDeployTaskUnsuccessfulFile& entry,
                                const std::wstring* fileType, const std::wstring* destination,
                                const std::wstring* errorMessage, const CTimeVQZA& errorTime,
                                const SDbErrorDetail* errorDetail, bool onDestination);
    CRowDeployTaskFinishedError(const CRowDeployTaskFinishedError&) = default;
    CRowDeployTaskFinishedError& operator=(const CRowDeployTaskFinishedError&) = default;
    ~CRowDeployTaskFinishedError() override = default;

    // Null UUID, empty name, null references, time 0, on the destination.
    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowDeployTaskFinishedError(*this); }

    // Empty texts and false for missing or null columns.
    std::wstring GetName() const;
    std::wstring GetType() const;
    std::wstring GetDestination() const;
    std::wstring GetErrorMessage() const;
    bool IsOnDestination() const;
};

// The reason why a deploy task stopped, paused, warned or failed (the stop-reason code of its
// journal entry): empty for the normal outcomes 1 to 4 and for codes without a text.
struct ADTexterDataDeployTaskFinishedUnexpectedDetails
{
    static std::wstring GetText(int code);
    std::wstring& GetText(std::wstring& out, const int& code) const
    {
        out = GetText(code);
        return out;
    }
};
