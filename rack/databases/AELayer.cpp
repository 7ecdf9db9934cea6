#include "rack/databases/AELayer.h"

#include "components/framework/Component.h"
#include "components/framework/StateIO.h"
#include "gp/locale/TranslationTable.h"
#include "gp/text/Numbers.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UuidText.h"
#include "rack/model/Rack.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::DB {

namespace {

float ClampUnit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Inserts an assignment forward and takes it out backward; deleting is the same command turned round.
class AssignmentCommand final : public PM::UndoCommand {
public:
    AssignmentCommand(AELayer& l, std::size_t i, ControllerAssignment a, bool adds)
        : layer(l)
        , index(i)
        , assignment(std::move(a))
        , add(adds) {}
    bool Apply(bool forward, PM::UndoPhase) override {
        if (forward == add)
            layer.Insert(index, assignment);
        else
            layer.Erase(index);
        return true;
    }

private:
    AELayer& layer;
    std::size_t index;
    ControllerAssignment assignment;
    bool add;
};

class ChangeAssignmentCommand final : public PM::UndoCommand {
public:
    ChangeAssignmentCommand(AELayer& l, std::size_t i, ControllerAssignment before, ControllerAssignment after)
        : layer(l)
        , index(i)
        , oldState(std::move(before))
        , newState(std::move(after)) {}
    bool Apply(bool forward, PM::UndoPhase) override {
        layer.Replace(index, forward ? newState : oldState);
        return true;
    }

private:
    AELayer& layer;
    std::size_t index;
    ControllerAssignment oldState;
    ControllerAssignment newState;
};

// By the binding, or by the stored names while the parameter's unit is out of its container.
bool Targets(const ControllerAssignment& a, const COMP::ParameterBase& p) {
    if (a.target != nullptr) return a.target == &p;
    const COMP::Component* owner = p.GetOwner();
    return owner != nullptr && a.component == owner->GetUuid() && a.id == p.GetShortId();
}

void MarkModified(Database* db) {
    if (db == nullptr) return;
    if (SoundDatabase* sound = db->GetSoundDatabase()) sound->SetModified();
    if (UIDatabase* ui = db->GetUIDatabase()) ui->RefreshUserInterface();
}

} // namespace

void ControllerAssignment::SetMinimum(float value) {
    minimum = ClampUnit(value);
    if (target) target->SetRemoteRange(minimum, maximum);
}

void ControllerAssignment::SetMaximum(float value) {
    maximum = ClampUnit(value);
    if (target) target->SetRemoteRange(minimum, maximum);
}

AELayer::AELayer() {
    (void)lock.Create();
    assignments.reserve(kMaxAssignments);
}

void AELayer::SetLearnTarget(COMP::ParameterBase* parameter) {
    learnTarget.store(parameter, std::memory_order_release);
}

