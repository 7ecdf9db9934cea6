#include "browser/controller/TV4BrowserController.h"

#include "browser/controller/BrowserUndoCommands.h"
#include "browser/controller/PresetNames.h"
#include "browser/controller/TagPathAttributes.h"
#include "gp/locale/TranslationTable.h"
#include "gp/system/Log.h"

#include <chrono>
#include <exception>

namespace MV::TAV::GUI {

namespace {

constexpr std::u16string_view kName = u"Name";
constexpr std::u16string_view kAuthor = u"Author";
constexpr std::u16string_view kComment = u"Comment";
constexpr std::u16string_view kVendor = u"Vendor";
constexpr std::u16string_view kItemType = u"__ITEM_TYPE";

std::u16string Translate(const char* text) {
    return GP::GetApplicationTranslationTable().TranslateW(text);
}

} // namespace

// The worker thread's body is the controller's.
class TV4BrowserController::Worker final : public GP::Thread {
public:
    explicit Worker(TV4BrowserController& c)
        : controller(c) {}
    ~Worker() override { handle().Join(); }
    void Run() override { controller.RunWorker(); }

private:
    TV4BrowserController& controller;
};

// One load as one undo step: the whole state and the current item before and after it. The load itself is done
// before the command is recorded; undo and redo put the states back.
class TV4BrowserController::LoadPresetCommand final : public PM::UndoCommand {
public:
    LoadPresetCommand(TV4BrowserController& c, std::vector<std::byte> before_, DB::Item itemBefore_,
                      std::vector<std::byte> after_, DB::Item itemAfter_)
        : controller(c)
        , before(std::move(before_))
        , after(std::move(after_))
        , itemBefore(itemBefore_)
        , itemAfter(itemAfter_) {}

