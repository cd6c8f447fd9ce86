#pragma once

// What the delete worker turns a selection into, and the deletion of one entry on the
// worker session.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kez::actionlog {

enum EDeleteMode : std::uint16_t
{
    eDeleteFolderLinks = 0,
    eDeletePhysically = 1,
    eDeleteWithAllReferences = 2,
    eDeleteEverywhereElse = 3,
};

// Answers of the several-links question.
enum EDeleteAnswer : unsigned
{
    eAnswerCancel = 0,
    eAnswerYes = 1,
    eAnswerYesToAll = 2,
    eAnswerNo = 3,
    eAnswerNoToAll = 4,
};

struct SDeleteItem
{
    CUUID uuid;
    std::string name; // UTF-8
    std::uint16_t type = 0;
    std::uint64_t size = 0;
    // The folder whose link is deleted; null: the object itself, or all its links.
    CUUID folder;
};

// "Delete folder-links", "Delete physically", ...; any other mode as the first.
const wchar_t* GetDeleteModeText(unsigned mode);
// 16 for scenes down to 3 for other files, 2 folders, 1 projects: the highest goes first.
int GetDeleteRank(std::uint16_t type);
// By rank, highest first, keeping the order among equal ranks.
void SortByDeleteRank(std::vector<SDeleteItem>& items);

// Collects the entries of a selection. The map holds the index of each object collected,
// so an object reached twice (selected twice, inside a selected folder, referenced) stays one
// entry, without folder.
class CDeleteCollector
{
public:
    explicit CDeleteCollector(const CKezDbI& db) : m_db(db) {}

    // Modes 1 and 2: the selection, the contents of selected folders and projects and, with
    // references, what each file references; not yet sorted.
    std::vector<SDeleteItem> CollectComplete(const std::vector<SDeleteItem>& selected, bool withReferences);
    // Mode 3: one entry per link of a selected object (or one inside a selected folder or
    // project) into a folder outside the selected place.
    std::vector<SDeleteItem> CollectEverywhereElse(const std::vector<SDeleteItem>& selected);

private:
    std::vector<SDeleteItem> TreeContents(const CUUID& container, std::vector<SDeleteItem>& collected);
    void AppendReferences(const CUUID& uuid, std::vector<SDeleteItem>& collected);
    // False when already collected (its folder is then dropped).
    bool Record(const SDeleteItem& item, std::vector<SDeleteItem>& collected);

    const CKezDbI& m_db;
    std::map<CUUID, std::size_t> m_collected;
};

struct SDeleteOutcome
{
    bool ok = true;
    // The entry deleted something that lets a retry of failed entries make sense.
    bool deleted = false;
    // The run ends after this entry.
    bool endRun = false;
    std::wstring info;
    std::wstring errorCode;
};

struct SDeleteContext
{
    unsigned mode = eDeleteFolderLinks;
    // The several-links question for the file's name (UTF-8); answers an EDeleteAnswer.
    std::function<unsigned(const std::string& name)> ask;
    // Asked between the objects of a folder or project; false stops.
    CKezDbI::DeleteContinueCallback shouldContinue = nullptr;
    void* continueContext = nullptr;
    // Whether a stop was asked (for the text of a folder left incomplete).
    std::function<bool()> stopRequested;
    // The last answer; survives from entry to entry.
    unsigned lastAnswer = eAnswerNo;
};

SDeleteOutcome DeleteItem(CKezDbI& db, const SDeleteItem& item, SDeleteContext& context);

} // namespace kez::actionlog
