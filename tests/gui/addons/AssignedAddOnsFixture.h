#pragma once

// The application with a logged-in embedded server "Studio" holding two published add-on
// templates (a text entry "Title" and an XML entry "Clip"; a single text entry "Note") and a
// folder "work" for objects, made through the Administrator's engine session.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kez::addons::test {

class AssignedAddOnsFixture : public kez::test::StudioServerTest
{
protected:
    AssignedAddOnsFixture() : StudioServerTest("assigned add-ons test") {}

    static constexpr std::uint16_t kTypeScene = 48;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddContainer(admin, CUUID(), "work", 1, folder, error)) << error.GetText();
        ASSERT_NO_FATAL_FAILURE(AttachConsole());

        clipTemplate = MakeTemplate("Clips");
        CVQZTemplateEntry clip(CVQZTemplateEntryBase("Clip", NVQZAddons::eDataTypeXML, false, "", ""));
        clip.SetXMLFileSubEntries();
        clipTemplate.AddSubEntry(clip);
        noteTemplate = MakeTemplate("Notes");
        std::vector<CVQZTemplate*> added{&clipTemplate, &noteTemplate};
        if (withStrictTemplate) {
            strictTemplate = MakeTemplate("Strict");
            CVQZTemplateEntry code(CVQZTemplateEntryBase("Code", NVQZAddons::eDataTypeString, false, "", ""));
            code.SetIsMandatory(true);
            strictTemplate.AddSubEntry(code);
            added.push_back(&strictTemplate);
        }
        for (CVQZTemplate* one : added)
            ASSERT_EQ(NVQZAddons::AddTemplate(connection.get(), *one, error), NVQZAddons::eErrorSuccess)
                << error.GetText();
        // The caches load the template table when first asked; the reading code takes the
        // published ones.
        ASSERT_TRUE(
            kez::ui::test::RunLoopUntil([this, &added] { return PublishedTemplates().size() == added.size(); }));
    }

    static CVQZTemplate MakeTemplate(const std::string& name)
    {
        CVQZTemplate made(CUUID(), name, 1, NVQZAddons::eStagePublished, NVQZAddons::eTemplateTypeUserDefined,
                          CTimeVQZA(), 0, "", CUUID(), false, true, CVQZTemplateData());
        made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Title", NVQZAddons::eDataTypeString, true, "", "")));
        return made;
    }

    std::set<CVQZTemplate> PublishedTemplates() const
    {
        std::set<CVQZTemplate> templates;
        const std::int32_t published = NVQZAddons::eStagePublished;
        CVQZServersData::GetAddOnTemplates(serverId, &templates, &published);
        return templates;
    }

    // count files "<prefix>N" in the folder.
    std::vector<CUUID> AddFiles(std::size_t count, const std::string& prefix = "file")
    {
        std::vector<kez::engine::NewFileRecord> files;
        for (std::size_t i = 0; i < count; ++i) {
            kez::engine::NewFileRecord file;
            file.name = prefix + std::to_string(i);
            file.type = kTypeScene;
            file.size = 10;
            files.push_back(file);
        }
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, folder, files, uuids, error)) << error.GetText();
        return uuids;
    }

    // The add-on of owner on object with the title and, for the clip template, a document.
    static CVQZAddon MakeAddon(const CUUID& object, const CVQZTemplate& owner, const std::string& title,
                               const std::string& clipTitle = "clip", const std::string& clipExtension = "xml")
    {
        CVQZAddonData data(owner.GetTemplateData());
        data.SetSubEntryValue(0, title);
        if (CVQZAddonEntry* clip = data.GetSubEntry(1)) {
            clip->SetValue("<clip/>");
            clip->SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), clipTitle);
            clip->SetSubEntryValueByID(CVQZAddonTokens::GetFileExtensionID(), clipExtension);
        }
        return CVQZAddon(object, owner.GetValues(), data);
    }

    void Write(const CUUID& object, const std::set<CVQZAddon>& addons)
    {
        CVDBConstants::DBERROR error;
        ASSERT_EQ(NVQZAddons::UpdateAddons(connection.get(), object, addons, error), NVQZAddons::eErrorSuccess)
            << error.GetText();
    }

    std::set<CVQZAddon> Read(const CUUID& object)
    {
        std::set<CVQZAddon> addons;
        CVDBConstants::DBERROR error;
        const std::set<CVQZTemplate> templates{clipTemplate, noteTemplate};
        const NVQZAddons::EVErrorCode code = NVQZAddons::GetAddons(connection.get(), object, addons, error, &templates);
        EXPECT_TRUE(code == NVQZAddons::eErrorSuccess || code == NVQZAddons::eErrorNotFound) << code;
        return addons;
    }

    // The title the object's add-on of the template carries; "-" when it has none.
    std::string TitleOf(const CUUID& object, const CVQZTemplate& owner)
    {
        const std::set<CVQZAddon> addons = Read(object);
        const auto found = addons.find(CVQZAddon(object, owner.GetID()));
        if (found == addons.end())
            return "-";
        const CVQZAddonEntry* title = found->GetAddonData().GetSubEntry(0);
        return title ? title->GetValue() : std::string();
    }

    // Rows of the objects as a list of the console holds them; the caller owns them.
    std::vector<CRowFiles*> Rows(const std::vector<CUUID>& uuids, std::uint16_t server = 0)
    {
        std::vector<CRowFiles*> rows;
        for (std::size_t i = 0; i < uuids.size(); ++i)
            rows.push_back(new CRowFiles(server ? server : serverId, uuids[i], L"file" + std::to_wstring(i), kTypeScene,
                                         10, false));
        return rows;
    }

    static void DeleteRows(std::vector<CRowFiles*>& rows)
    {
        for (CRowFiles* row : rows)
            delete row;
        rows.clear();
    }

    CUUID folder;
    CVQZTemplate clipTemplate;
    CVQZTemplate noteTemplate;
    // Set before SetUp: a third template "Strict" whose second entry "Code" is mandatory.
    bool withStrictTemplate = false;
    CVQZTemplate strictTemplate;
};

} // namespace kez::addons::test
