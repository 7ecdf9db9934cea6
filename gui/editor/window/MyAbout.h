#pragma once
// The program's about box: form 10000 over resource maps of its own, with the version in label 4, the processor in
// label 9 and the close button 3.

#include "mgl/src/Forms/AboutDialog.h"

namespace MV::TAV::GUI {

class MyAbout final : public MGL::AboutDialog2 {
public:
    static constexpr std::int32_t kFormId = 10000;
    static constexpr std::int32_t kMaps = 10000;

    [[nodiscard]] std::int32_t GetFormId(std::int32_t /*argument*/) override { return kFormId; }
    [[nodiscard]] std::int32_t GetVersionLabelId() override { return 4; }
    [[nodiscard]] std::int32_t GetProcessorLabelId() override { return 9; }
    [[nodiscard]] std::int32_t GetCloseButtonId() override { return 3; }
};

// Runs the about box modally, centred over the parent window (over the screen's top left without one).
void RunAboutBox(UIA::WindowBase* parent);

} // namespace MV::TAV::GUI
