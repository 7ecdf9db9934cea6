#pragma once
// The intrusive list of a rack or a container component: first and last pointers, each component linked through
// its own previous and next links. The list does not own; its owner decides what happens to what it unlinks.
// With notify, each change is bracketed by the component's before and after notifications.

namespace MV::TAV::COMP {
class Component;
}

namespace MV::TAV::DB {

class ComponentContainer {
public:
    ComponentContainer() = default;
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;
    virtual ~ComponentContainer() = default;

    virtual void Append(COMP::Component* component, bool notify);
    virtual void Remove(COMP::Component* component, bool notify);
    // after false: in front of the reference. A null reference appends.
    virtual void InsertRelative(COMP::Component* component, COMP::Component* reference, bool after, bool notify);
    // Takes a component of this list to its new place in it.
    void Move(COMP::Component* component, COMP::Component* reference, bool after, bool notify);

    void AppendComponent(COMP::Component* c, bool notify) { Append(c, notify); }
    void RemoveComponent(COMP::Component* c, bool notify) { Remove(c, notify); }
    void InsertComponent(COMP::Component* c, COMP::Component* reference, bool after, bool notify) {
        InsertRelative(c, reference, after, notify);
    }
    void MoveComponent(COMP::Component* c, COMP::Component* reference, bool after, bool notify) {
        Move(c, reference, after, notify);
    }

    [[nodiscard]] COMP::Component* GetFirst() const { return first; }
    [[nodiscard]] COMP::Component* GetLast() const { return last; }
    [[nodiscard]] bool IsInList(const COMP::Component* component) const;
    [[nodiscard]] int Count() const;
    [[nodiscard]] bool IsEmpty() const { return first == nullptr; }

private:
    void Link(COMP::Component* component, COMP::Component* reference, bool after);
    void Unlink(COMP::Component* component);

    COMP::Component* first = nullptr;
    COMP::Component* last = nullptr;
};

} // namespace MV::TAV::DB
