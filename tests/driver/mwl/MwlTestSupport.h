#pragma once
// What the widget-library tests share: the library started over a module whose resources are the driver's two
// fonts plus what a test adds, a Pane without a window, and a probe widget that records what reaches it.

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/paint/PanelDrawer.h"
#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/style/WidgetResources.h"
#include "driver/mwl/widgets/Bar.h"
#include "driver/mwl/widgets/Pane.h"

#include "uia/app/AppModule.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace MV::MWL::Support {

class TestModule final : public UIA::AppModule {
public:
    int Init() override { return 1; }
    void Exit(int) override {}
};

// Starts the library as the driver does; stops it again at the end of the test.
class MwlLibrary {
public:
    MwlLibrary();
    ~MwlLibrary();
    // A named module resource ("STYLESHEET", "PICTURE", "TTFd").
    void AddResource(std::string type, std::string name, std::vector<unsigned char> bytes);
    void AddText(std::string type, std::string name, std::string_view text) {
        AddResource(std::move(type), std::move(name), std::vector<unsigned char>(text.begin(), text.end()));
    }
    [[nodiscard]] WidgetResources& Resources() { return *GetWidgetResources(); }
    [[nodiscard]] UIA::AppModule& Module() { return module_; }

private:
    void Rebuild();
    TestModule module_;
    struct Item {
        std::string type;
        std::string name;
        std::vector<unsigned char> bytes;
    };
    std::list<Item> items_;
    std::vector<GP::ResourceEntry> entries_;
    std::unique_ptr<GP::ResourceTable> table_;
};

class TestPane final : public Pane {
public:
    UIA::WindowBase* GetWindow() override { return nullptr; }
};

struct Received {
    std::uint32_t code;
    GP::Point at;
};

// A widget that records its events; its type name is "Probe" unless given.
class Probe : public WidgetTemplate<Probe> {
public:
    explicit Probe(std::u16string typeName = u"Probe", const char* styleClass = nullptr);
    [[nodiscard]] std::u16string_view StyleName() const override { return typeName_; }
    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;
    void OnWheel(const WheelData& data) override { wheel.push_back(data.notches); }
    void OnTimer() override;
    void OnRealize(bool realized) override { realizeCalls.push_back(realized); }
    void Layout() override { ++layouts; }

    std::vector<Received> events;
    std::vector<std::int32_t> wheel;
    std::vector<bool> realizeCalls;
    int timerCalls = 0;
    int restartTicks = 0;
    int layouts = 0;

private:
    std::u16string typeName_;
};

// A panel with a caption, painted by the standard drawer; it takes button 1 and shows the over state.
class Caption : public WidgetTemplate<Caption> {
public:
    explicit Caption(std::u16string text, const char* styleClass = nullptr);
    [[nodiscard]] std::u16string_view StyleName() const override { return u"Caption"; }
    PanelDrawer panel;

private:
    std::u16string text_;
};

// A TGA file of one colour, for picture resources.
[[nodiscard]] std::vector<unsigned char> MakeTga(std::int32_t width, std::int32_t height, std::uint32_t colour);

// The event codes a probe received, in order.
[[nodiscard]] std::vector<std::uint32_t> Codes(const Probe& probe);

// Runs update passes until nothing is requested (at most a few calls).
void Settle(Pane& pane);

UIA::MouseButtonEventData Mouse(std::int32_t x, std::int32_t y, std::int32_t button = 0, std::int32_t action = 0);

} // namespace MV::MWL::Support
