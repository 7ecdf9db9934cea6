#pragma once
// The driver's test layout: a root bar holding a vertical "top-level" bar, in it a "head" group with the two switch
// panels "test1" and "test2". It exercises bars, switchers and the palette painters in a real Pane.

#include "driver/mwl/widgets/Bar.h"

namespace MV::MWL {
class Switcher;
}

namespace MV::ASIO {

class Root final : public MWL::Bar {
public:
    static constexpr std::int32_t kMinimumWidth = 320;
    static constexpr std::int32_t kMinimumHeight = 200;

    // Builds the layout; the palette should be filled first, or the switch panels come out without size.
    Root();
    ~Root() override;

    [[nodiscard]] MWL::Bar* GetTopLevel() const { return topLevel_; }

private:
    // The switch panels' value-changed handler: the value is of no interest to the test layout.
    void OnTest(std::int32_t which);

    MWL::Bar* topLevel_ = nullptr;
};

} // namespace MV::ASIO
