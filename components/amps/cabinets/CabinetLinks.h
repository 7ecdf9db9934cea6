#pragma once
// Which amplifiers a cabinet plays: every amplifier between it and the cabinet before it. A convolution cabinet hands
// its electrical response to those amplifiers, or the plain-output code while it is off; an amplifier that no such
// cabinet follows goes back to its own output. The links are worked out again whenever an amplifier or a cabinet
// enters, leaves or moves within a rack.
//
// Thread: the GUI thread, inside the rack edit (which holds the audio lock, so no cabinet's control step runs).

#include "components/framework/Component.h"

namespace MV::TAV::COMP {

// The answers of ComponentAudioBase::GetChainRole.
inline constexpr int kAmplifierRole = 1;
inline constexpr int kCabinetRole = 2;

// Works the links out again for the whole list that `member` belongs to.
void RelinkCabinets(Component& member);
// A convolution cabinet that left its rack hands nothing to anyone any more.
void ForgetAmplifiers(Component& cabinet);

// The rack notifications of an amplifier or a cabinet, which change the links.
template <class Base>
class CabinetLinked : public Base {
public:
    void OnInserted() override {
        Base::OnInserted();
        RelinkCabinets(*this);
    }
    void OnMoved() override {
        Base::OnMoved();
        RelinkCabinets(*this);
    }
    void OnBeforeRemove() override {
        Base::OnBeforeRemove();
        neighbour = this->previous != nullptr ? this->previous : this->next;
    }
    void OnRemoved() override {
        Base::OnRemoved();
        ForgetAmplifiers(*this);
        if (neighbour != nullptr) RelinkCabinets(*neighbour);
        neighbour = nullptr;
    }

private:
    Component* neighbour = nullptr; // between OnBeforeRemove and OnRemoved only
};

} // namespace MV::TAV::COMP
