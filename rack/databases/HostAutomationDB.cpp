/*
 * Keeps a vector of slots whose positions are the numbers the host knows, and passes parameter
 * values both ways. RegisterComponent and UnregisterComponent bind and unbind slots as units come
 * and go, while Rebuild looks all of them up again by uuid and id. Host values enter through
 * SetFromHost; OnParameterChanged reports values out, and BeginTouch and NotifyHost bracket a
 * gesture. Since a position is a slot's identity, slots are emptied in place and the vector
 * shrinks only at its tail, unless Read replaces it whole.
 */
#include "rack/databases/HostAutomationDB.h"

#include "components/framework/Component.h"
#include "components/framework/StateIO.h"
#include "gp/text/Numbers.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UuidText.h"
#include "rack/model/Rack.h"

namespace MV::TAV::DB {

namespace {
constexpr int kPresetVolumeType = 55000;
constexpr int kMetronomeType = 12000;
constexpr std::size_t kMaxSlots = 4096; // bounds a stored list

bool IsAutomatable(const COMP::ParameterBase& p) {
    return p.HasFlag(COMP::ParameterFlag::kAutomatable);
}
} // namespace

void HostAutomationDB::RegisterComponent(COMP::ComponentAudioBase& unit) {
    const COMP::Component* owner = unit.GetOwner();
    if (owner == nullptr) return;
    int registered = 0;
    bool changed = false;
    for (const auto& p : unit.GetParameters()) {
        if (!IsAutomatable(*p)) continue;
        // The 129th automatable parameter ends the loop; those that already have a slot count
        // towards the 128 too.
        if (registered++ == kMaxPerComponent) break;
        Slot* free = nullptr;
        bool found = false;
        // The scan has to finish before a free slot is taken: the parameter's old slot may lie
        // behind the first gap, and taking the gap early would give one parameter two numbers.
        for (Slot& s : slots) {
            if (s.parameter == p.get()) {
                found = true;
                break;
            }
            if (s.parameter == nullptr && s.component == owner->GetUuid() && s.id == p->GetShortId()) {
                s.parameter = p.get();
                found = changed = true;
                break;
            }
            if (free == nullptr && s.parameter == nullptr && s.id.empty()) free = &s;
        }
        if (found) continue;
        if (free == nullptr) free = &slots.emplace_back();
        *free = Slot{owner->GetUuid(), p->GetShortId(), p.get()};
        changed = true;
    }
    if (changed) NotifySetChanged();
}

// Recognises slots by asking each bound parameter for its unit, so the unit's parameters must
// still exist when this is called.
void HostAutomationDB::UnregisterComponent(COMP::ComponentAudioBase& unit) {
    bool changed = false;
    for (Slot& s : slots)
        if (s.parameter != nullptr && s.parameter->GetUnit() == &unit) {
            s.parameter = nullptr;
            changed = true;
        }
    if (changed) NotifySetChanged();
}

// Does not notify the host itself; CleanUp and Read do so after calling it.
void HostAutomationDB::Rebuild(const Rack& rack) {
    for (Slot& s : slots) {
        s.parameter = nullptr;
        if (s.id.empty()) continue;
        const COMP::Component* c = rack.FindComponent(s.component);
        if (c != nullptr && c->GetAudio() != nullptr) s.parameter = c->GetAudio()->FindParameterById(s.id);
    }
}

void HostAutomationDB::CleanUp(const Rack& rack) {
    for (Slot& s : slots)
        if (!s.id.empty() && rack.FindComponent(s.component) == nullptr) s = Slot{};
    // Only trailing empty slots are dropped. With slots A, B, C, D and the components of B and D
    // gone, the size falls from 4 to 3 and C keeps index 2.
    while (!slots.empty() && slots.back().id.empty())
        slots.pop_back();
    Rebuild(rack);
    NotifySetChanged();
}

int HostAutomationDB::GetAutomationIndex(const COMP::ParameterBase& parameter) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].parameter == &parameter) return static_cast<int>(i);
    return -1;
}

