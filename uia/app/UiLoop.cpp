/*
 * Runs the layer's work on the UI thread in rounds. A round takes window-system events first, then
 * posted codes, then timer commands and ticks, so a handler sees the effect of what came before. A
 * nested loop repeats rounds with short waits until its condition holds or a cancel arrives.
 */
#include "uia/app/UiLoop.h"

#include "uia/app/Application.h"
#include "uia/app/AsyncEventTarget.h"
#include "uia/platform/WindowSystem.h"

namespace MV::UIA {

namespace {
int gCancelGeneration = 0;
constexpr int kWaitSliceMilliseconds = 10; // bounded so that the tick is never late by more than this
} // namespace

void PumpUI() {
    if (WindowSystem* ws = PeekWindowSystem()) ws->Pump();
    AsyncEvents::DeliverPosted();
    if (Application* app = Application::GetInstance()) {
        app->GetTimerHost().DeliverPostedCommands();
        app->GetTimerHost().Service(GP::ReadPerformanceCounter());
    }
}

bool RunNestedLoop(const std::function<bool()>& finished) {
    // Only a cancel that comes after this point ends this loop; one started after a cancel runs
    // normally.
    const int generation = gCancelGeneration;
    while (!finished()) {
        if (generation != gCancelGeneration) return false;
        WindowSystem* ws = PeekWindowSystem();
        if (ws == nullptr) return false;
        PumpUI();
        if (finished()) break;
        // Looked up again because a handler run by the pump may have released the window system.
        ws = PeekWindowSystem();
        if (ws == nullptr) return false;
        ws->Wait(kWaitSliceMilliseconds);
    }
    return true;
}

void CancelNestedLoops() {
    ++gCancelGeneration;
}

} // namespace MV::UIA
