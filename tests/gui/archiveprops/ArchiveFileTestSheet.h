#pragma once

// A property sheet for the pages of an archive object that answers their requests from an
// archive file written by the test: each request is kept and answered by Answer, which runs
// the archive job without a job thread and hands the page what it posted, as the
// archive-file sheet does. The answer messages are deleted right after each call.

#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveFileProp.h"
#include "base/abstractdata/VJobMessageArchiveGotFileLinksAndRef.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTokens.h"
#include "base/abstractdata/VJobMessageArchiveGotReferences.h"
#include "base/archives/VJobArchiveGetFileLinksAndRef.h"
#include "base/archives/VJobArchiveGetFileProp.h"
#include "base/archives/VJobArchiveGetFileTokens.h"
#include "base/archives/VJobArchiveGetReferences.h"
#include "gui/archiveprops/ArchiveFileSheetLink.h"
#include "gui/properties/DlgPropertySheet.h"
#include "support/ArchiveJobs.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kez::archiveprops::test {

class CTestArchiveFileSheet : public CDlgPropertySheet, public IArchiveFileSheet
{
public:
    // The sheet of the row's object in the archive file at path.
    CTestArchiveFileSheet(const CRowFiles& row, std::string path)
        : CDlgPropertySheet(nullptr, L"Archive file properties", std::vector<CRow*>{const_cast<CRowFiles*>(&row)}, 7),
          m_path(std::move(path)), m_archive(L"/tmp", L"test.kza", true)
    {
    }

    CDlgPropertySheet& GetPropertySheet() override { return *this; }
    const SFilePathParts& GetArchivePath() const override { return m_archive; }
    bool HasFileProp() const override { return m_bHasFileProp; }
    const SArchiveFileProp& GetFileProp() const override { return m_prop; }
    bool RequestReferences(EArchiveFilePage from, const CUUID& object) override
    {
        if (from != EArchiveFilePage::TotalFileSize)
            return false;
        m_requests.push_back({ERequest::References, object, 0});
        return true;
    }
    bool RequestFileLinksAndRef(const CUUID& object) override
    {
        m_requests.push_back({ERequest::LinksAndRef, object, 0});
        return true;
    }
    bool RequestFileTokens(std::uint32_t unit) override
    {
        m_requests.push_back({ERequest::Tokens, m_prop.m_Uuid, unit});
        tokenRequests.push_back(unit);
        return true;
    }
    bool SelectInArchivesView(const CUUID& object, const CUUID& container) override
    {
        selected.emplace_back(object, container);
        return false;
    }
    bool ShowProgress(const std::wstring&, bool) override { return true; }
    bool HideProgress() override { return true; }