bool HostAutomationDB::SetFromHost(int index, float normalised) {
    if (index < 0 || index >= GetSlotCount() || slots[static_cast<std::size_t>(index)].parameter == nullptr)
        return false;
    slots[static_cast<std::size_t>(index)].parameter->SetNormalized(normalised);
    return true;
}

void HostAutomationDB::OnParameterChanged(COMP::ParameterBase& parameter) {
    if (parameter.HasFlag(COMP::ParameterFlag::kSilent)) return;
    const COMP::Component* owner = parameter.GetOwner();
    if (owner != nullptr && parameter.HasFlag(COMP::ParameterFlag::kStored)) {
        const int type = owner->GetTypeId();
        const bool exempt = (type == kPresetVolumeType && parameter.GetShortId() == u"PV") ||
                            (type == kMetronomeType && parameter.GetShortId() == u"Tmp");
        if (owner->IsUserComponent() && !exempt)
            if (Database* db = GetDatabase())
                if (SoundDatabase* sound = db->GetSoundDatabase()) sound->SetModified();
    }
    // The sound is marked with or without a host; only the slot search and the report need one.
    if (host == nullptr) return;
    if (const int index = GetAutomationIndex(parameter); index >= 0)
        host->OnAutomationValue(index, parameter.GetNormalized());
}

void HostAutomationDB::BeginTouch(const COMP::ParameterBase& parameter) {
    if (const int index = GetAutomationIndex(parameter); index >= 0 && host) host->OnTouch(index, true);
}

void HostAutomationDB::NotifyHost(const COMP::ParameterBase& parameter) {
    if (const int index = GetAutomationIndex(parameter); index >= 0 && host) host->OnTouch(index, false);
}

void HostAutomationDB::Write(GP::XmlNode& parent) const {
    GP::XmlNode element;
    if (!parent.AppendElement(u"host-automationdb", nullptr, &element)) return;
    // Only the slots of components in the rack: the others wait for an undo that a stored sound cannot make.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].parameter == nullptr) continue;
        GP::XmlNode slot;
        if (!element.AppendElement(u"slot", nullptr, &slot)) continue;
        // The index is stored because skipped slots leave holes: bound slots 0 and 3 come back as
        // 0 and 3, with 1 and 2 free.
        slot.SetAttribute(u"index", GP::IntToWString(static_cast<std::int32_t>(i)));
        slot.SetAttribute(u"uuid", UuidToText(slots[i].component));
        slot.SetAttribute(u"id", slots[i].id);
    }
}

// Without the element the present list stays as it is; an element without valid slots empties it.
void HostAutomationDB::Read(const GP::XmlNode& parent, const Rack& rack) {
    GP::XmlNode element;
    if (!GP::FindKeyedChild(parent, u"host-automationdb", element)) return;
    std::vector<Slot> read;
    GP::XmlNode slot = element;
    if (slot.FirstChildElement()) do {
            if (slot.GetName() != u"slot") continue;
            const auto index = COMP::ParseUnsigned(slot.GetAttributeValue(u"index"));
            const auto uuid = UuidFromText(slot.GetAttributeValue(u"uuid"));
            std::u16string id = slot.GetAttributeValue(u"id");
            // The limit is tested before the resize below, so that a stored index cannot grow the
            // list beyond 4096 entries.
            if (!index || *index >= kMaxSlots || !uuid || id.empty()) continue;
            // Indices may come in any order: 5 first makes six entries with 0 to 4 free, and a
            // later 2 fills its gap. A repeated index keeps the last entry read.
            if (read.size() <= *index) read.resize(*index + 1);
            read[*index] = Slot{*uuid, std::move(id), nullptr};
        } while (slot.NextSiblingElement());
    slots = std::move(read);
    Rebuild(rack);
    NotifySetChanged();
}

} // namespace MV::TAV::DB
