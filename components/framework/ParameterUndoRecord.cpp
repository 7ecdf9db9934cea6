#include "components/framework/ParameterUndoRecord.h"

#include "components/framework/Component.h"

namespace MV::TAV::GUI {

namespace {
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

bool TwoParameterUndoRecordBase::CanMergeWith(const PM::UndoCommand& newer) const {
    const auto* other = dynamic_cast<const TwoParameterUndoRecordBase*>(&newer);
    return other != nullptr && other->GetTypeId() == GetTypeId() && other->GetName() == GetName() &&
           other->first == first && other->second == second;
}

bool TwoParameterUndoRecord::Apply(bool, PM::UndoPhase) {
    const float a = valueA_;
    const float b = valueB_;
    valueA_ = targetA.GetValue();
    valueB_ = targetB.GetValue();
    targetA.SetValue(a);
    targetB.SetValue(b);
    return true;
}

} // namespace MV::TAV::GUI
