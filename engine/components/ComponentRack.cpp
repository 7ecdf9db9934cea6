/*
 * Keeps a list of components with their chain links and moves it between the registry, the saved
 * document and the processing chain. Whether a component is appended or loaded, the registry
 * creates it, Configure prepares it and MakeEntry wraps it. AssignAutomation has to run again
 * after a change of the list, because the slots hold raw parameter pointers. Changing the list
 * does not alter a chain already built; BuildChain makes a new one from the current entries.
 */
#include "engine/components/ComponentRack.h"

namespace MV::TAV::AUDIO {

namespace {
constexpr std::u16string_view kRackElement = u"tv-rack";
constexpr std::u16string_view kComponentElement = u"component";
constexpr std::u16string_view kPowerName = u"On/Off";
} // namespace

ComponentRack::ComponentRack(std::unique_ptr<DB::ComponentsDatabase> registry) {
    database.Setup(std::move(registry));
}

ComponentRack::~ComponentRack() {
    // The slots point into the components, and the components were given the database, so they go
    // in this order: slots, entries, database.
    for (auto& slot : automation)
        slot.store(nullptr);
    entries.clear();
    database.Teardown();
}

bool ComponentRack::Configure(COMP::Component& c) {
    if (c.GetDatabase() == nullptr) c.SetDatabase(&database);
    c.AttachAudio(c.NewAudio());
    COMP::ComponentAudioBase* audio = c.GetAudio();
    if (audio == nullptr || !c.ActivateAudio()) return false;
    audio->CreateParameters();
    audio->OnParametersCreated();
    c.OnBeforeInsert();
    c.OnInserted();
    audio->InitData();
    const COMP::ParameterBase* power = audio->FindParameterByName(kPowerName);
    // A component without an on/off parameter counts as switched on; one whose switch is off does
    // not get SwitchOnData.
    if (power == nullptr || power->GetValueBool()) audio->SwitchOnData(false);
    return true;
}

ComponentRack::Entry ComponentRack::MakeEntry(std::unique_ptr<COMP::Component> component) {
    Entry e;
    if (component && component->GetAudio() != nullptr)
        e.unit = std::make_unique<ComponentChainUnit>(*component->GetAudio());
    e.component = std::move(component);
    return e;
}

COMP::Component* ComponentRack::AppendComponent(int typeId) {
    std::unique_ptr<COMP::Component> c = GetRegistry().CreateComponent(typeId);
    if (!c || !Configure(*c)) return nullptr;
    COMP::Component* added = c.get();
    entries.push_back(MakeEntry(std::move(c)));
    if (added->WantsCompanions()) {
        for (int i = 0; i < added->GetCompanionCount(); ++i) {
            std::unique_ptr<COMP::Component> companion = GetRegistry().CreateComponent(added->GetCompanionTypeId(i));
            // A companion that cannot be made is skipped, and the main component stays in the rack
            // without it.
            if (!companion || !Configure(*companion)) continue;
            added->SetupCompanion(i, companion.get());
            entries.push_back(MakeEntry(std::move(companion)));
        }
    }
    AssignAutomation();
    return added;
}

void ComponentRack::SetSampleRate(float rate) {
    database.SetSampleRate(rate);
    for (auto& e : entries)
        if (COMP::ComponentAudioBase* audio = e.component->GetAudio()) audio->SetupData(rate, database.GetBlockSize());
}

std::unique_ptr<ProcessingChain> ComponentRack::BuildChain() {
    auto chain = std::make_unique<ProcessingChain>();
    for (auto& e : entries)
        if (e.unit) chain->AddUser(*e.unit);
    return chain;
}

void ComponentRack::WriteContent(GP::XmlNode& root) const {
    GP::XmlNode rack;
    if (!root.AppendElement(kRackElement, nullptr, &rack)) return;
    for (const auto& e : entries)
        e.component->WriteState(rack);
}

bool ComponentRack::Build(const GP::XmlNode& root, std::vector<std::unique_ptr<COMP::Component>>& out,
                          std::u16string& error) {
    GP::XmlNode rack;
    if (!GP::FindKeyedChild(root, kRackElement, rack)) {
        error = u"The saved sound holds no rack.";
        return false;
    }
    GP::XmlNode element = rack;
    for (bool more = element.FirstChildElement(); more; more = element.NextSiblingElement()) {
        if (element.GetName() != kComponentElement) continue;
        std::unique_ptr<COMP::Component> c = GetRegistry().CreateComponentFromXml(element);
        // On failure, out may already hold the components read before this one; both callers give
        // the whole list up then.
        if (!c || !Configure(*c)) {
            error = u"The saved rack holds a component this version does not know: " +
                    element.GetAttributeValue(u"name") + u".";
            return false;
        }
        // The state is read after Configure, since that is where the component's parameters are
        // created.
        c->ReadState(element);
        out.push_back(std::move(c));
    }
    return true;
}

bool ComponentRack::CheckContent(const GP::XmlNode& root, std::u16string& error) const {
    // Built and thrown away: configuring reaches the hub only through its listener, which this rack leaves silent.
    std::vector<std::unique_ptr<COMP::Component>> trial;
    return const_cast<ComponentRack*>(this)->Build(root, trial, error);
}

bool ComponentRack::ReadContent(const GP::XmlNode& root, std::u16string& error) {
    std::vector<std::unique_ptr<COMP::Component>> built;
    // The new components are built aside first, so a document that fails leaves the current
    // entries and slots as they were.
    if (!Build(root, built, error)) return false;
    for (auto& slot : automation)
        slot.store(nullptr);
    std::vector<Entry> loaded;
    for (auto& c : built)
        loaded.push_back(MakeEntry(std::move(c)));
    entries.swap(loaded);
    loaded.clear();
    SetSampleRate(database.GetSampleRate());
    AssignAutomation();
    return true;
}

// One counter runs across all components. If the first host-automated one has 40 automatable
// parameters and the second 30, the second takes slots 40 to 63 and its last six get none. Slots
// beyond the last parameter are emptied, so no pointer from an earlier list stays behind.
void ComponentRack::AssignAutomation() {
    std::size_t slot = 0;
    for (auto& e : entries) {
        const COMP::ComponentAudioBase* audio = e.component->GetAudio();
        if (audio == nullptr || !audio->IsHostAutomated()) continue;
        for (const auto& p : audio->GetParameters())
            if (slot < automation.size() && p->HasFlag(COMP::ParameterFlag::kAutomatable))
                automation[slot++].store(p.get());
    }
    for (; slot < automation.size(); ++slot)
        automation[slot].store(nullptr);
}

void ComponentRack::HandleEvent(const EventVariant& event) {
    const auto* a = std::get_if<AutomationEvent>(&event);
    if (a == nullptr || a->slot < 0 || a->slot >= kAutomationSlots) return;
    // The pointer is loaded once, so the test and the call see the same parameter even if the main
    // thread changes the slot in between.
    if (COMP::ParameterBase* p = automation[static_cast<std::size_t>(a->slot)].load()) p->SetNormalized(a->value);
}

int ComponentRack::GetAutomationSlotCount() const {
    int n = 0;
    // AssignAutomation fills the slots without gaps, so the first empty one ends the count.
    while (n < kAutomationSlots && automation[static_cast<std::size_t>(n)].load() != nullptr)
        ++n;
    return n;
}

std::u16string ComponentRack::GetAutomationSlotName(int slot) const {
    if (slot < 0 || slot >= kAutomationSlots) return {};
    const COMP::ParameterBase* p = automation[static_cast<std::size_t>(slot)].load();
    return p ? p->GetLongName() : std::u16string{};
}

} // namespace MV::TAV::AUDIO