    bool Apply(bool forward, PM::UndoPhase phase) override {
        if (phase == PM::UndoPhase::Execute) return true;
        const bool restored = controller.instrument.RestoreState(forward ? after : before);
        if (restored) {
            controller.SetCurrentItem(forward ? itemAfter : itemBefore);
            controller.instrument.OnPresetLoaded();
        }
        return restored;
    }
    int GetSize() const override { return kBaseSize + static_cast<int>(before.size() + after.size()); }

private:
    TV4BrowserController& controller;
    std::vector<std::byte> before, after;
    DB::Item itemBefore, itemAfter;
};

// What a view connection holds of the controller: cleared when the controller goes first.
struct TV4BrowserController::ViewAnchor {
    std::mutex lock;
    TV4BrowserController* owner = nullptr;
};

TV4BrowserController::ViewConnection& TV4BrowserController::ViewConnection::operator=(ViewConnection&& other) noexcept {
    if (this != &other) {
        Release();
        anchor = std::move(other.anchor);
        generation = other.generation;
    }
    return *this;
}

void TV4BrowserController::ViewConnection::Release() {
    if (!anchor) return;
    {
        std::lock_guard hold(anchor->lock);
        if (anchor->owner != nullptr) anchor->owner->DetachView(generation);
    }
    anchor.reset();
}

TV4BrowserController::TV4BrowserController(PresetLibrary& library_, BrowserInstrument& instrument_)
    : library(library_)
    , instrument(instrument_)
    , viewAnchor(std::make_shared<ViewAnchor>()) {
    viewAnchor->owner = this;
    // While no form is attached the controller keeps its own list in step with the library.
    const auto refresh = [this] {
        if (!HasView()) QueueTask([this] { RefreshResults(); });
    };
    itemsChanged = library.ItemsChanged().Connect(refresh);
    orderingChanged = library.OrderingChanged().Connect([refresh](const std::u16string&) { refresh(); });
    worker = std::make_unique<Worker>(*this);
    {
        std::lock_guard hold(queueLock);
        workerRunning = worker->Start(kThreadName, GP::ThreadPriority(0));
    }
    if (!workerRunning) GP::WriteLogLine("+TV4Browser", u"The browser's worker thread could not be started.");
}

TV4BrowserController::~TV4BrowserController() {
    {
        std::lock_guard hold(viewAnchor->lock);
        viewAnchor->owner = nullptr;
    }
    itemsChanged.Disconnect();
    orderingChanged.Disconnect();
    {
        std::lock_guard hold(queueLock);
        stopRequested = true;
    }
    queueChanged.notify_all();
    // Joins: the task that runs ends, none of the queued ones is started.
    worker.reset();
    std::lock_guard hold(queueLock);
    taskQueue.clear();
    guiQueue.clear();
}

// Worker.

void TV4BrowserController::RunWorker() {
    workerId.store(std::this_thread::get_id());
    std::unique_lock lock(queueLock);
    while (!stopRequested) {
        if (taskQueue.empty() && ((HasView() && IsSynchronised()) || guiQueue.empty()) &&
            postedProgram.load(std::memory_order_acquire) < 0) {
            queueChanged.wait_for(lock, std::chrono::milliseconds(kWorkerTickMilliseconds));
            continue;
        }
        if (!taskQueue.empty()) {
            WorkerTask task = std::move(taskQueue.front());
            taskQueue.pop_front();
            workerActive = true;
            lock.unlock();
            task.work();
            if (task.completion) task.completion();
            task = {};
            lock.lock();
            workerActive = false;
            queueChanged.notify_all();
            continue;
        }
        // GUI work while no form takes it.
        if (!(HasView() && IsSynchronised()) && !guiQueue.empty()) {
            Task task = std::move(guiQueue.front());
            guiQueue.pop_front();
            workerActive = true;
            lock.unlock();
            task();
            task = {};
            lock.lock();
            ++guiDone;
            workerActive = false;
            queueChanged.notify_all();
            continue;
        }
        workerActive = true;
        lock.unlock();
        TakePostedProgram();
        lock.lock();
        workerActive = false;
        queueChanged.notify_all();
    }
}

void TV4BrowserController::TakePostedProgram() {
    const int program = postedProgram.exchange(-1, std::memory_order_acq_rel);
    if (program >= 0) LoadPresetByNumber(program, PostMode::GuiThread);
}

void TV4BrowserController::QueueTask(Task work, Task completion) {
    if (!work) return;
    {
        std::lock_guard hold(queueLock);
        if (stopRequested) return;
        taskQueue.push_back({std::move(work), std::move(completion)});
    }
    queueChanged.notify_all();
}

void TV4BrowserController::PostToGuiThread(Task task, bool wait) {
    if (!task) return;
    // On the thread that would run it, waiting would never end: run it here.
    const bool toGui = HasView() && IsSynchronised();
    if (wait && (toGui ? std::this_thread::get_id() == guiThreadId.load() : OnWorker())) {
        task();
        return;
    }
    std::unique_lock lock(queueLock);
    if (stopRequested) return;
    guiQueue.push_back(std::move(task));
    const std::uint64_t ticket = ++guiPosted;
    queueChanged.notify_all();
    if (!wait) return;
    // Ends when the task ran, the controller stops, or the form went (the worker then takes the task over).
    queueChanged.wait(lock, [&] { return stopRequested || guiDone >= ticket; });
}

bool TV4BrowserController::RunPendingGuiTasks() {
    if (!HasView() || !IsSynchronised()) return false;
    bool ran = false;
    for (;;) {
        Task task;
        {
            std::lock_guard hold(queueLock);
            if (guiQueue.empty() || stopRequested) break;
            task = std::move(guiQueue.front());
            guiQueue.pop_front();
        }
        task();
        ran = true;
        {
            std::lock_guard hold(queueLock);
            ++guiDone;
        }
        queueChanged.notify_all();
    }
    return ran;
}

bool TV4BrowserController::WaitUntilIdle(int milliseconds) {
    std::unique_lock lock(queueLock);
    // GUI work that waits for the GUI thread's timer is not the worker's.
    return queueChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
        const bool guiWaits = !guiQueue.empty() && !(HasView() && IsSynchronised());
        return stopRequested ||
               (taskQueue.empty() && !guiWaits && !workerActive && postedProgram.load(std::memory_order_acquire) < 0);
    });
}

void TV4BrowserController::Post(Task task, PostMode mode) {
    switch (mode) {
    case PostMode::GuiThread:
        PostToGuiThread(std::move(task), false);
        return;
    case PostMode::Worker:
        QueueTask(std::move(task));
        return;
    case PostMode::Now:
        task();
        return;
    }
    task();
}

// The form.

TV4BrowserController::ViewConnection TV4BrowserController::AttachView(BrowserView& v) {
    view = &v;
    guiThreadId.store(std::this_thread::get_id());
    viewAttached.store(true, std::memory_order_release);
    queueChanged.notify_all();
    return ViewConnection(viewAnchor, ++viewGeneration);
}

void TV4BrowserController::DetachView(std::uint64_t generation) {
    if (generation != viewGeneration) return;
    view = nullptr;
    viewAttached.store(false, std::memory_order_release);
    // The worker takes over the GUI work that waits.
    queueChanged.notify_all();
}

std::int32_t TV4BrowserController::Ask(const BrowserQuestion& question) {
    if (view == nullptr || OnWorker()) return BrowserQuestion::kNotShown;
    return view->Ask(question);
}

