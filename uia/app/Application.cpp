/*
 * Runs window timers from a single clock and delivers posted commands, including quit. A pump
 * calls Service, which runs OnTimerTick at most once; that walks a doubly linked list ordered by
 * priority and sends each due timer's event to its window. Commands wait in the timer host until
 * DeliverPostedCommands offers them to the main dialog and then to the application. The list owns
 * its nodes, and the clock starts with the first timer and stops when RemoveTimer empties the
 * list.
 */
#include "uia/app/Application.h"

#include "uia/app/AppModule.h"
#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowBase.h"

namespace MV::UIA {

void ApplicationTimerHost::StartTimer() {
    if (running_) return;
    running_ = true;
    // Counting from now puts the first tick a full period after the start.
    lastTick_ = GP::ReadPerformanceCounter();
}

bool ApplicationTimerHost::Service(std::int64_t nowTicks) {
    if (!running_) return false;
    // Milliseconds become counter ticks, multiplied in 64 bits before dividing: a period of 40 at
    // 1,000,000 ticks per second gives 40,000.
    const std::int64_t periodTicks = std::int64_t{application_.GetTimerPeriod()} * GP::GetPerformanceFrequency() / 1000;
    if (nowTicks - lastTick_ < periodTicks) return false;
    // One tick per pump: a late pump does not fire a burst of catch-up ticks.
    lastTick_ = nowTicks;
    application_.OnTimerTick();
    return true;
}

// Without a main dialog the command is dropped. Otherwise the window system, if there is one, is
// woken so that the command need not wait.
void ApplicationTimerHost::PostCommand(std::int32_t id) {
    if (application_.GetMainDialog() == nullptr) return;
    postedCommands_.push_back(id);
    if (WindowSystem* ws = PeekWindowSystem()) ws->Wake();
}

void ApplicationTimerHost::DeliverPostedCommands() {
    if (postedCommands_.empty()) return;
    std::vector<std::int32_t> commands;
    // Swapping first lets a handler post again without disturbing this loop; the new command waits
    // for the next delivery.
    commands.swap(postedCommands_);
    for (std::int32_t id : commands) {
        // Read again for each command, since the one before may have removed the dialog; the
        // remaining commands are then dropped.
        WindowBase* dialog = application_.GetMainDialog();
        if (dialog == nullptr) break;
        CommandEventData record{id};
        if (!dialog->ProcessEvent(Event::Command, &record)) application_.ProcessEvent(Event::Command, &record);
    }
}

Application::Application()
    : timerHost_(std::make_unique<ApplicationTimerHost>(*this)) {}

// Deletes timers that were never removed, so a handle must not be used after this.
Application::~Application() {
    timerHost_.reset();
    for (TimerNode* n = head_; n != nullptr;) {
        TimerNode* next = n->next_;
        delete n;
        n = next;
    }
}

Application* Application::GetInstance() {
    AppModule* module = AppModule::GetInstance();
    return module ? module->GetApplication() : nullptr;
}

bool Application::ProcessEvent(std::uint32_t code, void* data) {
    return RouteEvent(code, data, mainDialog_);
}

bool Application::RouteEvent(std::uint32_t code, void* data, WindowBase* target) {
    (void)target;
    return HandleEvent(code, data);
}

bool Application::HandleEvent(std::uint32_t code, void* data) {
    if (code != Event::Command || data == nullptr) return false;
    if (static_cast<CommandEventData*>(data)->id != Command::Quit) return false;
    Permission permission;
    // Asks through the virtual HandleEvent, so a subclass can refuse by clearing allowed. The
    // command counts as handled even when refused.
    HandleEvent(Event::QueryQuit, &permission);
    if (permission.allowed) {
        if (mainDialog_ != nullptr) mainDialog_->Close();
        done_ = true;
    }
    return true;
}

void Application::Exit(int initResult) {
    (void)initResult;
    shortcuts_.clear();
    if (head_ != nullptr) timerHost_->StopTimer();
}

bool Application::PostQuit() {
    timerHost_->PostCommand(Command::Quit);
    return true;
}

// An interval of zero or less becomes the timer period. Higher priorities come first and equal
// ones keep their order of adding: with 5 and 3 in the list, another 5 goes between them.
TimerNode* Application::AddTimer(EventTarget* window, std::int32_t interval, std::int32_t priority) {
    auto* node = new TimerNode();
    node->interval_ = interval > 0 ? interval : timerPeriod_;
    node->countdown_ = node->interval_;
    node->priority_ = priority;
    node->window_ = window;
    const bool wasEmpty = head_ == nullptr;
    TimerNode* before = head_;
    while (before != nullptr && before->priority_ >= priority)
        before = before->next_;
    if (before == nullptr) {
        node->previous_ = tail_;
        if (tail_)
            tail_->next_ = node;
        else
            head_ = node;
        tail_ = node;
    } else {
        node->next_ = before;
        node->previous_ = before->previous_;
        if (before->previous_)
            before->previous_->next_ = node;
        else
            head_ = node;
        before->previous_ = node;
    }
    if (wasEmpty) timerHost_->StartTimer();
    return node;
}

void Application::Unlink(TimerNode& node) {
    if (node.previous_)
        node.previous_->next_ = node.next_;
    else
        head_ = node.next_;
    if (node.next_)
        node.next_->previous_ = node.previous_;
    else
        tail_ = node.previous_;
    node.previous_ = node.next_ = nullptr;
}

// A timer whose event is being handled is only marked, because AdvanceTimer still uses the node;
// OnTimerTick removes it once the handler has returned.
void Application::RemoveTimer(TimerNode* node) {
    if (node == nullptr) return;
    if (node->busy_ > 0) {
        node->removeRequested_ = true;
        return;
    }
    Unlink(*node);
    delete node;
    if (head_ == nullptr) timerHost_->StopTimer();
}

std::size_t Application::GetTimerCount() const {
    std::size_t n = 0;
    for (const TimerNode* t = head_; t != nullptr; t = t->next_)
        ++n;
    return n;
}

void Application::OnTimerTick() {
    for (TimerNode* node = head_; node != nullptr;) {
        AdvanceTimer(*node, timerPeriod_);
        // Read after the handler ran, since it may have removed or added neighbours; the node
        // itself is still linked because it was busy.
        TimerNode* next = node->next_;
        if (node->removeRequested_) RemoveTimer(node);
        node = next;
    }
}

// A timer fires on the tick nearest to the moment it is due: on this tick when less than half a period of its
// countdown is left, so that every interval fires (an interval of 100 at the period of 40 fires every third tick,
// 20 or 40 on every tick), and the countdown then restarts at the interval.
void Application::AdvanceTimer(TimerNode& node, std::int32_t elapsed) {
    ++node.busy_;
    node.countdown_ -= elapsed;
    // With a period of 40, an interval of 100 counts 60, 20, -20 and fires at -20, as 20 * 2 is
    // not below 40. An interval of 50 reaches 10 and fires at once. The restart carries no
    // remainder over.
    if (node.countdown_ * 2 < elapsed) {
        node.countdown_ = node.interval_;
        if (!node.removeRequested_) {
            TimerEventData record{&node, node.interval_};
            node.window_->ProcessEvent(Event::Timer, &record);
        }
    }
    --node.busy_;
}

// An exact entry wins. The second lookup clears bits 17 to 23, so 0x00020041 also finds a shortcut
// stored as 0x00000041.
std::int32_t Application::FindShortcutCommand(std::uint32_t key) const {
    if (auto it = shortcuts_.find(key); it != shortcuts_.end()) return it->second;
    if (auto it = shortcuts_.find(key & 0xFF01FFFFu); it != shortcuts_.end()) return it->second;
    return 0;
}

std::uint32_t Application::GetModifierKeys() {
    WindowSystem* ws = PeekWindowSystem();
    return ws ? ws->GetModifierKeys() : 0;
}

std::uint32_t Application::GetMouseButtons() {
    WindowSystem* ws = PeekWindowSystem();
    return ws ? ws->GetMouseButtons() : 0;
}

std::uint32_t GetMouseButtons() {
    return Application::GetMouseButtons();
}

} // namespace MV::UIA
