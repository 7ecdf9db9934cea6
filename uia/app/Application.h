#pragma once
// The one user-interface application object of the process: its name, the periodic timer service that drives every
// animated window, the keyboard shortcuts, the menu bar and the main dialog. It receives the keyboard, command and
// menu events that no window consumed. The layer has no loop of its own: the host's idle call pumps it (UiLoop.h),
// and each pump runs the timer tick when a period has passed.

#include "uia/events/EventTarget.h"
#include "uia/events/Events.h"
#include "uia/menus/HMenu.h"

#include "gp/threads/Timing.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace MV::UIA {

class AppModule;
class WindowBase;
class Application;

// One started window timer; the pointer is the handle that Window::StartTimer returns and timer events carry.
class TimerNode {
public:
    [[nodiscard]] EventTarget* GetWindow() const { return window_; }
    [[nodiscard]] std::int32_t GetInterval() const { return interval_; }
    [[nodiscard]] std::int32_t GetPriority() const { return priority_; }

private:
    friend class Application;
    TimerNode* previous_ = nullptr;
    TimerNode* next_ = nullptr;
    std::int32_t interval_ = 0;
    std::int32_t countdown_ = 0;
    std::int32_t priority_ = 0;
    EventTarget* window_ = nullptr;
    std::int32_t busy_ = 0;
    bool removeRequested_ = false;
};

// The clock side of the application: whether the tick runs and when it last ran.
class ApplicationTimerHost {
public:
    explicit ApplicationTimerHost(Application& application)
        : application_(application) {}

    void StartTimer();
    void StopTimer() { running_ = false; }
    [[nodiscard]] bool IsRunning() const { return running_; }
    // Runs one tick when the timer runs and a period has passed since the last; true when it ran.
    bool Service(std::int64_t nowTicks);
    // Posts a command for the main dialog; it arrives on the next pump as event 1200.
    void PostCommand(std::int32_t id);
    void DeliverPostedCommands();

private:
    Application& application_;
    bool running_ = false;
    std::int64_t lastTick_ = 0;
    std::vector<std::int32_t> postedCommands_;
};

class Application : public EventTarget {
public:
    static constexpr std::int32_t kDefaultTimerPeriod = 40; // milliseconds between ticks

    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application() override;

    // Routes through RouteEvent with the main dialog as target.
    bool ProcessEvent(std::uint32_t code, void* data) override;
    // The quit command; every other event is not handled.
    bool HandleEvent(std::uint32_t code, void* data) override;
    virtual bool Init() { return true; }
    // Empties the shortcuts and stops the tick (the timers stay registered).
    virtual void Exit(int initResult);
    // Let a subclass rewrite a document name or address before it is opened.
    virtual void AdjustShellTarget(std::string& target) { (void)target; }
    virtual void AdjustShellTarget(std::u16string& target) { (void)target; }
    // The base calls HandleEvent and ignores the target.
    virtual bool RouteEvent(std::uint32_t code, void* data, WindowBase* target);

    // The application attached to the process's module, or null.
    [[nodiscard]] static Application* GetInstance();

    [[nodiscard]] const std::u16string& GetName() const { return name_; }
    void SetName(const char16_t* text) { name_ = text ? text : u""; }
    void SetName(std::u16string_view text) { name_ = text; }
    void SetDone() { done_ = true; }
    [[nodiscard]] bool IsDone() const { return done_; }
    [[nodiscard]] WindowBase* GetMainDialog() const { return mainDialog_; }
    void SetMainDialog(WindowBase* dialog) { mainDialog_ = dialog; }
    [[nodiscard]] AppModule* GetModule() const { return module_; }
    void SetModule(AppModule* module) { module_ = module; }
    [[nodiscard]] HMenuBar& GetMenuBar() { return menuBar_; }

    // Posts the quit command to the main dialog (nothing without one); true.
    bool PostQuit();

    [[nodiscard]] std::int32_t GetTimerPeriod() const { return timerPeriod_; }
    TimerNode* AddTimer(EventTarget* window, std::int32_t interval, std::int32_t priority);
    void RemoveTimer(TimerNode* node);
    // Advances every timer by one period, firing those that are due.
    void OnTimerTick();
    [[nodiscard]] ApplicationTimerHost& GetTimerHost() { return *timerHost_; }
    [[nodiscard]] std::size_t GetTimerCount() const;

    void AddShortcut(std::uint32_t key, std::int32_t command) { shortcuts_[key] = command; }
    void RemoveShortcut(std::uint32_t key) { shortcuts_.erase(key); }
    // The command of the key, or of the key without its keypad bit; 0 when none.
    [[nodiscard]] std::int32_t FindShortcutCommand(std::uint32_t key) const;

    // Modifier bits of the keys held now (from the window system; 0 without a display).
    [[nodiscard]] static std::uint32_t GetModifierKeys();
    // Mouse-button bits held now: left 1, right 2, middle 4.
    [[nodiscard]] static std::uint32_t GetMouseButtons();

    // Set while a GUI object holds the keyboard for text input.
    bool keyboardInput = false;

private:
    void AdvanceTimer(TimerNode& node, std::int32_t elapsed);
    void Unlink(TimerNode& node);

    std::unique_ptr<ApplicationTimerHost> timerHost_;
    AppModule* module_ = nullptr;
    std::u16string name_;
    std::int32_t timerPeriod_ = kDefaultTimerPeriod;
    WindowBase* mainDialog_ = nullptr;
    bool done_ = false;
    HMenuBar menuBar_;
    std::map<std::uint32_t, std::int32_t> shortcuts_;
    TimerNode* head_ = nullptr;
    TimerNode* tail_ = nullptr;
};

[[nodiscard]] std::uint32_t GetMouseButtons();

} // namespace MV::UIA
