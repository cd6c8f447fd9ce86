#pragma once

// What a list of file rows asks of the server, and what kind of objects a selection of
// file rows holds. The members that read a list control are defined with the list control.

#include "base/platform/kezdbi/KezDbI.h"

#include <cstddef>
#include <set>
#include <vector>

class CRowFiles;
class CVListCtrl;

class CRowFilesForVListCtrlHelper
{
public:
    // Selection kinds of GetRowsSelectionType and GetSelectionTypeFromCounts.
    enum ESelectionType : unsigned int
    {
        eSelectionEmpty = 0,
        eSelectionNoObjects = 1,
        eSelectionFiles = 2,
        eSelectionFolders = 3,
        eSelectionProjects = 4,
        eSelectionFoldersAndProjects = 5,
        eSelectionMixed = 6,
    };

    // The base request 0x400046 and the bit of every wanted column. Columns 18 (keyword
    // count) and 19 (keywords) share one bit, so the out flags (each may be null) tell
    // which of them is wanted.
    static CKezDbI::EFilePoolRequest GetFilePoolRequestFromColumns(const std::set<unsigned int>& wantedColumns,
                                                                   bool* keywordCountWanted, bool* keywordsWanted);
    // A column is wanted when it is in extraColumns (may be null) or the list displays it.
    static CKezDbI::EFilePoolRequest GetFilePoolRequestFromShownColumns(const CVListCtrl& list,
                                                                        const std::set<unsigned int>* extraColumns,
                                                                        bool* keywordCountWanted, bool* keywordsWanted);

    // The rows of the selected items in list order; false when a selected row is not a
    // file row (the rows gathered before it stay in rows).
    static bool GetSelectedRowFiles(const CVListCtrl& list, std::vector<CRowFiles*>& rows);
    static bool AreSelectedRowsFiles(const CVListCtrl& list);
    static bool AreSelectedRowsFoldersOrProjects(const CVListCtrl& list);
    static bool IsAnySelectedRowFolderOrProject(const CVListCtrl& list);
    static bool GetSelectionServer(const CVListCtrl& list, unsigned short* serverIndex, bool* allFoldersOrProjects);
    static unsigned int GetSelectionType(const CVListCtrl& list);
};

// Tests on a set of file rows; an empty set counts as true where a Boolean is asked.
bool AreNoRowsFoldersOrProjects(const std::vector<CRowFiles*>& rows);
bool IsAnyRowFolderOrProject(const std::vector<CRowFiles*>& rows);
bool AreAllRowsFoldersOrProjects(const std::vector<CRowFiles*>& rows);
// Every row that is not a folder or project holds a folder-link count of exactly 1.
bool AreAllFilesLinkedOnce(const std::vector<CRowFiles*>& rows);
// True when every row has the same connected server (neither 0 nor 255); both out
// arguments may be null. An empty set gives true with index 0, all folders or projects.
bool GetRowsServer(const std::vector<CRowFiles*>& rows, unsigned short* serverIndex, bool* allFoldersOrProjects);
unsigned int GetRowsSelectionType(const std::vector<CRowFiles*>& rows);
unsigned int GetSelectionTypeFromCounts(const std::size_t& noObjectCount, const std::size_t& projectCount,
                                        const std::size_t& folderCount, const std::size_t& fileCount);
