#pragma once
// One cell of the component box: a frame that shows the cell's state, the type's picture and its name in capitals.
// The cell takes no input of its own; the box hit-tests its cells and sets their looks.

#include "mgl/src/Controls/SubFormControl.h"

#include <cstdint>
#include <string>

namespace MV::UIA {
class Picture;
}

namespace MV::MGL {
class LabelControl;
class SelectorControl;
} // namespace MV::MGL

namespace MV::TAV::GUI {

// What a cell shows; each look is one frame of the cell's frame picture.
enum class IconLook : std::int32_t { Normal = 0, Hover = 1, Selected = 2, SelectedHover = 3, Pressed = 4 };

class ComponentIcon final : public MGL::SubFormControl {
public:
    static constexpr std::uint32_t kFormId = 82;
    static constexpr std::int32_t kFrameSelectorId = 1;
    static constexpr std::int32_t kPictureLabelId = 9;
    static constexpr std::int32_t kNameLabelId = 10;
    static constexpr std::int32_t kWidth = 168;
    static constexpr std::int32_t kHeight = 55;
    static constexpr std::int32_t kNameFont = 40;
    static constexpr std::int32_t kSelectedNameFont = 46;
    // A cell's control id is its type id plus this.
    static constexpr std::int32_t kIdOffset = 1000;

    // pictureId is the type's own picture (0: none).
    ComponentIcon(int typeId, std::int32_t pictureId, std::u16string name);

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;

    void SetLook(IconLook look);
    [[nodiscard]] IconLook GetLook() const { return look; }
    [[nodiscard]] int GetTypeId() const { return typeId; }
    [[nodiscard]] std::int32_t GetPictureId() const { return pictureId; }
    // The picture the cell draws: its type's, once the cell is on a form and the skin has it; else null.
    [[nodiscard]] const UIA::Picture* GetShownPicture() const;
    [[nodiscard]] const std::u16string& GetName() const { return name; }

private:
    void ApplyLook();

    MGL::SelectorControl* frameSelector = nullptr;
    MGL::LabelControl* nameLabel = nullptr;
    MGL::LabelControl* pictureLabel = nullptr;
    const int typeId;
    const std::int32_t pictureId;
    const std::u16string name;
    IconLook look = IconLook::Normal;
};

} // namespace MV::TAV::GUI
