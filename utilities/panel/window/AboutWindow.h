#pragma once
// The control panel's About box: the driver's, the firmware's and the interface's versions, and "OK".

#include "utilities/panel/SettingsForm.h"

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/PaneWindow.h"

namespace MV::PANEL {

class AboutWindow final : public MWL::PaneWindow {
public:
    static constexpr std::int32_t kWidth = 380;
    static constexpr std::int32_t kHeight = 206;

    explicit AboutWindow(MWL::StyleSheet* sheet);
    ~AboutWindow() override;

    // Shows the texts, opening the window over the panel when it is not open.
    [[nodiscard]] bool Present(const AboutTexts& texts, GP::Point at);
    [[nodiscard]] bool IsOpen() const { return GetPlatformWindow() != nullptr; }
    [[nodiscard]] const AboutTexts& GetTexts() const { return texts_; }

private:
    AboutTexts texts_;
};

} // namespace MV::PANEL
