#pragma once
// A window system without a display: windows are records, the clipboard is memory, and tests inject the events a
// back end would deliver. What the layer builds on top behaves as on a real display.

#include "uia/platform/WindowSystem.h"

#include <functional>
#include <map>
#include <vector>

namespace MV::UIA {

class HeadlessWindowSystem final : public WindowSystem {
public:
    struct Record {
        NativeWindowSpec spec;
        NativeWindowClient* client = nullptr;
        GP::Rect rect{};
        bool visible = true;
        std::u16string title;
        GP::Region damage;
        CursorShape cursor = CursorShape::Arrow;
        bool captured = false;
        int presents = 0;
        std::int32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
        NativeWindowState state = NativeWindowState::Normal;
    };

    std::unique_ptr<NativeWindow> CreateNativeWindow(const NativeWindowSpec& spec, NativeWindowClient& client) override;
    std::unique_ptr<NativeWindow> AttachForeignWindow(NativeHandle handle) override;
    void Pump() override;
    void Wait(int timeoutMilliseconds) override;
    void Wake() override {}
    GP::Point GetPointerPosition() override { return pointer; }
    std::uint32_t GetModifierKeys() override { return modifiers; }
    std::uint32_t GetMouseButtons() override { return buttons; }
    GP::Rect GetWorkArea() override { return workArea; }
    bool SetClipboard(std::vector<ClipboardItem> items) override {
        clipboard = std::move(items);
        return true;
    }
    bool GetClipboard(std::string_view type, std::vector<std::uint8_t>& out) override;
    bool BeginPointerGrab(NativeWindow& window) override {
        grab = window.GetHandle();
        return true;
    }
    void EndPointerGrab() override { grab = 0; }
    NativeWindowClient* FindClientAt(GP::Point screen, NativeHandle ignore = 0) override;

    // Delivers an event to the window's client as the back end would.
    bool Send(NativeHandle window, std::uint32_t code, void* data);
    [[nodiscard]] Record* Find(NativeHandle window);
    // Makes a window of "another program" (the host's) that we may attach to or put children in.
    NativeHandle MakeForeignWindow(const GP::Rect& rect);
    // Destroys a window as its parent's destruction would, telling the client.
    void DestroyFromOutside(NativeHandle window);
    // Runs each Pump call (a stand-in for user input arriving during a nested loop).
    std::vector<std::function<void()>> onPump;

    GP::Point pointer{0, 0};
    std::uint32_t modifiers = 0;
    std::uint32_t buttons = 0;
    GP::Rect workArea{0, 0, 1024, 768};
    std::vector<ClipboardItem> clipboard;
    NativeHandle grab = 0;
    std::map<NativeHandle, Record> windows;
    NativeHandle nextHandle = 1;
};

} // namespace MV::UIA