void AELayer::ApplyControllerValue(ControllerAssignment& a, float value) {
    COMP::ParameterBase* p = a.target;
    if (p == nullptr || !std::isfinite(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    if (!p->HasFlag(COMP::ParameterFlag::kTwoState)) {
        p->SetNormalized(a.minimum + (a.maximum - a.minimum) * value);
        return;
    }
    const bool press = value >= ControllerAssignment::kSwitchThreshold;
    const bool rising = press && !a.pressed;
    a.pressed = press;
    if (p->HasFlag(COMP::ParameterFlag::kMomentary) || !a.hold) {
        p->SetNormalized(press ? a.maximum : a.minimum);
        return;
    }
    if (rising) p->SetNormalized(p->GetNormalized() > a.GetCentre() ? a.minimum : a.maximum);
}

void AELayer::HandleController(int controller, float value, bool mayWait) {
    if (mayWait)
        lock.Lock();
    else if (!lock.TryLock())
        return;
    if (COMP::ParameterBase* armed = learnTarget.load(std::memory_order_acquire);
        armed != nullptr && learnedController.load(std::memory_order_acquire) < 0) {
        learnedTarget.store(armed, std::memory_order_relaxed);
        learnedController.store(controller, std::memory_order_release);
        learnTarget.store(nullptr, std::memory_order_release);
    }
    for (ControllerAssignment& a : assignments)
        if (a.controller == controller) ApplyControllerValue(a, value);
    lock.Unlock();
}

bool AELayer::ProcessPending() {
    const int controller = learnedController.load(std::memory_order_acquire);
    if (controller < 0) return false;
    COMP::ParameterBase* target = learnedTarget.exchange(nullptr, std::memory_order_acq_rel);
    learnedController.store(-1, std::memory_order_release);
    if (target == nullptr) return false;
    const bool added = AddAssignment(controller, *target, target->GetRemoteMin(), target->GetRemoteMax(), false);
    if (added) MarkModified(GetDatabase());
    return added;
}

bool AELayer::AddAssignment(int controller, COMP::ParameterBase& parameter, float minimum, float maximum, bool hold) {
    if (controller < 0 || controller >= kAssignableControllers || parameter.GetOwner() == nullptr) return false;
    if (!parameter.HasFlag(COMP::ParameterFlag::kAutomatable)) return false;
    if (GetAssignmentCount() >= kMaxAssignments) return false;
    ControllerAssignment a;
    a.controller = controller;
    a.component = parameter.GetOwner()->GetUuid();
    a.id = parameter.GetShortId();
    a.target = &parameter;
    a.minimum = ClampUnit(minimum);
    a.maximum = ClampUnit(maximum);
    a.hold = hold;
    PM::UndoScope scope(*this, GP::GetApplicationTranslationTable().TranslateW("Add Assignment"));
    return PerformCommand(std::make_unique<AssignmentCommand>(*this, GetAssignmentCount(), std::move(a), true),
                          AudioChange::Parameters);
}

void AELayer::ClearAssignments(const COMP::ParameterBase& parameter) {
    if (CountAssignments(parameter) == 0) return;
    {
        PM::UndoScope scope(*this, GP::GetApplicationTranslationTable().TranslateW("Delete Assignments"));
        // From the back, so that each step's index holds when the group is undone in reverse.
        for (std::size_t i = GetAssignmentCount(); i-- > 0;) {
            ControllerAssignment a = GetAssignment(i);
            if (!Targets(a, parameter)) continue;
            (void)PerformCommand(std::make_unique<AssignmentCommand>(*this, i, std::move(a), false),
                                 AudioChange::Parameters);
        }
    }
    MarkModified(GetDatabase());
}

void AELayer::SetAssignmentRange(std::size_t index, float minimum, float maximum) {
    if (index >= GetAssignmentCount()) return;
    const ControllerAssignment before = GetAssignment(index);
    ControllerAssignment after = before;
    after.minimum = ClampUnit(minimum);
    after.maximum = ClampUnit(maximum);
    (void)PerformCommand(std::make_unique<ChangeAssignmentCommand>(*this, index, before, after),
                         AudioChange::Parameters);
}

void AELayer::SetAssignmentHold(std::size_t index, bool hold) {
    if (index >= GetAssignmentCount()) return;
    const ControllerAssignment before = GetAssignment(index);
    ControllerAssignment after = before;
    after.hold = hold;
    (void)PerformCommand(std::make_unique<ChangeAssignmentCommand>(*this, index, before, after),
                         AudioChange::Parameters);
}

void AELayer::Insert(std::size_t index, const ControllerAssignment& a) {
    GP::MutexLock hold(lock);
    if (assignments.size() >= kMaxAssignments) return;
    assignments.insert(assignments.begin() + static_cast<std::ptrdiff_t>(std::min(index, assignments.size())), a);
}

void AELayer::Erase(std::size_t index) {
    GP::MutexLock hold(lock);
    if (index < assignments.size()) assignments.erase(assignments.begin() + static_cast<std::ptrdiff_t>(index));
}

void AELayer::Replace(std::size_t index, const ControllerAssignment& a) {
    GP::MutexLock hold(lock);
    if (index >= assignments.size()) return;
    COMP::ParameterBase* bound = assignments[index].target;
    assignments[index] = a;
    assignments[index].target = bound;
    if (bound) bound->SetRemoteRange(a.minimum, a.maximum);
}

std::size_t AELayer::GetAssignmentCount() const {
    GP::MutexLock hold(lock);
    return assignments.size();
}

ControllerAssignment AELayer::GetAssignment(std::size_t index) const {
    GP::MutexLock hold(lock);
    return index < assignments.size() ? assignments[index] : ControllerAssignment{};
}

int AELayer::CountAssignments(const COMP::ParameterBase& parameter) const {
    GP::MutexLock hold(lock);
    return static_cast<int>(
        std::count_if(assignments.begin(), assignments.end(), [&](const auto& a) { return Targets(a, parameter); }));
}

void AELayer::RebindAssignments(const Rack& rack) {
    GP::MutexLock hold(lock);
    for (ControllerAssignment& a : assignments) {
        const COMP::Component* c = rack.FindComponent(a.component);
        a.target = c != nullptr && c->GetAudio() != nullptr ? c->GetAudio()->FindParameterById(a.id) : nullptr;
    }
}

void AELayer::DetachAudioUnit(const COMP::ComponentAudioBase& unit) {
    GP::MutexLock hold(lock);
    for (ControllerAssignment& a : assignments)
        if (a.target != nullptr && a.target->GetUnit() == &unit) a.target = nullptr;
    const COMP::ParameterBase* armed = learnTarget.load(std::memory_order_acquire);
    if (armed != nullptr && armed->GetUnit() == &unit) CancelLearn();
    const COMP::ParameterBase* learned = learnedTarget.load(std::memory_order_acquire);
    if (learned != nullptr && learned->GetUnit() == &unit) learnedTarget.store(nullptr, std::memory_order_release);
}

void AELayer::Write(GP::XmlNode& parent) const {
    GP::XmlNode element;
    if (!parent.AppendElement(u"aelayer", nullptr, &element)) return;
    GP::MutexLock hold(lock);
    for (const ControllerAssignment& a : assignments) {
        GP::XmlNode node;
        if (!element.AppendElement(u"assignment", nullptr, &node)) continue;
        node.SetAttribute(u"controller", GP::IntToWString(a.controller));
        node.SetAttribute(u"uuid", UuidToText(a.component));
        node.SetAttribute(u"id", a.id);
        node.SetAttribute(u"minimum", COMP::FloatText(a.minimum));
        node.SetAttribute(u"maximum", COMP::FloatText(a.maximum));
        node.SetAttribute(u"hold", a.hold ? u"1" : u"0");
    }
}

void AELayer::Clear() {
    GP::MutexLock hold(lock);
    assignments.clear();
}

void AELayer::Read(const GP::XmlNode& parent, const Rack& rack) {
    std::vector<ControllerAssignment> read;
    GP::XmlNode element;
    if (GP::FindKeyedChild(parent, u"aelayer", element)) {
        GP::XmlNode node = element;
        if (node.FirstChildElement()) do {
                if (node.GetName() != u"assignment" || read.size() >= kMaxAssignments) continue;
                const auto controller = COMP::ParseUnsigned(node.GetAttributeValue(u"controller"));
                const auto uuid = UuidFromText(node.GetAttributeValue(u"uuid"));
                const auto minimum = COMP::ParseFiniteFloat(node.GetAttributeValue(u"minimum"));
                const auto maximum = COMP::ParseFiniteFloat(node.GetAttributeValue(u"maximum"));
                ControllerAssignment a;
                a.id = node.GetAttributeValue(u"id");
                if (!controller || *controller >= kAssignableControllers || !uuid || a.id.empty()) continue;
                a.controller = static_cast<int>(*controller);
                a.component = *uuid;
                a.minimum = minimum ? ClampUnit(*minimum) : 0.0f;
                a.maximum = maximum ? ClampUnit(*maximum) : 1.0f;
                a.hold = node.GetAttributeValue(u"hold") == u"1";
                read.push_back(std::move(a));
            } while (node.NextSiblingElement());
    }
    {
        GP::MutexLock hold(lock);
        assignments = std::move(read);
        assignments.reserve(kMaxAssignments);
    }
    RebindAssignments(rack);
}

bool RemoteControlDatabase::AssignChecked(int controller, COMP::ParameterBase& parameter, float minimum,
                                          float maximum) {
    for (std::size_t i = 0; i < layer.GetAssignmentCount(); ++i) {
        const ControllerAssignment a = layer.GetAssignment(i);
        if (a.controller == controller && a.target == &parameter) return false;
    }
    return layer.AddAssignment(controller, parameter, minimum, maximum, false);
}

} // namespace MV::TAV::DB
