#pragma once
// The statistics viewer's window: the receive, send and driver statistics side by side in three text wells, the
// "Enable Query" check, the trace-mask text with its "Set" button, "Reset", "Exit" and the status line. It polls the
// viewer once a second (ten of the Pane's ticks) and shows the viewer's texts after every operation.

#include "utilities/stats/StatsViewer.h"

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/widgets/PaneWindow.h"

#include <memory>

namespace MV::MWL {
class Button;
class Label;
class MultiLineText;
class TextEdit;
} // namespace MV::MWL

namespace MV::STATS {

class StatsWindow final : public MWL::PaneWindow {
public:
    static constexpr std::u16string_view kCaption = u"MV Audio Statistics ";
    static constexpr std::int32_t kWidth = 840;
    static constexpr std::int32_t kHeight = 560;
    static constexpr int kTicksPerPoll = 1000 / kTickMilliseconds;

    explicit StatsWindow(CMv_statsDlg& viewer);
    ~StatsWindow() override;

    // Builds the layout, polls once and shows the window; false when the window system gives none.
    [[nodiscard]] bool Open();
    [[nodiscard]] bool IsOpen() const { return GetPlatformWindow() != nullptr; }
    bool HandleEvent(std::uint32_t code, void* data) override;

    // The controls into the viewer before an operation, the viewer's texts into the controls after it.
    void ReadControls();
    void ShowViewer();

    [[nodiscard]] MWL::Button* GetQueryCheck() const { return queryCheck_; }
    [[nodiscard]] MWL::TextEdit* GetTraceMaskEdit() const { return traceMask_; }
    [[nodiscard]] MWL::Button* GetSetButton() const { return setButton_; }
    [[nodiscard]] MWL::Button* GetResetButton() const { return resetButton_; }

private:
    void Build();

    CMv_statsDlg& viewer_;
    // Declared before the widgets go with the window: they are gone before their sheet.
    std::unique_ptr<MWL::StyleSheet> sheet_;
    MWL::MultiLineText* receive_ = nullptr;
    MWL::MultiLineText* send_ = nullptr;
    MWL::MultiLineText* asio_ = nullptr;
    MWL::Button* queryCheck_ = nullptr;
    MWL::TextEdit* traceMask_ = nullptr;
    MWL::Button* setButton_ = nullptr;
    MWL::Button* resetButton_ = nullptr;
    MWL::Label* status_ = nullptr;
    int ticks_ = 0;
};

} // namespace MV::STATS
