/*
 * Builds the undo commands for edits of one, two or several parameters and decides which of them
 * may merge. Apply ignores its direction and phase arguments: a run exchanges held values with
 * current ones, so the same call serves as redo after an undo. That holds only while runs
 * alternate, with each undo followed by a redo of the same record. Merging compares parameter
 * pointers, so the parameters must outlive the records.
 */
#include "components/framework/ParameterUndoRecord.h"

#include "components/framework/Component.h"

#include <cmath>

namespace MV::TAV::GUI {

namespace {
// Gives an empty string when the owner, the database or the type's name is absent; the record's
// name then starts with the separating space.
std::u16string TypeName(const COMP::ParameterBase& p) {
    const COMP::Component* owner = p.GetOwner();
    const DB::Database* db = p.GetDatabase();
    const std::u16string* name = owner && db ? db->GetTypeName(owner->GetTypeId()) : nullptr;
    return name ? *name : std::u16string();
}
} // namespace

ParameterUndoRecordBase::ParameterUndoRecordBase(COMP::ParameterBase& p)
    : parameter(&p) {
    SetName(TypeName(p) + u" " + p.GetLongName());
}

bool ParameterUndoRecordBase::CanMergeWith(const PM::UndoCommand& newer) const {
    const auto* other = dynamic_cast<const ParameterUndoRecordBase*>(&newer);
    return other != nullptr && other->GetTypeId() == GetTypeId() && other->GetName() == GetName() &&
           other->parameter == parameter;
}

TwoParameterUndoRecordBase::TwoParameterUndoRecordBase(COMP::ParameterBase& a, COMP::ParameterBase& b)
    : first(&a)
    , second(&b) {
    SetName(TypeName(a) + u" " + a.GetLongName() + u"/" + b.GetLongName());
}

// The order of the pair counts: a record of (a, b) does not merge with one of (b, a).
bool TwoParameterUndoRecordBase::CanMergeWith(const PM::UndoCommand& newer) const {
    const auto* other = dynamic_cast<const TwoParameterUndoRecordBase*>(&newer);
    return other != nullptr && other->GetTypeId() == GetTypeId() && other->GetName() == GetName() &&
           other->first == first && other->second == second;
}

bool TwoParameterUndoRecord::Apply(bool, PM::UndoPhase) {
    const float a = valueA_;
    const float b = valueB_;
    // Both current values are read before either target is written, so the first write cannot
    // alter what is kept for the second.
    valueA_ = targetA.GetValue();
    valueB_ = targetB.GetValue();
    targetA.SetValue(a);
    targetB.SetValue(b);
    return true;
}

std::unique_ptr<PM::UndoCommand> MakeParameterUndoRecord(COMP::ParameterBase& parameter, float value) {
    if (auto* b = dynamic_cast<COMP::BoolParameter*>(&parameter))
        return std::make_unique<ParameterUndoRecord<bool>>(*b, value >= 0.5f);
    if (auto* f = dynamic_cast<COMP::FloatParameter*>(&parameter))
        return std::make_unique<ParameterUndoRecord<float>>(*f, value);
    // std::lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (auto* i = dynamic_cast<COMP::IntParameter*>(&parameter))
        return std::make_unique<ParameterUndoRecord<std::int32_t>>(*i, static_cast<std::int32_t>(std::lround(value)));
    return nullptr;
}

ParameterSetUndoRecord::ParameterSetUndoRecord(std::u16string name, const std::vector<COMP::ParameterBase*>& targets,
                                               float normalized)
    : position(normalized) {
    SetName(std::move(name));
    entries.reserve(targets.size());
    // The 0.0f is a placeholder: the first Apply overwrites it before any run reads it.
    for (COMP::ParameterBase* p : targets)
        entries.push_back({p, 0.0f});
}

bool ParameterSetUndoRecord::Apply(bool, PM::UndoPhase) {
    // The first run takes each parameter to the position; from then on the values are swapped as they stand, so
    // that undo restores each value exactly, whatever its range's rounding.
    for (Entry& e : entries) {
        // Read before the write, which would lose it. A parameter moved from 3 to 5 leaves 3 in
        // the entry; undo writes 3 and keeps 5 for redo.
        const float current = e.parameter->GetValueFloat();
        if (executed)
            e.parameter->SetValueFloat(e.value);
        else
            e.parameter->SetNormalized(position);
        e.value = current;
    }
    // Set after the loop, so that all entries of the first run take the position.
    executed = true;
    return true;
}

bool ParameterSetUndoRecord::CanMergeWith(const PM::UndoCommand& newer) const {
    const auto* other = dynamic_cast<const ParameterSetUndoRecord*>(&newer);
    // Equal sizes make the index valid in both lists below. Entries are compared pairwise, so the
    // same parameters in another order do not merge.
    if (other == nullptr || other->GetName() != GetName() || other->entries.size() != entries.size()) return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (other->entries[i].parameter != entries[i].parameter) return false;
    return true;
}

int ParameterSetUndoRecord::GetSize() const {
    return kBaseSize + static_cast<int>(entries.size() * sizeof(Entry));
}

} // namespace MV::TAV::GUI
