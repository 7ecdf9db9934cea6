#pragma once
// The program's about box: form 10000 over resource maps of its own, with the version in label 4, the processor in
// label 9 and the close button 3.

#include "mgl/src/Forms/AboutDialog.h"
#include "mgl/src/Framework/ResourceManager.h"

#include <memory>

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

// One editor's about box. It does not hold the caller: in a plug-in the host's window, and the editor, go on while
// it is up, and the host can close its window with the box open. Asked again while up, the box comes to the front;
// it closes with its close button, its window or its owner.
//
// Threads: GUI thread only.
class AboutBox {
public:
    AboutBox();
    ~AboutBox();
    AboutBox(const AboutBox&) = delete;
    AboutBox& operator=(const AboutBox&) = delete;

    // Shows the box centred over the parent window (over the screen's top left without one); false when it
    // could not be shown.
    bool Show(UIA::WindowBase* parent);
    [[nodiscard]] bool IsShown() const;

private:
    MGL::ResourceManager resources;
    bool resourcesReady = false;
    // Made anew for each showing, once the last one has closed.
    std::unique_ptr<MyAbout> about;
};

} // namespace MV::TAV::GUI