void TV4BrowserController::Tell(BrowserQuestion question) {
    GP::WriteLogLine("+TV4Browser", question.text);
    if (!OnWorker() && view != nullptr) {
        (void)view->Ask(question);
        return;
    }
    // Shown over the form once there is one to show it; dropped when there is none then.
    PostToGuiThread(
        [this, question = std::move(question)] {
            if (!OnWorker() && view != nullptr) (void)view->Ask(question);
        },
        false);
}

// The current item and the list.

DB::Item TV4BrowserController::GetCurrentItem() const {
    std::lock_guard hold(stateLock);
    return currentItem;
}

void TV4BrowserController::SetCurrentItem(DB::Item item) {
    {
        std::lock_guard hold(stateLock);
        currentItem = item;
    }
    PresetMetadata metadata;
    if (item.IsValid()) {
        (void)library.GetItemString(item, kName, metadata.name);
        (void)library.GetItemString(item, kAuthor, metadata.author);
        (void)library.GetItemString(item, kComment, metadata.comment);
        (void)library.GetItemString(item, kVendor, metadata.vendor);
    }
    instrument.SetPresetMetadata(metadata);
    UpdateShownNumber();
    ResultsChanged.Emit();
}

void TV4BrowserController::SetResults(BrowserResultList list) {
    {
        std::lock_guard hold(stateLock);
        results = std::move(list);
    }
    UpdateShownNumber();
    ResultsChanged.Emit();
}

BrowserResultList TV4BrowserController::GetResultOrdering() const {
    std::lock_guard hold(stateLock);
    return results;
}

void TV4BrowserController::RefreshResults() {
    const DB::TagPath path = instrument.GetActiveTagPath().value_or(DB::TagPath{});
    BrowserQuery query;
    if (path.GetDepth() > 0) query = BrowserQuery::Tagged(path.ToText());
    CombineQuery(BrowserQuery::Equal(std::u16string(kItemType), std::u16string(DB::kRackPresetRoot)), query,
                 static_cast<int>(QueryCombine::And));
    BrowserResultList list = library.RunQuery(query, path.GetDepth() > 0 ? path.ToText() : std::u16string{});
    // Shown numbers follow the stored order.
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        list.rows[i].second = static_cast<std::uint32_t>(i);
    SetResults(std::move(list));
}

void TV4BrowserController::UpdateShownNumber() {
    std::lock_guard hold(stateLock);
    int number = kNoPreset;
    if (currentItem.IsValid()) {
        for (const auto& [item, shown] : results.rows) {
            if (item == currentItem) {
                number = static_cast<int>(shown);
                break;
            }
        }
    }
    shownNumber.store(number, std::memory_order_release);
}

std::optional<int> TV4BrowserController::CurrentPresetNumber() const {
    if (IsBusy()) return std::nullopt;
    return shownNumber.load(std::memory_order_acquire);
}

int TV4BrowserController::GetResultIndexOf(DB::Item item) const {
    if (IsBusy()) return -1;
    std::lock_guard hold(stateLock);
    for (std::size_t i = 0; i < results.rows.size(); ++i)
        if (results.rows[i].first == item) return static_cast<int>(i);
    return -1;
}

int TV4BrowserController::GetResultNumber(std::size_t row) const {
    if (IsBusy()) return -1;
    std::lock_guard hold(stateLock);
    return row < results.rows.size() ? static_cast<int>(results.rows[row].second) : -1;
}

int TV4BrowserController::GetCurrentResultNumber() const {
    if (IsBusy()) return -1;
    return shownNumber.load(std::memory_order_acquire);
}

// Loading and navigation.

void TV4BrowserController::LoadPreset(DB::Item item) {
    PM::UndoScope scope(*this, Translate("Load Preset"));
    const DB::Item itemBefore = GetCurrentItem();
    std::vector<std::byte> before;
    const bool undoable = GetUndoBuffer() != nullptr && instrument.CaptureState(before);
    if (!item.IsValid() || !library.LoadPresetItem(item)) {
        std::u16string name;
        (void)library.GetItemString(item, kName, name);
        Tell({"PresetNotFoundDialog", BrowserQuestion::kButtonsOk,
              u"The preset \"" + name + u"\" could not be loaded: its sound file is missing or damaged.",
              Translate("Preset not found!")});
        return;
    }
    std::vector<std::byte> after;
    if (undoable && instrument.CaptureState(after)) {
        try {
            SubmitCommand(
                std::make_unique<LoadPresetCommand>(*this, std::move(before), itemBefore, std::move(after), item));
        } catch (const std::exception&) {
            if (PM::UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
        }
    }
    SetCurrentItem(item);
    instrument.ClearModified();
    PresetChanged.Emit(item);
    instrument.OnPresetLoaded();
}

void TV4BrowserController::LoadNextPreset() {
    DB::Item next;
    {
        std::lock_guard hold(stateLock);
        const auto& rows = results.rows;
        if (rows.empty()) return;
        if (currentItem.IsValid()) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].first == currentItem) {
                    if (i + 1 < rows.size()) next = rows[i + 1].first;
                    break;
                }
            }
        }
        if (!next.IsValid()) next = rows.front().first;
    }
    LoadPreset(next);
}

