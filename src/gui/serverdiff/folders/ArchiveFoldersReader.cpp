#include "gui/serverdiff/folders/ArchiveFoldersReader.h"

#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowFiles.h"
#include "base/utilities/TextConversion.h"

namespace kez::serverdiff {

void CArchiveFoldersReader::Reset()
{
    m_folderIndex.clear();
    m_vecAwaiting.clear();
    m_setSeen.clear();
}

VDBFDWithParent CArchiveFoldersReader::RecordOf(const CRowFiles& row)
{
    VDBFDWithParent record;
    record.uuid = row.GetUUID();
    record.type = row.GetType();
    record.name = kez::utils::ToUtf8(row.GetName().GetText());
    record.dateCreated = row.GetDateCreated().GetTime();
    record.owner = row.GetOwnerID();
    record.accessRights = row.GetAccessRights();
    record.mask = VDBFD::ePresentUuid | VDBFD::ePresentType | VDBFD::ePresentName | VDBFD::ePresentDateCreated |
                  VDBFD::ePresentOwner | VDBFD::ePresentAccessRights;
    if (const AD<CUUID>* parent = row.GetFolderUUIDValue(); parent && parent->Get())
        record.SetParent(*parent->Get());
    return record;
}

bool CArchiveFoldersReader::TakeRows(std::vector<CRowFiles*>& rows, const Process& process)
{
    bool goOn = true;
    for (CRowFiles*& row : rows) {
        if (!row)
            break;
        if (goOn && m_setSeen.insert(row->GetUUID()).second) {
            const VDBFDWithParent record = RecordOf(*row);
            m_vecAwaiting.push_back(record.uuid);
            m_folderIndex[record.uuid] = {record.parent, record.uuid, row->GetName().GetText()};
            goOn = process(record, record.Has(VDBFD::ePresentParent) ? &record.parent : nullptr,
                           GetArchiveFolderPath(m_folderIndex, record.uuid));
        }
        delete row;
        row = nullptr;
    }
    return goOn;
}

std::vector<CUUID> CArchiveFoldersReader::TakeAwaiting()
{
    std::vector<CUUID> folders;
    folders.swap(m_vecAwaiting);
    return folders;
}

} // namespace kez::serverdiff
