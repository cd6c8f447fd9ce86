#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CKezDbI;

namespace NVQZAddons {

// The template's XML (the form of CVQZAddonXML); readable indents it for display.
EVErrorCode GetTemplateXML(const CVQZTemplate& source, std::string& xml, bool readable);

// The add-on calls on a session. Each answers an EVErrorCode (1 success) and fills error with the
// server's error record when the server refused or failed; a missing session gives
// eErrorServerNoSession, one not open or lost eErrorServerSessionInvalid, a refusal of the server
// for a reason of the add-on model that code, any other failure of the server (rights among them)
// eErrorDBError. The cancel callback is not called: every call is one short request.
using CancelCallback = bool (*)(void* data);

// The object's add-ons, replacing what addons held; eErrorNotFound (not a failure) for none. An
// add-on whose template is in templates gets that template's values and its entries in the
// template's order (an entry without a stored value is empty, a stored value of an entry the
// template no longer has is left out); another keeps the template id and name the server gave.
EVErrorCode GetAddons(const CKezDbI* session, const CUUID& objectId, std::set<CVQZAddon>& addons,
                      CVDBConstants::DBERROR& error, const std::set<CVQZTemplate>* templates,
                      CancelCallback cancel = nullptr, void* cancelData = nullptr);
// The object's add-ons become exactly addons, or stay as they were.
EVErrorCode UpdateAddons(const CKezDbI* session, const CUUID& objectId, const std::set<CVQZAddon>& addons,
                         CVDBConstants::DBERROR& error, CancelCallback cancel = nullptr, void* cancelData = nullptr);
// The document of CVQZAddonsXML; readable indents it for display.
EVErrorCode GetAddonsXML(const std::set<CVQZAddon>& addons, std::string& xml, bool readable);

// Templates and groups, for administrators. AddTemplate completes the template as the server
// kept it (its id when it had none, the time and user of the change).
EVErrorCode AddTemplate(const CKezDbI* session, CVQZTemplate& added, CVDBConstants::DBERROR& error,
                        CancelCallback cancel = nullptr, void* cancelData = nullptr);
EVErrorCode UpdateTemplate(const CKezDbI* session, const CVQZTemplate& changed, CVDBConstants::DBERROR& error,
                           CancelCallback cancel = nullptr, void* cancelData = nullptr);
// eErrorCantDeleteTemplateHasAssignedSystemObjects while objects carry the template.
EVErrorCode RemoveTemplate(const CKezDbI* session, const CUUID& templateId, CVDBConstants::DBERROR& error,
                           CancelCallback cancel = nullptr, void* cancelData = nullptr);
// The server's groups become exactly groups; the templates of a group that goes become
// ungrouped. templates (the caller's known templates) may be null.
EVErrorCode UpdateGroups(const CKezDbI* session, const std::set<CVQZTemplateGroup>& groups,
                         CVDBConstants::DBERROR& error, const std::set<CVQZTemplate>* templates,
                         CancelCallback cancel = nullptr, void* cancelData = nullptr);
// How many objects carry the template and, with objectIds, which.
EVErrorCode GetAssignedObjects(const CKezDbI* session, const CUUID& templateId, std::uint32_t& count,
                               CVDBConstants::DBERROR& error, std::vector<CUUID>* objectIds = nullptr,
                               CancelCallback cancel = nullptr, void* cancelData = nullptr);

} // namespace NVQZAddons
