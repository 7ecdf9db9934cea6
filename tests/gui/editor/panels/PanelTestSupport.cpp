/*
 * Builds and takes down what a panel test runs on, and drives it without a window. The libraries
 * start once for the whole run, while settings, resources and the instrument are set up anew for
 * each test. SetUp makes the database that Open hands to the manager, so Open comes after it, and
 * Tick needs an open manager. TearDown closes the manager first, then releases the rest in reverse
 * order of setup.
 */
#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "gui/editor/app/ClassRegistration.h"
#include "host/catalogue/Catalogue.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/Library.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace MV::TAV::GUI::TEST {
namespace {

// The libraries the forms, the catalogue and the state documents need, for the whole run.
class Libraries : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(HOST::StartLibraries()); }
    void TearDown() override { HOST::StopLibraries(); }
};
// Registered during static initialisation, before the tests run; GoogleTest takes ownership and
// deletes the object.
const auto* const kLibraries = ::testing::AddGlobalTestEnvironment(new Libraries);

} // namespace

void PanelFixture::SetUp() {
    // Tests of this binary may run side by side: each process has its own settings folder.
    settings = std::filesystem::temp_directory_path() / ("tolvar-panels-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by a run that broke off could bring its stored
    // settings into this test.
    std::filesystem::remove_all(settings);
    GP::SettingsLocations locations;
    locations.userFolder = settings.string();
    ASSERT_TRUE(GP::InitRegistry("Tolvar Test", locations));
    ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
    RegisterCustomControls();
    ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
    auto owned = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
    // Taken before the move, which leaves owned empty; the instrument holds the model from then
    // on.
    model = owned.get();
    instrument.SetRackModel(std::move(owned));
    ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
    instrument.SetSampleRate(48000.0);
}

void PanelFixture::TearDown() {
    CloseManager();
    resources.Release();
    MGL::ExitMGL();
    GP::ExitRegistry();
    std::filesystem::remove_all(settings);
}

TolvarFormManagerTV& PanelFixture::Open(bool withRack) {
    if (withRack) {
        // The right frame hosts its rack view from form 19 by the class name "Rack".
        MGL::RegisterFormClass("Rack", &MGL::MakeForm<CountingRack>);
        resources.AddForm(19, 981, 540);
    }
    manager = new TolvarFormManagerTV();
    frame = std::make_unique<BareFrame>(manager);
    frame->SetResourceManager(&resources);
    manager->ShowPanels();
    manager->SetWindowSize(TolvarFormManagerTV::kDefaultWindowWidth, TolvarFormManagerTV::kDefaultWindowHeight);
    manager->SetDatabase(&GetDatabase());
    return *manager;
}

void PanelFixture::CloseManager() {
    // Resetting an empty frame does nothing, so a test may close the manager itself and TearDown
    // can still call this.
    frame.reset(); // owns the manager
    manager = nullptr;
}

void PanelFixture::Tick(int count) {
    for (int i = 0; i < count; ++i)
        (void)manager->HandleEvent(UIA::Event::Timer, nullptr);
}

// False means the control is missing or no switch, the form does not listen, or its handler
// returned false; in the last two cases the switch already holds the new value.
bool PanelFixture::Click(MGL::Form& form, std::int32_t id, std::uint32_t value) {
    auto* control = dynamic_cast<MGL::SwitchControl*>(form.GetControl(id));
    if (control == nullptr) return false;
    control->SetValue(value);
    MGL::SwitchEventData record{static_cast<std::int32_t>(UIA::Event::MouseButton), nullptr, value};
    auto* listener = dynamic_cast<MGL::ControlListener*>(&form);
    return listener != nullptr && listener->OnControlEvent(id, MGL::Notify::Action, &record);
}

CountingRack* PanelFixture::GetCountingRack() const {
    return manager != nullptr ? dynamic_cast<CountingRack*>(manager->GetRack()) : nullptr;
}

} // namespace MV::TAV::GUI::TEST
