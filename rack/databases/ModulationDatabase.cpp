/*
 * Holds the modulation connections as a list of targets, each with its sources and their amounts,
 * and turns them into parameter offsets. SetConnection records an edit as a command whose Apply
 * goes through StoreAmount, where the list is changed; Read calls StoreAmount directly, so loading
 * leaves no undo steps. ApplyModulation sums the sources of each target at every control step.
 * StoreAmount keeps two rules: no amount of zero is stored, and no target stays without sources.
 * The lock guards the lists, and the atomic anyTargets lets ApplyModulation skip it when there is
 * nothing to do.
 */
#include "rack/databases/ModulationDatabase.h"

#include "components/framework/Component.h"
#include "components/framework/StateIO.h"
#include "gp/locale/TranslationTable.h"
#include "rack/databases/UuidText.h"
#include "rack/model/Rack.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::DB {

namespace {

// Sets one connection forward to the new amount and back to the old one.
class SetConnectionCommand final : public PM::UndoCommand {
public:
    SetConnectionCommand(ModulationDatabase& db, COMP::Modulator& s, COMP::ParameterBase& t, float before, float after)
        : database(db)
        , source(s)
        , target(t)
        , oldAmount(before)
        , newAmount(after) {}
    // Calls StoreAmount rather than SetConnection, which would record a further command. An old
    // amount of 0 makes undo remove the connection.
    bool Apply(bool forward, PM::UndoPhase) override {
        database.StoreAmount(source, target, forward ? newAmount : oldAmount);
        return true;
    }

private:
    ModulationDatabase& database;
    // References, not ids: the modulator and the parameter must outlive the command in the undo
    // history.
    COMP::Modulator& source;
    COMP::ParameterBase& target;
    float oldAmount;
    float newAmount;
};

COMP::Modulator* FindModulator(const COMP::Component& c, std::u16string_view id) {
    const COMP::ComponentAudioBase* unit = c.GetAudio();
    if (unit == nullptr) return nullptr;
    for (COMP::Modulator* m : unit->GetModulators())
        if (m->shortId == id) return m;
    return nullptr;
}

} // namespace

ModulationDatabase::ModulationDatabase() {
    (void)lock.Create();
    targets.reserve(kReservedTargets);
}

void ModulationDatabase::AddModulator(COMP::Modulator& modulator) {
    GP::MutexLock hold(lock);
    if (std::find(modulators.begin(), modulators.end(), &modulator) == modulators.end())
        modulators.push_back(&modulator);
}

// Takes the modulator off the list only; its connections are left alone, and
// RemoveModulatorConnections is what removes them.
void ModulationDatabase::RemoveModulator(COMP::Modulator& modulator) {
    GP::MutexLock hold(lock);
    std::erase(modulators, &modulator);
}

// A result of 0 also stands for no connection, which is unambiguous because StoreAmount keeps no
// zero amount.
float ModulationDatabase::GetAmount(const COMP::Modulator& source, const COMP::ParameterBase& target) const {
    GP::MutexLock hold(lock);
    for (const Target& t : targets) {
        if (t.parameter != &target) continue;
        for (const Source& s : t.sources)
            if (s.modulator == &source) return s.amount;
    }
    return 0.0f;
}

std::vector<ModulationDatabase::Connection>
ModulationDatabase::GetConnectionsFrom(const COMP::Modulator& source) const {
    GP::MutexLock hold(lock);
    std::vector<Connection> out;
    for (const Target& t : targets)
        for (const Source& s : t.sources)
            if (s.modulator == &source && s.amount != 0.0f) out.push_back({t.parameter, s.amount});
    return out;
}

int ModulationDatabase::CountConnections() const {
    GP::MutexLock hold(lock);
    int n = 0;
    for (const Target& t : targets)
        n += static_cast<int>(t.sources.size());
    return n;
}

void ModulationDatabase::StoreAmount(COMP::Modulator& source, COMP::ParameterBase& target, float amount) {
    GP::MutexLock hold(lock);
    auto t = std::find_if(targets.begin(), targets.end(), [&](const Target& e) { return e.parameter == &target; });
    if (amount == 0.0f) {
        if (t == targets.end()) return;
        // While other sources remain, the offset is not touched here: the next ApplyModulation
        // finds the new sum and writes it.
        std::erase_if(t->sources, [&](const Source& s) { return s.modulator == &source; });
        if (t->sources.empty()) {
            // The offset goes with the last connection; the parameter's own value is written again.
            target.SetModulationOffset(0.0f);
            target.Reapply();
            targets.erase(t);
            anyTargets.store(!targets.empty(), std::memory_order_release);
        }
        return;
    }
    if (t == targets.end()) {
        targets.push_back(Target{&target, {}});
        t = targets.end() - 1;
        t->sources.reserve(kReservedSources);
        anyTargets.store(true, std::memory_order_release);
    }
    // A pair has at most one entry, so a repeated call replaces the amount: 0.3 after 0.5 gives
    // 0.3, not 0.8.
    for (Source& s : t->sources)
        if (s.modulator == &source) {
            s.amount = amount;
            return;
        }
    t->sources.push_back(Source{&source, amount});
}

void ModulationDatabase::SetConnection(COMP::Modulator& source, COMP::ParameterBase& target, float amount) {
    // A NaN equals nothing, so it would get past the equality test below and turn the target's
    // whole sum into NaN.
    if (!std::isfinite(amount)) return;
    const float before = GetAmount(source, target);
    // An unchanged amount makes no undo step, nor does 0 for a pair that is not connected.
    if (before == amount) return;
    (void)PerformCommand(std::make_unique<SetConnectionCommand>(*this, source, target, before, amount),
                         AudioChange::Parameters);
}

