#pragma once
// The editor of an instance as a host shows it: the editor's libraries started, a framed window standing in for the
// host's plug-in window (it takes the size the editor asks for), and the editor opened inside it. Everything goes in
// the reverse order when it is destroyed. GUI thread only; a display must be there (PrivateXvfb.h).

#include "gui/editor/app/EditorLibraries.h"
#include "gui/editor/rack/Rack.h"
#include "gui/editor/window/TolvarEditor.h"

#include <memory>

namespace MV::TEST {

class HostedEditor {
public:
    explicit HostedEditor(TAV::DB::Database& database)
        : started(TAV::GUI::StartEditorLibraries()) {
        if (!started) return;
        UIA::WindowParams p;
        p.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::ClientSize;
        p.rect = {0, 0, TAV::GUI::TolvarFormManagerTV::kDefaultWindowWidth,
                  TAV::GUI::TolvarFormManagerTV::kDefaultWindowHeight};
        p.SetTitle(u"Tolvar 4");
        if (!host.Create(p)) return;
        editor = std::make_unique<TAV::GUI::TolvarEditor>(database);
        host.editor = editor.get();
        opened = editor->Open(host, &host);
    }
    ~HostedEditor() {
        host.editor = nullptr;
        editor.reset();
        host.Close();
        if (started) TAV::GUI::StopEditorLibraries();
    }
    HostedEditor(const HostedEditor&) = delete;
    HostedEditor& operator=(const HostedEditor&) = delete;

    [[nodiscard]] bool IsOpen() const { return opened; }
    [[nodiscard]] TAV::GUI::TolvarEditor& GetEditor() { return *editor; }
    [[nodiscard]] TAV::GUI::Rack* GetRack() {
        return dynamic_cast<TAV::GUI::Rack*>(editor->GetEditorFormManager().GetRack());
    }

private:
    class HostWindow final : public UIA::Window, public UIA::ResizeHandler {
    public:
        void RequestSize(std::int32_t width, std::int32_t height) override {
            SetSize({width, height}, true);
            if (editor != nullptr) editor->OnHostResized({width, height});
        }
        TAV::GUI::TolvarEditor* editor = nullptr;
    };

    const bool started;
    HostWindow host;
    std::unique_ptr<TAV::GUI::TolvarEditor> editor;
    bool opened = false;
};

} // namespace MV::TEST
