/*
 * Runs preset loads, navigation and the result list across several threads. Library work goes
 * through taskQueue to the worker, GUI work through guiQueue to the form's thread or, without a
 * form, to the worker, and the audio thread leaves its requests in atomics that TakePostedProgram
 * collects. queueLock guards the queues and their counters, stateLock the current item and the
 * result list; stateLock is let go before the library, the instrument or a signal is called. Each
 * load ends up in LoadPreset, which records the undo step, sets the current item and then
 * announces it.
 */
#include "browser/controller/TV4BrowserController.h"

#include "browser/controller/BrowserTexts.h"
#include "browser/controller/BrowserUndoCommands.h"
#include "browser/controller/PresetNames.h"
#include "gp/system/Log.h"

#include <chrono>
#include <exception>

namespace MV::TAV::GUI {

using namespace BrowserTexts;

namespace {} // namespace

// The worker thread's body is the controller's.
class TV4BrowserController::Worker final : public GP::Thread {
public:
    explicit Worker(TV4BrowserController& c)
        : controller(c) {}
    // Joined in this destructor, while the object whose Run may still be executing is whole. The
    // controller must have requested the stop before, or the join does not end.
    ~Worker() override { handle().Join(); }
    void Run() override { controller.RunWorker(); }

private:
    TV4BrowserController& controller;
};

// The current preset's part of a load's undo step; the library's load brings the sound back.
class TV4BrowserController::LoadPresetCommand final : public PM::UndoCommand {
public:
    LoadPresetCommand(TV4BrowserController& c, MV::DB::Item before_, MV::DB::Item after_)
        : controller(c)
        , before(before_)
        , after(after_) {}