void ModulationDatabase::RemoveConnectionsTo(COMP::ParameterBase& target) {
    // The sources are copied out first: setting a connection to 0 takes the lock in StoreAmount
    // and erases from the lists walked here, and the last one erases the target's entry.
    std::vector<COMP::Modulator*> sources;
    {
        GP::MutexLock hold(lock);
        for (const Target& t : targets)
            if (t.parameter == &target)
                for (const Source& s : t.sources)
                    sources.push_back(s.modulator);
    }
    if (sources.empty()) return;
    PM::UndoScope scope(*this,
                        GP::GetApplicationTranslationTable().TranslateW("Remove Connections to Modulation Target"));
    for (COMP::Modulator* s : sources)
        SetConnection(*s, target, 0.0f);
}

void ModulationDatabase::RemoveModulatorConnections(COMP::Modulator& modulator) {
    std::vector<COMP::ParameterBase*> driven;
    {
        GP::MutexLock hold(lock);
        for (const Target& t : targets)
            for (const Source& s : t.sources)
                if (s.modulator == &modulator) driven.push_back(t.parameter);
    }
    // Leaves before the scope opens when nothing is connected, so no undo group begins without
    // steps.
    if (driven.empty()) return;
    PM::UndoScope scope(*this, GP::GetApplicationTranslationTable().TranslateW("Remove Connection"));
    for (COMP::ParameterBase* p : driven)
        SetConnection(modulator, *p, 0.0f);
}

// A busy lock drops the whole pass; the targets keep their last offsets until a later pass gets
// through.
void ModulationDatabase::ApplyModulation() {
    // Without connections there is nothing to apply, and the lock is not worth taking: a connection made meanwhile
    // is applied at the next control step, and the last one taken away reset its target's offset itself.
    if (!anyTargets.load(std::memory_order_acquire) || !lock.TryLock()) return;
    for (const Target& t : targets) {
        float sum = 0.0f;
        for (const Source& s : t.sources) {
            const COMP::Component* owner = s.modulator->owner;
            // A source whose component is off counts as 0, so with all sources off the sum is 0
            // and the offset returns to 0.
            if (owner == nullptr || owner->IsAudioOff()) continue;
            // Amounts 0.5 and -0.25 with values 0.8 and 0.4 give 0.4 - 0.1 = 0.3.
            sum += s.amount * s.modulator->value.load(std::memory_order_relaxed);
        }
        // Reapply runs only when the sum has changed, so steady modulators cost just the addition.
        if (sum != t.parameter->GetModulationOffset()) {
            t.parameter->SetModulationOffset(sum);
            t.parameter->Reapply();
        }
    }
    lock.Unlock();
}

void ModulationDatabase::Write(GP::XmlNode& parent) const {
    GP::XmlNode element;
    if (!parent.AppendElement(u"modulationdb", nullptr, &element)) return;
    GP::MutexLock hold(lock);
    for (const Target& t : targets) {
        const COMP::Component* targetOwner = t.parameter->GetOwner();
        if (targetOwner == nullptr) continue;
        for (const Source& s : t.sources) {
            if (s.modulator->owner == nullptr) continue;
            GP::XmlNode connection;
            if (!element.AppendElement(u"connection", nullptr, &connection)) continue;
            connection.SetAttribute(u"source-uuid", UuidToText(s.modulator->owner->GetUuid()));
            connection.SetAttribute(u"source-id", s.modulator->shortId);
            connection.SetAttribute(u"target-uuid", UuidToText(targetOwner->GetUuid()));
            connection.SetAttribute(u"target-id", t.parameter->GetShortId());
            connection.SetAttribute(u"amount", COMP::FloatText(s.amount));
        }
    }
}

void ModulationDatabase::Clear() {
    GP::MutexLock hold(lock);
    // The offsets are reset before the list is emptied, since ApplyModulation visits only listed
    // targets and would not take a leftover offset back.
    for (Target& t : targets) {
        t.parameter->SetModulationOffset(0.0f);
        t.parameter->Reapply();
    }
    targets.clear();
    anyTargets.store(false, std::memory_order_release);
}

void ModulationDatabase::Read(const GP::XmlNode& parent, const Rack& rack) {
    // Clears before the element is looked for, so the earlier connections go even when the data
    // has none.
    Clear();
    GP::XmlNode element;
    if (!GP::FindKeyedChild(parent, u"modulationdb", element)) return;
    GP::XmlNode connection = element;
    if (!connection.FirstChildElement()) return;
    do {
        // In a do-while, continue goes on to the loop condition, so a skipped element still
        // advances to its next sibling.
        if (connection.GetName() != u"connection") continue;
        const auto sourceUuid = UuidFromText(connection.GetAttributeValue(u"source-uuid"));
        const auto targetUuid = UuidFromText(connection.GetAttributeValue(u"target-uuid"));
        const auto amount = COMP::ParseFiniteFloat(connection.GetAttributeValue(u"amount"));
        if (!sourceUuid || !targetUuid || !amount) continue;
        const COMP::Component* from = rack.FindComponent(*sourceUuid);
        const COMP::Component* to = rack.FindComponent(*targetUuid);
        if (from == nullptr || to == nullptr || to->GetAudio() == nullptr) continue;
        COMP::Modulator* source = FindModulator(*from, connection.GetAttributeValue(u"source-id"));
        COMP::ParameterBase* target = to->GetAudio()->FindParameterById(connection.GetAttributeValue(u"target-id"));
        // A pair listed twice ends with the last amount, and a last amount of 0 leaves it
        // unconnected.
        if (source != nullptr && target != nullptr) StoreAmount(*source, *target, *amount);
    } while (connection.NextSiblingElement());
}

} // namespace MV::TAV::DB
