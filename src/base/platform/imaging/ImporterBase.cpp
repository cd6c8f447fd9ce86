/*
 * Keeps the connection pointer and destination path, storing a null path as empty.
 */
#include "base/platform/imaging/ImporterBase.h"

CImporterBase::CImporterBase(CKezDbI* connection) : m_connection(connection) {}

CImporterBase::~CImporterBase() = default;

void CImporterBase::SetDestinationFolder(const char* path)
{
    m_destination = path ? path : "";
}