void TV4BrowserController::LoadPreviousPreset() {
    DB::Item previous;
    {
        std::lock_guard hold(stateLock);
        const auto& rows = results.rows;
        if (rows.empty()) return;
        if (currentItem.IsValid()) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].first == currentItem) {
                    if (i > 0) previous = rows[i - 1].first;
                    break;
                }
            }
        }
        if (!previous.IsValid()) previous = rows.back().first;
    }
    LoadPreset(previous);
}

void TV4BrowserController::PostLoadPreset(DB::Item item, PostMode mode) {
    Post([this, item] { LoadPreset(item); }, mode);
}

void TV4BrowserController::PostNextPreset(PostMode mode) {
    Post([this] { LoadNextPreset(); }, mode);
}

void TV4BrowserController::PostPreviousPreset(PostMode mode) {
    Post([this] { LoadPreviousPreset(); }, mode);
}

void TV4BrowserController::LoadPresetAtIndex(std::size_t row, PostMode mode) {
    DB::Item item;
    {
        std::lock_guard hold(stateLock);
        if (row < results.rows.size()) item = results.rows[row].first;
    }
    if (item.IsValid()) PostLoadPreset(item, mode);
}

void TV4BrowserController::LoadPresetByNumber(int number, PostMode mode) {
    DB::Item item;
    {
        std::lock_guard hold(stateLock);
        for (const auto& [rowItem, shown] : results.rows) {
            if (static_cast<int>(shown) == number) {
                item = rowItem;
                break;
            }
        }
    }
    if (item.IsValid()) PostLoadPreset(item, mode);
}

void TV4BrowserController::PostProgramChange(int program) noexcept {
    postedProgram.store(program, std::memory_order_release);
}

// The state's parts.

DB::TagPath TV4BrowserController::GetActiveTagPath() const {
    if (view != nullptr && !OnWorker()) return view->GetActiveTagPath();
    return instrument.GetActiveTagPath().value_or(DB::TagPath{});
}

void TV4BrowserController::WriteCurrentPresetMetadata(GP::XmlNode& parent) const {
    GP::XmlNode metadata;
    if (!parent.AppendElementA("metadata", nullptr, &metadata)) return;
    const DB::Item item = GetCurrentItem();
    if (item.IsValid()) {
        std::u16string text;
        (void)library.GetItemString(item, kName, text);
        metadata.SetAttributeA("preset-name", text);
        const std::pair<std::u16string_view, const char*> optional[] = {
            {kAuthor, "preset-author"}, {kComment, "preset-comment"}, {kVendor, "preset-vendor"}};
        for (const auto& [attribute, name] : optional) {
            text.clear();
            if (library.GetItemString(item, attribute, text)) metadata.SetAttributeA(name, text);
        }
    }
    if (view != nullptr && !OnWorker()) view->WritePresetMetadata(metadata);
}

void TV4BrowserController::WriteActiveTagPath(GP::XmlNode& state) const {
    if (view == nullptr || OnWorker()) return;
    GP::XmlNode element;
    if (state.AppendElementA("active-tag-path", nullptr, &element))
        WriteTagPathAttributes(view->GetActiveTagPath(), element);
}

bool TV4BrowserController::ReadActiveTagPath(const GP::XmlNode& state) {
    GP::XmlNode element;
    if (!GP::FindKeyedChild(state, u"active-tag-path", element)) return false;
    DB::TagPath path;
    if (!ReadTagPathAttributes(element, path)) return false;
    instrument.SetActiveTagPath(path);
    if (view != nullptr && !OnWorker()) view->SetActiveTagPath(path);
    return true;
}

// Facade.

bool TV4BrowserController::GetItemName(DB::Item item, std::u16string& out) const {
    return item.IsValid() && library.GetItemString(item, kName, out);
}

bool TV4BrowserController::GetItemComment(DB::Item item, std::u16string& out) const {
    return item.IsValid() && library.GetItemString(item, kComment, out);
}

void TV4BrowserController::GetCurrentPresetName(std::u16string& out) const {
    const DB::Item item = GetCurrentItem();
    if (item.IsValid()) (void)library.GetItemString(item, kName, out);
}

} // namespace MV::TAV::GUI
