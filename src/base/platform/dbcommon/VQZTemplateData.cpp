/*
 * Passes an entry's own fields to the base, leaving the list empty.
 */
#include "base/platform/dbcommon/VQZTemplateData.h"

CVQZTemplateData::CVQZTemplateData(const CVQZTemplateEntryBase& own) : CVQZTemplateDataT<CVQZTemplateEntry>(own) {}
