#pragma once
// The description panel of the component box: the selected type's name and a few paragraphs on what it is and what
// its controls do. The texts are built in, keyed by type id.

#include "mgl/src/Controls/SubFormControl.h"

#include <map>
#include <string>
#include <string_view>

namespace MV::TAV::COMP {
class ComponentDescriptor;
}

namespace MV::MGL {
class TextEditControl;
}

namespace MV::TAV::GUI {

class ComponentBoxInfo final : public MGL::SubFormControl {
public:
    static constexpr const char* kClassName = "ComponentBoxInfo";
    static constexpr std::uint32_t kFormId = 97;
    static constexpr std::int32_t kDescriptionId = 1;
    static constexpr std::int32_t kTitleId = 2;
    static constexpr std::int32_t kDescriptionBackgroundId = 5;
    // The description edit ends this far above the bottom of its background.
    static constexpr std::int32_t kDescriptionMargin = 10;

    ComponentBoxInfo();

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;

    // A type without a text leaves both the title and the description empty.
    void ShowDescription(const std::u16string& name, int typeId);
    void ShowDescriptor(const COMP::ComponentDescriptor* descriptor);
    // Fits the contents to the height bottom - top.
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);

    [[nodiscard]] const std::u16string& GetTitle() const;
    [[nodiscard]] const std::u16string& GetDescription() const;
    [[nodiscard]] MGL::TextEditControl* GetDescriptionEdit() const { return descriptionEdit; }
    [[nodiscard]] MGL::Control* GetDescriptionBackground() const { return descriptionBackground; }

    // The built-in text of a type; null when it has none.
    [[nodiscard]] static const std::u16string* FindDescription(int typeId);

private:
    MGL::TextEditControl* titleEdit = nullptr;
    MGL::TextEditControl* descriptionEdit = nullptr;
    MGL::Control* descriptionBackground = nullptr;
};

} // namespace MV::TAV::GUI
