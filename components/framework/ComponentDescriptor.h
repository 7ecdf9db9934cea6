#pragma once
// The registry's entry for one component type: its display name, category, pictures and catalogue file name, and
// the factory of its front class. A descriptor does not change after construction.

#include "components/framework/Component.h"

#include <memory>
#include <string>

namespace MV::TAV::COMP {

class ComponentDescriptor {
public:
    ComponentDescriptor(int typeId_, int pictureId_, int largePictureId_, std::u16string category_,
                        std::u16string cidFileName_, std::u16string displayName_)
        : typeId(typeId_)
        , pictureId(pictureId_)
        , largePictureId(largePictureId_)
        , category(std::move(category_))
        , cidFileName(std::move(cidFileName_))
        , displayName(std::move(displayName_)) {}
    virtual ~ComponentDescriptor() = default;
    ComponentDescriptor(const ComponentDescriptor&) = delete;
    ComponentDescriptor& operator=(const ComponentDescriptor&) = delete;

    // A new instance of the type's front class owned by the caller, or null when no memory is left.
    [[nodiscard]] virtual std::unique_ptr<Component> Create() const = 0;

    const int typeId;
    const int pictureId;
    const int largePictureId;
    const std::u16string category;
    const std::u16string cidFileName;
    const std::u16string displayName;
};

// One instance per type; X is the front class, with a static DisplayName().
template <class X>
class ComponentDescriptorBase final : public ComponentDescriptor {
public:
    ComponentDescriptorBase(int typeId_, int pictureId_, int largePictureId_, std::u16string category_,
                            std::u16string cidFileName_)
        : ComponentDescriptor(typeId_, pictureId_, largePictureId_, std::move(category_), std::move(cidFileName_),
                              X::DisplayName()) {}

    // The aligned allocation gives null when the heap is exhausted; a throwing constructor frees its storage.
    std::unique_ptr<Component> Create() const override { return std::unique_ptr<Component>(new X); }
};

} // namespace MV::TAV::COMP
