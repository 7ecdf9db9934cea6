#pragma once
// What the rack view asks of a component's group: a split or crossover head with its B part and mixer, or a head
// with hidden dependents (the cabinets of "Cabinets & Mics"). The head leads; its dependents are its members.

#include "components/framework/Component.h"

namespace MV::TAV::GUI {

constexpr int kSplitType = 7000;
constexpr int kCrossoverType = 50000;
constexpr int kContainerToolType = 90000;
constexpr int kGlobalFxContainerType = 99000;
constexpr int kTapeDeck1Type = 69000;

[[nodiscard]] inline bool IsContainerType(int typeId) {
    return typeId == kContainerToolType || typeId == kGlobalFxContainerType;
}

// The component leading the group the component belongs to; the component itself outside any group.
[[nodiscard]] inline COMP::Component* GroupHead(const COMP::Component& c) {
    const COMP::Component* head = c.GetGroupHead();
    return const_cast<COMP::Component*>(head != nullptr ? head : &c);
}

[[nodiscard]] inline bool IsSplitHead(const COMP::Component& head) {
    return head.GetTypeId() == kSplitType || head.GetTypeId() == kCrossoverType;
}

// The head's last member that exists; the head itself when it has none.
[[nodiscard]] inline COMP::Component* LastGroupMember(const COMP::Component& head) {
    for (int i = head.GetDependentCount(); i-- > 0;)
        if (COMP::Component* d = head.GetDependent(i); d != nullptr && d != &head) return d;
    return const_cast<COMP::Component*>(&head);
}

// Every member of the head is in the same list as the head.
[[nodiscard]] inline bool IsGroupComplete(const COMP::Component& head) {
    if (head.GetDependentCount() == 0) return true;
    for (int i = 0; i < head.GetDependentCount(); ++i) {
        const COMP::Component* d = head.GetDependent(i);
        if (d == nullptr || d->GetContainer() != head.GetContainer()) return false;
    }
    return true;
}

} // namespace MV::TAV::GUI
