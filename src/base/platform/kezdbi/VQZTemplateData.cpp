/*
 * Hands the entry's own data on to the base class.
 */
#include "base/platform/kezdbi/VQZTemplateData.h"

CVQZTemplateData::CVQZTemplateData(const CVQZTemplateEntryBase& own) : CVQZTemplateDataT<CVQZTemplateEntry>(own) {}
