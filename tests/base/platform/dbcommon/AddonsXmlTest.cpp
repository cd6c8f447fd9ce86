#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/dbcommon/VQZAddonsXML.h"
#include "base/platform/dbcommon/VQZTemplateData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace NVQZAddons;

namespace {

const CUUID kObject("0B000000-0000-4000-8000000000000001");
const CUUID kTemplate("7E000000-0000-4000-8000000000000001");
const CUUID kEntry("E0000000-0000-4000-8000000000000001");
const CUUID kClip("E0000000-0000-4000-8000000000000002");

CVQZTemplateData MakeData()
{
    CVQZTemplateData data;
    CVQZTemplateEntry title(CVQZTemplateEntryBase("Title", eDataTypeString, false, "", ""));
    title.SetID(kEntry);
    title.AddSubEntry(CVQZTemplateEntryBase("a proposal", eDataTypeString, false, "", ""));
    CVQZTemplateEntry clip(CVQZTemplateEntryBase("Clip", eDataTypeXML, false, "", ""));
    clip.SetID(kClip);
    clip.SetXMLFileSubEntries();
    data.AddSubEntry(title);
    data.AddSubEntry(clip);
    return data;
}

std::string Document(const std::string& addon)
{
    return "<kez-addons version=\"1\">" + addon + "</kez-addons>";
}

} // namespace

TEST(AddonsXmlTest, DataFromATemplateHoldsOneValuePerEntry)
{
    const CVQZAddonData data(MakeData());
    ASSERT_EQ(data.SizeOfSubEntries(), 2u);
    // Proposals are no values; the file sub-entries of an XML entry are.
    EXPECT_EQ(data.GetSubEntry(0)->SizeOfSubEntries(), 0u);
    ASSERT_EQ(data.GetSubEntry(1)->SizeOfSubEntries(), 2u);
    EXPECT_EQ(data.GetSubEntry(1)->GetSubEntry(0)->GetID(), CVQZAddonTokens::GetFileTitleID());

    CVQZAddonData changed = data;
    EXPECT_TRUE(changed.SetSubEntryValue(0, "x"));
    EXPECT_FALSE(changed.SetSubEntryValue(2, "x"));
    EXPECT_TRUE(changed.GetSubEntry(1)->SetSubEntryValueByID(CVQZAddonTokens::GetFileExtensionID(), "xml"));
    EXPECT_FALSE(changed.SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), "not an entry of the data"));
    EXPECT_FALSE(changed.AddSubEntry(CVQZAddonEntry(kEntry)));
    EXPECT_FALSE(changed.AddSubEntry(CVQZAddonEntry(CUUID())));
    EXPECT_FALSE(changed == data);
}

TEST(AddonsXmlTest, AProbeOfObjectAndTemplateFindsTheAddon)
{
    CVQZTemplateValues values(kTemplate);
    values.SetName("T");
    const std::set<CVQZAddon> addons = {CVQZAddon(kObject, values, CVQZAddonData(MakeData())),
                                        CVQZAddon(kObject, CVQZTemplateValues(kEntry), CVQZAddonData()),
                                        CVQZAddon(CUUID(), values, CVQZAddonData())};
    EXPECT_EQ(addons.size(), 3u);
    const auto found = addons.find(CVQZAddon(kObject, kTemplate));
    ASSERT_NE(found, addons.end());
    EXPECT_EQ(found->GetAddonData().SizeOfSubEntries(), 2u);
}

