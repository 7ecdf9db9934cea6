/*
 * Keeps a doubly linked list whose links lie in the components themselves. The public methods
 * check their arguments and send the notifications, while Link and Unlink only change pointers.
 * Link expects a component that is in no list, which is why Move unlinks first.
 */
#include "rack/model/ComponentContainer.h"

#include "components/framework/Component.h"

namespace MV::TAV::DB {

bool ComponentContainer::IsInList(const COMP::Component* component) const {
    for (const COMP::Component* c = first; c != nullptr; c = c->next)
        if (c == component) return true;
    return false;
}

int ComponentContainer::Count() const {
    int n = 0;
    for (const COMP::Component* c = first; c != nullptr; c = c->next)
        ++n;
    return n;
}

void ComponentContainer::Link(COMP::Component* component, COMP::Component* reference, bool after) {
    // A null reference means the tail, whatever after says.
    if (reference == nullptr) {
        component->previous = last;
        component->next = nullptr;
        if (last != nullptr)
            last->next = component;
        else
            first = component;
        last = component;
    } else if (after) {
        component->LinkAfter(reference);
        // The reference was the tail, so the component behind it becomes the new one.
        if (last == reference) last = component;
    } else {
        component->previous = reference->previous;
        component->next = reference;
        if (reference->previous != nullptr)
            reference->previous->next = component;
        else
            first = component;
        reference->previous = component;
    }
    component->SetContainer(this);
}

void ComponentContainer::Unlink(COMP::Component* component) {
    // Both ends are adjusted before the component itself is unlinked, because the new ends are
    // read from its links.
    if (first == component) first = component->next;
    if (last == component) last = component->previous;
    component->Unlink();
}

void ComponentContainer::Append(COMP::Component* component, bool notify) {
    InsertRelative(component, nullptr, false, notify);
}

void ComponentContainer::InsertRelative(COMP::Component* component, COMP::Component* reference, bool after,
                                        bool notify) {
    if (component == nullptr || component == reference) return;
    if (notify) component->OnBeforeInsert();
    Link(component, reference, after);
    if (notify) component->OnInserted();
}

void ComponentContainer::Remove(COMP::Component* component, bool notify) {
    if (component == nullptr || !IsInList(component)) return;
    if (notify) component->OnBeforeRemove();
    Unlink(component);
    // A component that names another container by now keeps it.
    if (component->GetContainer() == this) component->SetContainer(nullptr);
    if (notify) component->OnRemoved();
}

void ComponentContainer::Move(COMP::Component* component, COMP::Component* reference, bool after, bool notify) {
    // Only the component is checked against the list; a reference that is not null must be in it
    // already.
    if (component == nullptr || component == reference || !IsInList(component)) return;
    if (notify) component->OnBeforeMove();
    // In A B C, moving A behind C first leaves B C, then links to B C A.
    Unlink(component);
    Link(component, reference, after);
    if (notify) component->OnMoved();
}

} // namespace MV::TAV::DB
