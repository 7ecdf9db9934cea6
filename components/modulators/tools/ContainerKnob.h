#pragma once
// The container's knob: one control of its big face that turns every parameter linked to a connection switch of
// the face, each to the same position of its range, as one undoable edit. The links name their components by uuid,
// so a parameter whose component has left the container drops out of the knob, and comes back with it.
//
// Threads: GUI thread.

#include <cstdint>
#include <string>
#include <vector>

namespace MV::TAV::COMP {

class Combinator;
class ComponentUI;
class ParameterBase;

class ContainerKnob {
public:
    // The face's controls: the knob, the switch whose links it follows (at its row and column) and the line that
    // names the linked parameters.
    struct Controls {
        std::int32_t knob;
        std::int32_t link;
        std::int32_t note;
        int row;
        int column;
    };
    explicit ContainerKnob(Controls ids)
        : controls(ids) {}

    // The face's rebinding: the switch connects its slot, and the knob takes the slot's links as they are now.
    void Bind(ComponentUI& view, Combinator& container);
    // Each tick: the knob shows the first linked parameter's position while the user leaves it alone, and the
    // line follows the links that resolve.
    void Follow(ComponentUI& view, Combinator& container);
    // The knob's events: its turns, and the gesture around them for host automation. True for the knob's.
    bool HandleControlEvent(ComponentUI& view, Combinator& container, int controlId, int eventCode);

    // The slot's linked parameters that are there, in the order they were linked.
    [[nodiscard]] std::vector<ParameterBase*> Targets(const Combinator& container) const;

private:
    void Show(ComponentUI& view, const Combinator& container, const std::vector<ParameterBase*>& targets);

    Controls controls;
    std::vector<ParameterBase*> touched;
    std::u16string noteShown;
};

} // namespace MV::TAV::COMP