    // Creates the window over the pages made by the makers; false when a page vetoed it.
    bool Open(const std::vector<CDlgPropertyPageBase* (*)(IArchiveFileSheet&)>& makers)
    {
        for (auto* maker : makers)
            if (CDlgPropertyPageBase* page = maker(*this))
                AddPage(page);
        const bool created = GetSheetWindow().Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU);
        m_widget = GetWidget();
        return created && !m_bLoadFailed;
    }
    // The sheet deletes itself with its window: only a copy of the guard is read afterwards.
    void Close()
    {
        const auto widget = m_widget;
        if (!widget.isNull())
            DestroyWindow();
        kez::ui::test::RunLoopUntil([&] { return widget.isNull(); }, 500);
    }

    // Runs the file-properties job; false when it posted no record (the archive cannot be
    // read). The first row then carries the archive's type name and the checksum, and the pages
    // are told.
    bool LoadFileProp()
    {
        std::vector<const CRowFiles*> rows(m_vecRows.begin(), m_vecRows.end());
        bool arrived = false;
        Run(new CVJobArchiveGetFileProp(m_archive, m_receiver.Hwnd(), nullptr, rows), [&](CVJobMessage& message) {
            if (auto* prop = dynamic_cast<CVJobMessageArchiveFileProp*>(&message)) {
                m_prop = prop->m_Prop;
                m_bHasFileProp = arrived = true;
            }
        });
        if (!arrived)
            return false;
        if (!m_vecRows.empty()) {
            m_vecRows.front()->AddTypeNameText(m_prop.m_TypeName);
            m_vecRows.front()->SetOrAddChecksum(m_prop.m_Crc);
        }
        for (IArchiveFileSheetPage* page : Pages())
            page->OnFileProperties();
        return true;
    }

    // Answers the requests, and those made meanwhile, in their order; the number answered.
    int Answer()
    {
        int answered = 0;
        while (!m_requests.empty()) {
            const SRequest request = m_requests.front();
            m_requests.pop_front();
            ++answered;
            switch (request.kind) {
            case ERequest::References:
                Run(new CVJobArchiveGetReferences(m_archive, m_receiver.Hwnd(), nullptr, {request.object}, 2051, 0),
                    [&](CVJobMessage& message) {
                        if (auto* references = dynamic_cast<CVJobMessageArchiveGotReferences*>(&message))
                            GiveReferences(*references);
                    });
                break;
            case ERequest::LinksAndRef:
                Run(new CVJobArchiveGetFileLinksAndRef(m_archive, 13, m_receiver.Hwnd(), nullptr, false,
                                                       {request.object}),
                    [&](CVJobMessage& message) {
                        if (auto* links = dynamic_cast<CVJobMessageArchiveGotFileLinksAndRef*>(&message))
                            for (IArchiveFileSheetPage* page : Pages())
                                page->OnFileLinksAndRef(*links);
                    });
                break;
            case ERequest::Tokens:
                Run(new CVJobArchiveGetFileTokens(m_archive, 17, m_receiver.Hwnd(), nullptr, {request.object},
                                                  request.unit, 100),
                    [&](CVJobMessage& message) {
                        if (auto* tokens = dynamic_cast<CVJobMessageArchiveGotFileTokens*>(&message))
                            for (IArchiveFileSheetPage* page : Pages())
                                page->OnFileTokens(*tokens);
                    });
                break;
            }
        }
        return answered;
    }

    // Hands the children of each requested object's node to the pages, as the sheet does.
    void GiveReferences(const CVJobMessageArchiveGotReferences& references)
    {
        for (const auto& [uuid, node] : references.m_mapRoots)
            for (IArchiveFileSheetPage* page : Pages())
                page->OnReferenceChildren(node->m_setReferenced);
    }

    std::size_t PendingRequests() const { return m_requests.size(); }
    SArchiveFileProp& Prop() { return m_prop; }
    void SetHasFileProp(bool has) { m_bHasFileProp = has; }

    std::vector<std::uint32_t> tokenRequests;
    std::vector<std::pair<CUUID, CUUID>> selected;

private:
    enum class ERequest
    {
        References,
        LinksAndRef,
        Tokens,
    };
    struct SRequest
    {
        ERequest kind;
        CUUID object;
        std::uint32_t unit;
    };

    std::vector<IArchiveFileSheetPage*> Pages()
    {
        std::vector<IArchiveFileSheetPage*> pages;
        for (int i = 0; i < GetPageCount(); ++i)
            if (auto* page = dynamic_cast<IArchiveFileSheetPage*>(GetPage(i)))
                pages.push_back(page);
        return pages;
    }

    // Runs the job over the archive file and hands each message it posted to give, then
    // deletes them.
    void Run(CVJobArchive* job, const std::function<void(CVJobMessage&)>& give)
    {
        std::unique_ptr<CVJobArchive> owned(job);
        kez::test::TestArchiveHandle handle(m_path);
        kez::test::TestJobOwner owner(&handle);
        owner.Run(job);
        for (const auto& message : m_receiver.Take())
            give(*message);
    }

    std::string m_path;
    SFilePathParts m_archive;
    SArchiveFileProp m_prop;
    bool m_bHasFileProp = false;
    std::deque<SRequest> m_requests;
    kez::test::JobReceiver m_receiver;
    QPointer<QWidget> m_widget;
};

} // namespace kez::archiveprops::test
