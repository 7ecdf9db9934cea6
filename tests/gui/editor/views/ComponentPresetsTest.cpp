// The instance's component presets as a player meets them: a view's Preset menu saves into the user's content
// folder and over the preset the component carries, a component dropped with a preset name takes it, and an
// amplifier's cabinet takes the cabinet preset named after the amplifier.

#include "components/framework/Parameter.h"
#include "gp/text/Convert.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "mgl/src/Menus/PopupMenu.h"
#include "presets/components/ComponentPresetAdapters.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace MV::TAV {
namespace {

using COMP::Component;

constexpr int kCompressorType = 48000; // "Stomp Compressor"
constexpr std::int32_t kCompressorPresetMenu = 20;
constexpr int kAmpType = 38000; // "AC Box"

struct ComponentPresetsFixture : TEST::ViewsRig {
    void SetUp() override {
        char pattern[] = "/tmp/component-presets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        documents = pattern;
        const char* old = std::getenv("XDG_DOCUMENTS_DIR");
        if (old != nullptr) oldDocuments = old;
        hadDocuments = old != nullptr;
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        TEST::ViewsRig::SetUp();
    }
    void TearDown() override {
        TEST::ViewsRig::TearDown();
        if (hadDocuments)
            setenv("XDG_DOCUMENTS_DIR", oldDocuments.c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
        std::filesystem::remove_all(documents);
    }
    std::filesystem::path TypeFolder(const std::string& type) const {
        return std::filesystem::path(documents) / "Morvane" / "Tolvar" / "Component Presets" / type;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The Preset menu's entry chosen, as the drop-down reports it.
    static void Choose(COMP::ComponentUI& view, std::int32_t menuId, int entry) {
        auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(view.GetControl(menuId));
        ASSERT_NE(menu, nullptr);
        MGL::MenuChoiceData choice{};
        choice.index = entry;
        choice.menu = &menu->GetMenu();
        (void)menu->OnControlEvent(menuId, MGL::MenuNotify::Chosen, &choice);
    }
    static COMP::ParameterBase& Sustain(Component& c) { return *c.GetAudio()->FindParameterByName(u"Sustain"); }

    std::string documents;
    std::string oldDocuments;
    bool hadDocuments = false;
};

TEST_F(ComponentPresetsFixture, ThePresetMenuSavesIntoTheUsersContentAndOverTheCarriedPreset) {
    Component* pedal = ComponentOf(kCompressorType);
    ASSERT_NE(pedal, nullptr);
    pedal->SetViewMode(COMP::ViewMode::Mid);
    COMP::ComponentUI& view = Open(pedal->GetCurrentView(), pedal->GetCurrentFormNumber());
    Sustain(*pedal).SetValueFloat(0.25f);

    Choose(view, kCompressorPresetMenu, 1); // "SaveAs": without a name asked, the component's name
    const std::string name = GP::WStringToUtf8(pedal->GetName());
    const std::filesystem::path file = TypeFolder("Stomp Compressor") / (name + ".lpd");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    const std::string first = Read(file);
    EXPECT_NE(first.find("component-preset"), std::string::npos);
    EXPECT_NE(model->GetLocalPresets().FindPreset(kCompressorType, pedal->GetName()), nullptr);

    // "Save" writes the component over the preset it carries; a second "SaveAs" makes a new file beside it.
    Sustain(*pedal).SetValueFloat(0.75f);
    Choose(view, kCompressorPresetMenu, 0);
    EXPECT_NE(Read(file), first);
    Choose(view, kCompressorPresetMenu, 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TypeFolder("Stomp Compressor")), {}), 2);

    // A compressor dropped with the preset's name takes its settings.
    const std::u16string saved = GP::Utf8ToWString(name);
    model->GetRack().ClearSelection();
    Component* dropped = model->GetRack().InsertNewComponent(kCompressorType, saved, false);
    ASSERT_NE(dropped, nullptr);
    ASSERT_NE(dropped, pedal);
    EXPECT_EQ(dropped->GetName(), saved);
    EXPECT_NEAR(Sustain(*dropped).GetValueFloat(), 0.75f, 1e-4f);
}

TEST_F(ComponentPresetsFixture, AnAmplifiersCabinetTakesThePresetNamedAfterTheAmplifier) {
    Component* amp = ComponentOf(kAmpType);
    ASSERT_NE(amp, nullptr);
    Component* cabinet = amp->next;
    ASSERT_NE(cabinet, nullptr);
    ASSERT_EQ(cabinet->GetTypeId(), Component::kMatchedCabinetType);
    COMP::ParameterBase* volume = cabinet->GetAudio()->FindParameterById(u"MV");
    ASSERT_NE(volume, nullptr);
    volume->SetValueFloat(0.125f);
    std::filesystem::create_directories(TypeFolder("").parent_path());
    DB::ComponentPresetTarget target(*cabinet);
    ASSERT_TRUE(model->GetLocalPresets().SaveAsNewPreset(u"AC Box", target));

    model->GetLocalPresets().Clear(); // as a new instance finds the files
    model->GetRack().ClearSelection();
    Component* second = model->GetRack().InsertNewComponent(kAmpType, u"", false);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->next, nullptr);
    EXPECT_EQ(second->next->GetName(), u"AC Box");
    EXPECT_NEAR(second->next->GetAudio()->FindParameterById(u"MV")->GetValueFloat(), 0.125f, 1e-4f);
}

} // namespace
} // namespace MV::TAV
