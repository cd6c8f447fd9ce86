#pragma once

// The modeless preparation dialogs as the action-log workers open them. Each opener answers
// whether the dialog object was made; the dialog then runs on its own, appends to the given
// prepared rows, writes the chosen options through the given pointers and posts
// *finishedMessage to parent (wParam 1 go on, 0 cancelled) before it destroys and deletes
// itself. The default makes no dialog: the worker tells the user the operation's dialog is
// not available and the preparation ends.

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CAccessRightsTable;
class CRowFiles;
class CWnd;
struct SCreateDateSettings;

namespace kez::actionlog {

class IPreparationDialogs
{
public:
    virtual ~IPreparationDialogs() = default;

    // Whether this build has the dialogs at all.
    virtual bool IsAvailable() const { return true; }

    // "Set owner": the owner all rows share (0 when mixed) preselected; the chosen user id
    // goes to *ownerOut (set to 0 at once).
    virtual bool CreateOwner(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                             const std::uint16_t* currentOwner, std::uint16_t* ownerOut,
                             std::vector<CRowFiles*>* prepared, bool suppressRecursion) = 0;
    // "Set access": current is copied; each "Write" box's state goes to *rightsToSet.
    virtual bool CreateSetAccess(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                                 const CAccessRightsTable& current, CAccessRightsTable* rightsToSet,
                                 std::vector<CRowFiles*>* prepared, bool suppressRecursion) = 0;
    // "Set file date/time": the choice goes to *settings, each row's date into its column 9 or 6.
    virtual bool CreateCreateDate(CWnd* parent, const UINT* finishedMessage, SCreateDateSettings* settings,
                                  std::vector<CRowFiles*>* prepared, bool suppressRecursion) = 0;
    // "Set expiration date": the chosen time (0 never) goes to *expirationDate.
    virtual bool CreateExpirationDate(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                                      std::int64_t* expirationDate, std::vector<CRowFiles*>* prepared,
                                      bool suppressRecursion) = 0;
};

// The default: no dialog is made.
class CNoPreparationDialogs : public IPreparationDialogs
{
public:
    bool IsAvailable() const override { return false; }
    bool CreateOwner(CWnd*, const UINT*, const std::wstring&, const std::uint16_t*, std::uint16_t*,
                     std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateSetAccess(CWnd*, const UINT*, const std::wstring&, const CAccessRightsTable&, CAccessRightsTable*,
                         std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateCreateDate(CWnd*, const UINT*, SCreateDateSettings*, std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateExpirationDate(CWnd*, const UINT*, const std::wstring&, std::int64_t*, std::vector<CRowFiles*>*,
                              bool) override
    {
        return false;
    }
};

// Installs the dialogs (not owned; null restores the default); answers the one replaced.
IPreparationDialogs* SetPreparationDialogs(IPreparationDialogs* dialogs);
IPreparationDialogs& GetPreparationDialogs();

} // namespace kez::actionlog
