#pragma once
// The undo records of parameter edits made in the editor. Each exchanges the value it holds with the parameter's
// current one, so executing sets the new value and undo and redo swap back and forth. Consecutive edits of the same
// parameter merge into one undo step.

#include "components/framework/Parameter.h"
#include "rack/undo/UndoCommand.h"

#include <memory>
#include <vector>

namespace MV::TAV::GUI {

class ParameterUndoRecordBase : public PM::UndoCommand {
public:
    static constexpr int kTypeId = 17268;

    bool IsMergeable() const override { return true; }
    bool CanMergeWith(const PM::UndoCommand& newer) const override;
    int GetTypeId() const override { return kTypeId; }
    [[nodiscard]] COMP::ParameterBase* GetParameter() const { return parameter; }

protected:
    // Named "<type's display name> <long name>".
    explicit ParameterUndoRecordBase(COMP::ParameterBase& p);

private:
    COMP::ParameterBase* parameter;
};

template <class T>
class ParameterUndoRecord final : public ParameterUndoRecordBase {
public:
    ParameterUndoRecord(COMP::Parameter<T>& p, T newValue)
        : ParameterUndoRecordBase(p)
        , target(p)
        , value(newValue) {}

    bool Apply(bool /*forward*/, PM::UndoPhase /*phase*/) override {
        const T v = value;
        value = target.GetValue();
        target.SetValue(v);
        return true;
    }

private:
    COMP::Parameter<T>& target;
    T value;
};

class TwoParameterUndoRecordBase : public PM::UndoCommand {
public:
    static constexpr int kTypeId = 17999;

    bool IsMergeable() const override { return true; }
    bool CanMergeWith(const PM::UndoCommand& newer) const override;
    int GetTypeId() const override { return kTypeId; }

protected:
    // Named "<type's display name> <first long name>/<second long name>".
    TwoParameterUndoRecordBase(COMP::ParameterBase& a, COMP::ParameterBase& b);

private:
    COMP::ParameterBase* first;
    COMP::ParameterBase* second;
};

class TwoParameterUndoRecord final : public TwoParameterUndoRecordBase {
public:
    TwoParameterUndoRecord(COMP::FloatParameter& a, COMP::FloatParameter& b, float valueA, float valueB)
        : TwoParameterUndoRecordBase(a, b)
        , targetA(a)
        , targetB(b)
        , valueA_(valueA)
        , valueB_(valueB) {}

    bool Apply(bool forward, PM::UndoPhase phase) override;

private:
    COMP::FloatParameter& targetA;
    COMP::FloatParameter& targetB;
    float valueA_;
    float valueB_;
};

// The record that sets the parameter to a value in its own unit (whole numbers rounded, a switch on from one half);
// null for a parameter of no known kind.
[[nodiscard]] std::unique_ptr<PM::UndoCommand> MakeParameterUndoRecord(COMP::ParameterBase& parameter, float value);

// One control that turns several parameters at once (a container's knob): each parameter is set to the same
// position of its range, and undo gives every one of them back its own value. Consecutive turns of the same
// parameters merge into one undo step.
class ParameterSetUndoRecord final : public PM::UndoCommand {
public:
    static constexpr int kTypeId = 17270;

    ParameterSetUndoRecord(std::u16string name, const std::vector<COMP::ParameterBase*>& targets, float normalized);

    bool Apply(bool forward, PM::UndoPhase phase) override;
    bool IsMergeable() const override { return true; }
    bool CanMergeWith(const PM::UndoCommand& newer) const override;
    int GetTypeId() const override { return kTypeId; }
    int GetSize() const override;

private:
    struct Entry {
        COMP::ParameterBase* parameter;
        float value; // in the parameter's own unit once executed
    };
    std::vector<Entry> entries;
    float position;
    bool executed = false;
};

} // namespace MV::TAV::GUI