    bool Apply(bool forward, PM::UndoPhase phase) override {
        // Nothing to do at Execute, because LoadPreset sets the current item itself after
        // submitting. Undo goes to the item before the load, redo to the loaded one.
        if (phase != PM::UndoPhase::Execute) controller.SetCurrentItem(forward ? after : before);
        return true;
    }

private:
    TV4BrowserController& controller;
    MV::DB::Item before, after;
};

// What a view connection holds of the controller: cleared when the controller goes first.
struct TV4BrowserController::ViewAnchor {
    std::mutex lock;
    TV4BrowserController* owner = nullptr;
};

TV4BrowserController::ViewConnection& TV4BrowserController::ViewConnection::operator=(ViewConnection&& other) noexcept {
    if (this != &other) {
        // The form held so far is let go before the other connection's anchor and generation
        // replace its own; a self-move must not detach.
        Release();
        anchor = std::move(other.anchor);
        generation = other.generation;
    }
    return *this;
}

void TV4BrowserController::ViewConnection::Release() {
    if (!anchor) return;
    {
        // Held through DetachView, so the controller's destructor, which clears owner under the
        // same lock, cannot get past that point meanwhile. The block closes before the reset
        // below, which may destroy the anchor and this mutex with it.
        std::lock_guard hold(anchor->lock);
        if (anchor->owner != nullptr) anchor->owner->DetachView(generation);
    }
    anchor.reset();
}

TV4BrowserController::TV4BrowserController(std::unique_ptr<PresetLibrary> library_,
                                           std::unique_ptr<BrowserInstrument> instrument_)
    : TV4BrowserController(*library_, *instrument_) {
    ownedLibrary = std::move(library_);
    ownedInstrument = std::move(instrument_);
}

TV4BrowserController::TV4BrowserController(PresetLibrary& library_, BrowserInstrument& instrument_)
    : library(library_)
    , instrument(instrument_)
    , viewAnchor(std::make_shared<ViewAnchor>()) {
    viewAnchor->owner = this;
    // While no form is attached the controller keeps its own list in step with the library.
    const auto refresh = [this] {
        // The signal comes on the thread that changed the library, so the query is left to the
        // worker.
        if (!HasView()) QueueTask([this] { RefreshResults(); });
    };
    itemsChanged = library.ItemsChanged().Connect(refresh);
    orderingChanged = library.OrderingChanged().Connect([refresh](const std::u16string&) { refresh(); });
    worker = std::make_unique<Worker>(*this);
    {
        // RunWorker takes this lock first, so the new thread waits until the result of the start
        // is stored.
        std::lock_guard hold(queueLock);
        workerRunning = worker->Start(kThreadName, GP::ThreadPriority(0));
    }
    if (!workerRunning) GP::WriteLogLine("+TV4Browser", u"The browser's worker thread could not be started.");
}

TV4BrowserController::~TV4BrowserController() {
    instrument.OnControllerGoing();
    {
        // Waits for a connection that is just detaching; later ones find no owner and leave the
        // controller alone.
        std::lock_guard hold(viewAnchor->lock);
        viewAnchor->owner = nullptr;
    }
    itemsChanged.Disconnect();
    orderingChanged.Disconnect();
    {
        std::lock_guard hold(queueLock);
        stopRequested = true;
    }
    // Releases callers blocked in PostToGuiThread or WaitUntilIdle, whose conditions include the
    // stop.
    queueChanged.notify_all();
    WakeWorker();
    // Joins: the task that runs ends, none of the queued ones is started.
    worker.reset();
    std::lock_guard hold(queueLock);
    taskQueue.clear();
    guiQueue.clear();
}

// Worker.

void TV4BrowserController::RunWorker() {
    // Stored before any task runs, because OnWorker compares with it.
    workerId.store(std::this_thread::get_id());
    std::unique_lock lock(queueLock);
    while (!stopRequested) {
        // A wake from here on ends the sleep below; what its poster left before it is seen from here on.
        (void)workerWake.exchange(0, std::memory_order_acq_rel);
        // GUI tasks count as work here only without a form; with one they are left for
        // RunPendingGuiTasks.
        if (taskQueue.empty() && (HasView() || guiQueue.empty()) && !HasPostedInput()) {
            lock.unlock();
            // Returns at once when a wake came after the exchange above, as the word is then no
            // longer 0. The lock is open meanwhile so that others can queue.
            workerWake.wait(0, std::memory_order_acquire);
            lock.lock();
            continue;
        }
        // One piece of work per turn, queued library tasks first, so a stop is noticed between any
        // two of them.
        if (!taskQueue.empty()) {
            WorkerTask task = std::move(taskQueue.front());
            taskQueue.pop_front();
            // The task has left the queue but is not finished; this flag keeps WaitUntilIdle from
            // answering too early.
            workerActive = true;
            lock.unlock();
            task.work();
            if (task.completion) task.completion();
            // Destroys what the task captured while the lock is open and before the worker counts
            // as idle.
            task = {};
            lock.lock();
            workerActive = false;
            queueChanged.notify_all();
            continue;
        }
        // GUI work while no form takes it.
        if (!HasView() && !guiQueue.empty()) {
            Task task = std::move(guiQueue.front());
            guiQueue.pop_front();
            workerActive = true;
            lock.unlock();
            task();
            task = {};
            lock.lock();
            // Counted after the run, because a waiting PostToGuiThread compares this with its
            // ticket.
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

void TV4BrowserController::WakeWorker() noexcept {
    // Only the first wake after the worker's look reaches the kernel.
    if (workerWake.exchange(1, std::memory_order_acq_rel) == 0) workerWake.notify_one();
}

void TV4BrowserController::TakePostedProgram() {
    // The exchange takes each request once. Of several program changes posted before this look
    // only the latest is left, while steps add up: +1, +1 and -1 arrive as a single +1.
    const int program = postedProgram.exchange(-1, std::memory_order_acq_rel);
    if (program >= 0) LoadPresetByNumber(program, PostMode::GuiThread);
    const int steps = postedSteps.exchange(0, std::memory_order_acq_rel);
    if (steps == 0) return;
    // Posted after the program's load, so the steps count from the preset that load made current;
    // the current item is therefore read inside the task.
    PostToGuiThread(
        [this, steps] {
            MV::DB::Item target = GetCurrentItem();
            // Only the final row is loaded. With four rows, current row 2 and three steps forward,
            // the walk passes rows 3 and 0 and loads row 1.
            for (int i = 0; i < std::abs(steps); ++i)
                target = Neighbour(target, steps > 0);
            if (target.IsValid()) LoadPreset(target);
        },
        false);
}

void TV4BrowserController::QueueTask(Task work, Task completion) {
    if (!work) return;
    {
        std::lock_guard hold(queueLock);
        // After the stop request neither the work nor its completion will run.
        if (stopRequested) return;
        taskQueue.push_back({std::move(work), std::move(completion)});
    }
    queueChanged.notify_all();
    WakeWorker();
}

void TV4BrowserController::PostToGuiThread(Task task, bool wait) {
    if (!task) return;
    // On the thread that would run it, waiting would never end: run it here.
    const bool toGui = HasView();
    if (wait && (toGui ? std::this_thread::get_id() == guiThreadId.load() : OnWorker())) {
        task();
        return;
    }
    std::unique_lock lock(queueLock);
    if (stopRequested) return;
    guiQueue.push_back(std::move(task));
    // The task's place in the order of posting. With two tasks posted before it the ticket is 3,
    // and the wait below ends when guiDone reaches 3.
    const std::uint64_t ticket = ++guiPosted;
    queueChanged.notify_all();
    // Without a form the worker runs it.
    WakeWorker();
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
            // Held only to take one task, so a task may itself post more; those run in this same
            // call.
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
        const bool guiWaits = !guiQueue.empty() && !HasView();
        return stopRequested || (taskQueue.empty() && !guiWaits && !workerActive && !HasPostedInput());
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
    // Reached only by a value outside the enumerators, which is treated like Now.
    task();
}

// The form.

TV4BrowserController::ViewConnection TV4BrowserController::AttachView(BrowserView& v) {
    view = &v;
    // Stored before the flag's release, so a thread that sees HasView true also reads the right
    // thread id in PostToGuiThread.
    guiThreadId.store(std::this_thread::get_id());
    viewAttached.store(true, std::memory_order_release);
    queueChanged.notify_all();
    return ViewConnection(viewAnchor, ++viewGeneration);
}

void TV4BrowserController::DetachView(std::uint64_t generation) {
    // A connection of a form that was replaced has an older number: when generation 1 ends after
    // generation 2 was attached, the newer form stays.
    if (generation != viewGeneration) return;
    view = nullptr;
    viewAttached.store(false, std::memory_order_release);
    // The worker takes over the GUI work that waits.
    queueChanged.notify_all();
    WakeWorker();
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
            // Asked again when the task runs, as the form may have closed since and the worker may
            // be running this.
            if (!OnWorker() && view != nullptr) (void)view->Ask(question);
        },
        false);
}

// The current item and the list.

MV::DB::Item TV4BrowserController::GetCurrentItem() const {
    std::lock_guard hold(stateLock);
    return currentItem;
}

void TV4BrowserController::SetCurrentItem(MV::DB::Item item) {
    {
        // Closed before the calls below: UpdateShownNumber takes the same non-recursive mutex, and
        // a slot of ResultsChanged may call GetCurrentItem.
        std::lock_guard hold(stateLock);
        currentItem = item;
    }
    PresetMetadata metadata;
    // An invalid item sends empty metadata, which clears the previous preset's texts in the
    // instrument.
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

void TV4BrowserController::OnPresetReplaced() {
    {
        std::lock_guard hold(stateLock);
        // Without a current item nothing changes and no signal goes out. The instrument's metadata
        // is not touched here, unlike in SetCurrentItem.
        if (!currentItem.IsValid()) return;
        currentItem = MV::DB::Item{};
    }
    UpdateShownNumber();
    ResultsChanged.Emit();
}

void TV4BrowserController::SetResults(TV4BrowserQueryResults list) {
    {
        std::lock_guard hold(stateLock);
        results = std::move(list);
    }
    UpdateShownNumber();
    ResultsChanged.Emit();
}

TV4BrowserQueryResults TV4BrowserController::GetResultOrdering() const {
    std::lock_guard hold(stateLock);
    return results;
}

void TV4BrowserController::RefreshResults() {
    const MV::DB::TagPath path = instrument.GetActiveTagPath().value_or(MV::DB::TagPath{});
    BrowserQuery query;
    if (path.GetDepth() > 0) query = BrowserQuery::Tagged(path.ToText());
    // Keeps the list to rack presets, whether or not a tag path is selected.
    CombineQuery(BrowserQuery::Equal(std::u16string(kItemType), std::u16string(MV::DB::kRackPresetRoot)), query,
                 static_cast<int>(QueryCombine::And));
    TV4BrowserQueryResults list = library.RunQuery(query, path.GetDepth() > 0 ? path.ToText() : std::u16string{});
    // Shown numbers follow the stored order.
    for (std::size_t i = 0; i < list.Size(); ++i)
        list.Entries()[i].order = static_cast<std::int32_t>(i);
    SetResults(std::move(list));
}

void TV4BrowserController::UpdateShownNumber() {
    // Held through the store as well, so of two updates at once the later one's number stays.
    // Readers need only the atomic.
    std::lock_guard hold(stateLock);
    int number = kNoPreset;
    if (currentItem.IsValid()) {
        for (const auto& entry : results.Entries()) {
            if (entry.item == currentItem) {
                number = entry.order;
                break;
            }
        }
    }
    shownNumber.store(number, std::memory_order_release);
}

std::optional<int> TV4BrowserController::CurrentPresetNumber() const {
    // No value means busy; kNoPreset means that no current preset is in the list.
    if (IsBusy()) return std::nullopt;
    return shownNumber.load(std::memory_order_acquire);
}

int TV4BrowserController::GetResultIndexOf(MV::DB::Item item) const {
    if (IsBusy()) return -1;
    std::lock_guard hold(stateLock);
    for (std::size_t i = 0; i < results.Size(); ++i)
        if (results[i].item == item) return static_cast<int>(i);
    return -1;
}

int TV4BrowserController::GetResultNumber(std::size_t row) const {
    if (IsBusy()) return -1;
    std::lock_guard hold(stateLock);
    // The number stored in the row, which can differ from the row's index that GetResultIndexOf
    // gives.
    return row < results.Size() ? results[row].order : -1;
}

int TV4BrowserController::GetCurrentResultNumber() const {
    if (IsBusy()) return -1;
    return shownNumber.load(std::memory_order_acquire);
}

// Loading and navigation.

void TV4BrowserController::LoadPreset(MV::DB::Item item) {
    // Opened before the load, so the library's changes and the command submitted below fall into
    // one step.
    PM::UndoScope scope(*this, Translate("Load Preset"));
    const MV::DB::Item itemBefore = GetCurrentItem();
    // On failure the function returns with the current item as it was and PresetChanged not
    // emitted.
    if (!item.IsValid() || !library.LoadPresetItem(item)) {
        std::u16string name;
        (void)library.GetItemString(item, kName, name);
        std::u16string text = u"The preset \"" + name + u"\" was not found.";
        if (const std::u16string why = library.GetLastError(); !why.empty()) text += u"\n" + why;
        Tell({"PresetNotFoundDialog", BrowserQuestion::kButtonsOk, text, Translate("Preset not found!")});
        return;
    }
    try {
        SubmitCommand(std::make_unique<LoadPresetCommand>(*this, itemBefore, item));
    } catch (const std::exception&) {
        // The load itself stands. The history is emptied, so no step remains that would bring back
        // the sound without its item.
        if (PM::UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
    }
    // Set before PresetChanged is emitted, so a slot that asks for the current item gets the new
    // one.
    SetCurrentItem(item);
    instrument.ClearModified();
    PresetChanged.Emit(item);
    instrument.OnPresetLoaded();
}

MV::DB::Item TV4BrowserController::Neighbour(MV::DB::Item from, bool next) const {
    std::lock_guard hold(stateLock);
    const auto& rows = results.Entries();
    if (rows.empty()) return {};
    // The row after (before) the first row of the item; at the end, or without the item listed, the walk starts
    // again at the first (last) row.
    if (from.IsValid()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].item != from) continue;
            if (next && i + 1 < rows.size()) return rows[i + 1].item;
            if (!next && i > 0) return rows[i - 1].item;
            break;
        }
    }
    // With rows A, B, C the next of C is A and the previous of A is C; an unlisted item gives A or
    // C.
    return next ? rows.front().item : rows.back().item;
}

void TV4BrowserController::LoadNextPreset() {
    // An empty list gives an invalid item and nothing happens; a list of one row loads that row
    // again.
    if (const MV::DB::Item item = Neighbour(GetCurrentItem(), true); item.IsValid()) LoadPreset(item);
}

void TV4BrowserController::LoadPreviousPreset() {
    if (const MV::DB::Item item = Neighbour(GetCurrentItem(), false); item.IsValid()) LoadPreset(item);
}

void TV4BrowserController::PostLoadPreset(MV::DB::Item item, PostMode mode) {
    Post([this, item] { LoadPreset(item); }, mode);
}

void TV4BrowserController::PostNextPreset(PostMode mode) {
    // The neighbour is looked up when the task runs, so two quick posts move two rows.
    // PostLoadPreset fixes its item at the call.
    Post([this] { LoadNextPreset(); }, mode);
}

void TV4BrowserController::PostPreviousPreset(PostMode mode) {
    Post([this] { LoadPreviousPreset(); }, mode);
}

void TV4BrowserController::LoadPresetAtIndex(std::size_t row, PostMode mode) {
    MV::DB::Item item;
    {
        // Must end before the post: with PostMode::Now the load runs inside that call and takes
        // stateLock again.
        std::lock_guard hold(stateLock);
        if (row < results.Size()) item = results[row].item;
    }
    if (item.IsValid()) PostLoadPreset(item, mode);
}

void TV4BrowserController::LoadPresetByNumber(int number, PostMode mode) {
    MV::DB::Item item;
    {
        std::lock_guard hold(stateLock);
        for (const auto& entry : results.Entries()) {
            // Compares the shown number, not the row: among rows numbered 3, 5 and 7, number 5
            // loads the second.
            if (entry.order == number) {
                item = entry.item;
                break;
            }
        }
    }
    if (item.IsValid()) PostLoadPreset(item, mode);
}

void TV4BrowserController::PostPresetStep(int step) noexcept {
    // Added to the steps not yet taken, so quick presses are not lost. The wake follows, when
    // there is something to find.
    postedSteps.fetch_add(step, std::memory_order_acq_rel);
    WakeWorker();
}

void TV4BrowserController::PostProgramChange(int program) noexcept {
    // Replaces a program not yet taken. A negative number counts as none.
    postedProgram.store(program, std::memory_order_release);
    WakeWorker();
}

// The state's parts.

void TV4BrowserController::OnStateRestored() {
    const std::optional<MV::DB::TagPath> kept = instrument.GetActiveTagPath();
    if (!kept || kept->GetDepth() == 0) return;
    PostToGuiThread(
        [this, path = *kept] {
            // Decided when the task runs, since a form may have come or gone after the post.
            if (!OnWorker() && view != nullptr)
                view->SetActiveTagPath(path);
            else
                RefreshResults();
        },
        false);
}

MV::DB::TagPath TV4BrowserController::GetActiveTagPath() const {
    if (view != nullptr && !OnWorker()) return view->GetActiveTagPath();
    return instrument.GetActiveTagPath().value_or(MV::DB::TagPath{});
}

void TV4BrowserController::KeepActiveTagPath(const MV::DB::TagPath& path) {
    // Depth 0 is stored as no path, which RefreshResults takes as the list of all rack presets.
    instrument.SetActiveTagPath(path.GetDepth() > 0 ? std::optional(path) : std::nullopt);
}

// Facade.

bool TV4BrowserController::GetItemName(MV::DB::Item item, std::u16string& out) const {
    // An invalid item does not reach the library and leaves out untouched; the getters below do
    // the same.
    return item.IsValid() && library.GetItemString(item, kName, out);
}

bool TV4BrowserController::GetItemComment(MV::DB::Item item, std::u16string& out) const {
    return item.IsValid() && library.GetItemString(item, kComment, out);
}

bool TV4BrowserController::GetItemAuthor(MV::DB::Item item, std::u16string& out) const {
    return item.IsValid() && library.GetItemString(item, kAuthor, out);
}

bool TV4BrowserController::GetItemModificationDate(MV::DB::Item item, std::u16string& out) const {
    return item.IsValid() && library.GetItemString(item, kModificationDate, out);
}

std::vector<std::u16string> TV4BrowserController::GetItemValues(MV::DB::Item item) const {
    return item.IsValid() ? library.GetItemTags(item) : std::vector<std::u16string>{};
}

void TV4BrowserController::GetCurrentPresetName(std::u16string& out) const {
    if (std::u16string name = instrument.GetCurrentPresetName(); !name.empty()) {
        out = std::move(name);
        return;
    }
    const MV::DB::Item item = GetCurrentItem();
    // With neither an instrument name nor a valid item, out keeps what the caller had in it.
    if (item.IsValid()) (void)library.GetItemString(item, kName, out);
}

} // namespace MV::TAV::GUI