TEST(AddonsXmlTest, WrittenAddonsReadBackTheSame)
{
    CVQZAddonData data(MakeData());
    data.SetSubEntryValue(0, "line one\nline two\t& \"quoted\" <tag>");
    data.GetSubEntry(0)->SetIsFreeTextSearch(true);
    data.GetSubEntry(1)->SetValue("<clip a=\"1\"/>");
    data.GetSubEntry(1)->SetSubEntryValueByID(CVQZAddonTokens::GetFileTitleID(), "clip");
    CVQZTemplateValues values(kTemplate);
    values.SetName("Größe");
    const std::set<CVQZAddon> addons = {CVQZAddon(kObject, values, data), CVQZAddon(CUUID(), values, data)};
    for (const bool readable : {false, true}) {
        std::string xml;
        ASSERT_EQ(CVQZAddonsXML::GetAddonsXML(addons, xml, readable), eErrorSuccess);
        std::set<CVQZAddon> read;
        ASSERT_EQ(CVQZAddonsXML::GetAddons(read, xml), eErrorSuccess);
        EXPECT_EQ(read, addons);
    }
    std::string empty;
    ASSERT_EQ(CVQZAddonsXML::GetAddonsXML({}, empty, false), eErrorSuccess);
    std::set<CVQZAddon> none = addons;
    ASSERT_EQ(CVQZAddonsXML::GetAddons(none, empty), eErrorSuccess);
    EXPECT_TRUE(none.empty());

    CVQZAddonData withNul(MakeData());
    withNul.SetSubEntryValue(0, std::string("a\0b", 3));
    std::string xml;
    EXPECT_EQ(CVQZAddonsXML::GetAddonsXML({CVQZAddon(kObject, values, withNul)}, xml, false), eErrorXMLCreationFailed);
    EXPECT_EQ(CVQZAddonsXML::GetAddonsXML({CVQZAddon(kObject, CUUID())}, xml, false), eErrorXMLCreationFailed);
}

TEST(AddonsXmlTest, DamagedDocumentsAreRefusedAndChangeNothing)
{
    const std::string templateId = " template=\"" + kTemplate.ToFullString() + "\"";
    const std::string entry = "<entry id=\"" + kEntry.ToFullString() + "\" value=\"v\"/>";
    struct SCase
    {
        const char* what;
        std::string xml;
        EVErrorCode code;
    };
    const std::vector<SCase> cases = {
        {"empty", "", eErrorXMLDataEmpty},
        {"not XML", "addons", eErrorInvalidXML},
        {"cut short", Document("<addon" + templateId + ">" + entry).substr(0, 40), eErrorInvalidXML},
        {"another root", "<kez-addon-template version=\"1\"/>", eErrorInvalidXML},
        {"two roots", Document("") + Document(""), eErrorInvalidXML},
        {"a document type", "<!DOCTYPE kez-addons [<!ENTITY e \"x\">]>" + Document(""), eErrorInvalidXML},
        {"no version", "<kez-addons/>", eErrorXMLInvalidVersion},
        {"version 0", "<kez-addons version=\"0\"/>", eErrorXMLInvalidVersion},
        {"a later version", "<kez-addons version=\"2\"/>", eErrorXMLIncompatibleReadVersion},
        {"no template", Document("<addon>" + entry + "</addon>"), eErrorInvalidTemplateID},
        {"a null template", Document("<addon template=\"" + CUUID().ToFullString() + "\"/>"), eErrorInvalidTemplateID},
        {"an unbraced template", Document("<addon template=\"" + kTemplate.ToString() + "\"/>"),
         eErrorInvalidTemplateID},
        {"a bad object", Document("<addon object=\"x\"" + templateId + "/>"), eErrorSystemIDNotFound},
        {"an entry without id", Document("<addon" + templateId + "><entry value=\"v\"/></addon>"),
         eErrorInvalidEntryID},
        {"one entry twice", Document("<addon" + templateId + ">" + entry + entry + "</addon>"), eErrorInvalidEntryID},
        {"a bad flag",
         Document("<addon" + templateId + "><entry id=\"" + kEntry.ToFullString() + "\" free-text=\"yes\"/></addon>"),
         eErrorTemplateDataInvalid},
        {"one template twice", Document("<addon" + templateId + "/><addon" + templateId + "/>"), eErrorExists},
        {"too large",
         Document("<addon" + templateId + "><entry id=\"" + kEntry.ToFullString() + "\" value=\"" +
                  std::string(CVQZAddonsXML::maxXmlSize, 'v') + "\"/></addon>"),
         eErrorInvalidXML},
    };
    const std::set<CVQZAddon> before = {CVQZAddon(kObject, kTemplate)};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<CVQZAddon> target = before;
        EXPECT_EQ(CVQZAddonsXML::GetAddons(target, c.xml), c.code);
        EXPECT_EQ(target, before);
    }

    // What the reader does not know it passes over; missing values are empty.
    std::set<CVQZAddon> read;
    ASSERT_EQ(
        CVQZAddonsXML::GetAddons(read, Document("<addon" + templateId + " later=\"1\"><note/>" + entry + "</addon>")),
        eErrorSuccess);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read.begin()->GetObjectID().IsNull());
    EXPECT_EQ(read.begin()->GetAddonData().GetSubEntry(0)->GetValue(), "v");
}
