#pragma once

// How the archive-file property sheet and its pages meet. The sheet makes its pages through
// the makers below (each beside its page) and tells them what its archive jobs answered; the
// pages ask the sheet for more through IArchiveFileSheet. Everything runs on the UI thread.

#include "base/abstractdata/ArchiveRefNode.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <cstdint>
#include <set>
#include <string>

class CDlgPropertySheet;
class CUUID;
class CVJobMessageArchiveGotFileLinksAndRef;
class CVJobMessageArchiveGotFileTokens;
struct SArchiveFileProp;
struct SFilePathParts;

namespace kez::archiveprops {

enum class EArchiveFilePage
{
    General,
    Keywords,
    RefsAndLinks,
    TotalFileSize,
    Content,
    History,
    Availability,
    AssignedAddOns,
};

// The objects one object references, as the references answer holds them (the sheet owns
// the answer; a page copies what it keeps).
using ArchiveRefNodes = std::set<SArchiveRefNode*, SArchiveRefNodeLess>;

// What a page asks of its sheet.
class IArchiveFileSheet
{
public:
    virtual ~IArchiveFileSheet() = default;
    virtual CDlgPropertySheet& GetPropertySheet() = 0;
    virtual const SFilePathParts& GetArchivePath() const = 0;
    // Whether the file-properties answer is there, and the sheet's copy of it.
    virtual bool HasFileProp() const = 0;
    virtual const SArchiveFileProp& GetFileProp() const = 0;
    // The reference tree of the object, answered through the total-size page's
    // OnReferenceChildren; refused (false) from any other page.
    virtual bool RequestReferences(EArchiveFilePage from, const CUUID& object) = 0;
    // The object's file links and references, answered through the references-and-links
    // page's OnFileLinksAndRef.
    virtual bool RequestFileLinksAndRef(const CUUID& object) = 0;
    // The tokens of one unit of the object, answered through the content page's OnFileTokens,
    // one call per batch of up to 100, the last one flagged.
    virtual bool RequestFileTokens(std::uint32_t unit) = 0;
    // Shows the object (below the container, for a null one wherever it is) in the archives
    // window's tree; nothing without it.
    virtual bool SelectInArchivesView(const CUUID& object, const CUUID& container) = 0;
    virtual bool ShowProgress(const std::wstring& text, bool show = true) = 0;
    virtual bool HideProgress() = 0;
};

// What the sheet tells a page; every call does nothing while the page has no window.
class IArchiveFileSheetPage
{
public:
    virtual ~IArchiveFileSheetPage() = default;
    // The file-properties answer arrived (General, references and links, total size,
    // keywords, history and assigned add-ons are told, in this order).
    virtual void OnFileProperties() {}
    virtual void OnFileLinksAndRef(const CVJobMessageArchiveGotFileLinksAndRef&) {}
    virtual void OnFileTokens(const CVJobMessageArchiveGotFileTokens&) {}
    // The children of one requested object's reference node, in the answer's order.
    virtual void OnReferenceChildren(const ArchiveRefNodes&) {}
};

// A maker answers a new page (derived from CDlgPropertyPageBase and IArchiveFileSheetPage)
// for the sheet, owned by the caller until added, or null when it cannot be made: the page is
// then left out.
CDlgPropertyPageBase* NewArchiveFilePageGeneral(IArchiveFileSheet& sheet);
CDlgPropertyPageBase* NewArchiveFilePageKeywords(IArchiveFileSheet& sheet);
CDlgPropertyPageBase* NewArchiveFilePageRefsAndLinks(IArchiveFileSheet& sheet);
CDlgPropertyPageBase* NewArchiveFilePageTotalFileSize(IArchiveFileSheet& sheet);
CDlgPropertyPageBase* NewArchiveFilePageContent(IArchiveFileSheet& sheet);
CDlgPropertyPageBase* NewArchiveFilePageHistory(IArchiveFileSheet& sheet);
CDlgPropertyPageBase* NewArchiveFilePageAvailability(IArchiveFileSheet& sheet);
CDlgPropertyPageBase* NewArchiveFilePageAssignedAddOns(IArchiveFileSheet& sheet);

} // namespace kez::archiveprops
