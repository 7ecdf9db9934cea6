// An amplifier dropped into the rack brings its matched cabinet, and the cabinet hands its electrical response to
// the amplifiers before it: set up for the amplifier, given again when the rack changes, withdrawn while the cabinet
// is off.

#include "support/AmpRig.h"

#include "components/amps/amplifiers/AmpAudio.h"
#include "components/amps/amplifiers/Lead800.h"
#include "components/amps/cabinets/OriginalCabinet.h"
#include "components/framework/ComponentPreset.h"

#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"
#include "rack/undo/UndoBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

int CodeOf(Component& amp) {
    return dynamic_cast<AmpAudioBase&>(*amp.GetAudio()).GetCabinetCode();
}

TEST(AmpCompanionTest, AnAmplifierBringsItsMatchedCabinetSetUpForIt) {
    AmpInstance instance;
    Component* amp = instance.Rack().InsertNewComponent(kLead800Type.typeId, {}, false);
    ASSERT_NE(amp, nullptr);
    Component* cabinet = amp->next;
    ASSERT_NE(cabinet, nullptr);
    EXPECT_EQ(cabinet->GetTypeId(), Component::kMatchedCabinetType);
    ComponentAudioBase& unit = *cabinet->GetAudio();
    EXPECT_EQ(unit.FindParameterById(u"Cab")->GetValueInt(), Lead800::kCabinetNumber);
    EXPECT_FLOAT_EQ(unit.FindParameterById(u"c")->GetValueFloat(), 0.0f);
    EXPECT_FLOAT_EQ(unit.FindParameterById(u"MV")->GetValueFloat(), 0.5f);
    EXPECT_FLOAT_EQ(unit.FindParameterById(u"a")->GetValueFloat(), 0.0f);
    EXPECT_EQ(cabinet->GetViewMode(), ViewMode::Big);
    EXPECT_EQ(cabinet->GetStoredViewMode(), ViewMode::Big);

    // The cabinet's control step hands the amplifier the response of the cabinet it chose.
    ListRenderer(RackList(instance.Rack())).Run(std::vector<float>(256), std::vector<float>(256));
    const int expected = DSP::Cabinets::FindMatchedCabinet(Lead800::kCabinetNumber).cabinet;
    EXPECT_EQ(CodeOf(*amp), expected);

    // A second amplifier dropped before the cabinet brings none and plays the same cabinet.
    instance.Rack().ClearSelection();
    instance.Rack().SelectComponent(*amp, false);
    Component* second = instance.Rack().InsertNewComponent(kLead800Type.typeId, {}, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, cabinet);
    EXPECT_EQ(instance.Rack().CountUserComponents(), 3);
    EXPECT_EQ(CodeOf(*second), expected);

    // Off, the cabinet withdraws its response; on again, it hands it back.
    cabinet->GetAudio()->FindParameterById(u"Pwr")->SetValueBool(false);
    EXPECT_EQ(CodeOf(*amp), DSP::kNoCabinet);
    cabinet->GetAudio()->FindParameterById(u"Pwr")->SetValueBool(true);
    EXPECT_EQ(CodeOf(*amp), expected);

    // Removed, the cabinet leaves both amplifiers with their own output; undone, it is theirs again.
    (void)instance.Rack().RemoveComponent(*cabinet);
    EXPECT_EQ(CodeOf(*amp), DSP::kNoCabinet);
    EXPECT_EQ(CodeOf(*second), DSP::kNoCabinet);
    ASSERT_TRUE(instance.database.GetUndoBuffer()->Undo());
    EXPECT_EQ(CodeOf(*amp), expected);
    EXPECT_EQ(CodeOf(*second), expected);
}

// The store holds one cabinet preset, named after the Lead 800, which turns the master volume down.
class CabinetPresets final : public ComponentPresetSource {
public:
    int GetPresetCount(int) const override { return 0; }
    const ComponentPreset* GetPreset(int, int) const override { return nullptr; }
    const ComponentPreset* FindPreset(int, std::u16string_view) const override { return nullptr; }
    bool SavePreset(Component&) override { return false; }
    void SavePresetAs(Component&) override {}
    bool LoadComponentPreset(Component& component, std::u16string_view name) override {
        asked.emplace_back(component.GetTypeId(), name);
        if (name != kLead800Type.displayName) return false;
        component.GetAudio()->FindParameterById(u"MV")->SetValueFloat(0.125f);
        return true;
    }
    std::vector<std::pair<int, std::u16string>> asked;
};

TEST(AmpCompanionTest, TheMatchedCabinetTakesTheStoresPresetNamedAfterTheAmplifier) {
    AmpInstance instance;
    CabinetPresets presets;
    instance.Registry().SetLocalPresets(&presets);
    Component* amp = instance.Rack().InsertNewComponent(kLead800Type.typeId, {}, false);
    ASSERT_NE(amp, nullptr);
    ASSERT_NE(amp->next, nullptr);
    ComponentAudioBase& cabinet = *amp->next->GetAudio();
    const std::vector<std::pair<int, std::u16string>> expected{
        {Component::kMatchedCabinetType, std::u16string(kLead800Type.displayName)}};
    EXPECT_EQ(presets.asked, expected);
    // The preset comes after the amplifier's own settings, and wins over them.
    EXPECT_EQ(cabinet.FindParameterById(u"Cab")->GetValueInt(), Lead800::kCabinetNumber);
    EXPECT_FLOAT_EQ(cabinet.FindParameterById(u"MV")->GetValueFloat(), 0.125f);
    instance.Registry().SetLocalPresets(nullptr);
}

TEST(AmpCompanionTest, ARackReadBackLinksItsAmplifierToItsCabinetAgain) {
    std::string text;
    {
        AmpInstance instance;
        Component* amp = instance.Rack().InsertNewComponent(kLead800Type.typeId, {}, false);
        amp->next->GetAudio()->FindParameterById(u"Cab")->SetValueInt(6);
        GP::XmlDocument document;
        GP::XmlNode root;
        ASSERT_TRUE(document.Create("state") && document.GetRootElement(root));
        instance.Rack().Save(root);
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
        ASSERT_TRUE(document.Write(stream, false));
        text.assign(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                    static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
    }
    AmpInstance other;
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    GP::XmlDocument document;
    GP::XmlNode root;
    ASSERT_TRUE(document.Parse(stream, static_cast<std::int64_t>(text.size())) && document.GetRootElement(root));
    ASSERT_TRUE(other.Rack().Load(root));
    ASSERT_EQ(other.Rack().CountUserComponents(), 2);
    ListRenderer(RackList(other.Rack())).Run(std::vector<float>(256), std::vector<float>(256));
    EXPECT_EQ(CodeOf(*other.Rack().GetFirst()), DSP::Cabinets::FindMatchedCabinet(6).cabinet);
}

TEST(AmpCompanionTest, NoCompanionWhenACabinetFollowsAlready) {
    AmpInstance instance;
    Component* cabinet = instance.Rack().InsertNewComponent(Component::kMatchedCabinetType, {}, false);
    ASSERT_NE(cabinet, nullptr);
    instance.Rack().ClearSelection();
    // Dropped at the end, after the cabinet: it gets one of its own.
    Component* after = instance.Rack().InsertNewComponent(kLead800Type.typeId, {}, false);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after->next, nullptr);
    EXPECT_EQ(after->next->GetTypeId(), Component::kMatchedCabinetType);
    EXPECT_EQ(instance.Rack().CountUserComponents(), 3);
}

} // namespace
} // namespace MV::TAV::COMP::Test
