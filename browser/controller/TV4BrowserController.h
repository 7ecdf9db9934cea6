#pragma once
// The preset browser's single point of control, one per instance. It lives with the instrument, not with the
// editor: the editor's browser form is attached at each opening and let go at closing, and everything that does
// not need the form (loading by item, number, next and previous, saving, tagging, undo) works without it.
//
// Threads. The controller's worker "TV4BrowserControllerThread" runs queued library work in order, and the host's
// program changes that the audio thread posts; it sleeps until one of them or a stop wakes it. GUI work (loads asked
// for from other threads, status, panels) goes to the GUI thread's timer while a form is attached and synchronised, and
// to the worker otherwise. Nothing is dropped, and every wait ends when the controller stops or the form goes.

#include "browser/controller/BrowserLinks.h"
#include "browser/controller/BrowserQuery.h"
#include "browser/controller/PresetLibrary.h"
#include "components/modulators/footcontrollers/FootControllerLinks.h"
#include "engine/audio/PresetSelectionSink.h"
#include "gp/signals/EventSignaling.h"
#include "gp/threads/Thread.h"
#include "rack/databases/AELayer.h"
#include "rack/undo/UndoBuffer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace MV::TAV::GUI {

// How a call that may come from another thread is carried out.
enum class PostMode : int {
    Now = 0,       // on the calling thread
    GuiThread = 1, // on the GUI thread while a form is attached, else on the worker
    Worker = 2,    // queued on the worker
};

class TV4BrowserController final : public PM::UndoSubscriber,
                                   public AUDIO::PresetSelectionSink,
                                   public DB::PresetStepSink,
                                   public COMP::PresetNumberSource {
public:
    using Task = std::function<void()>;

    static constexpr const char* kThreadName = "TV4BrowserControllerThread";

    // Starts the worker. The library and the instrument outlive the controller.
    TV4BrowserController(PresetLibrary& library, BrowserInstrument& instrument);
    // The same, owning both.
    TV4BrowserController(std::unique_ptr<PresetLibrary> library, std::unique_ptr<BrowserInstrument> instrument);
    ~TV4BrowserController() override;
    TV4BrowserController(const TV4BrowserController&) = delete;
    TV4BrowserController& operator=(const TV4BrowserController&) = delete;

    // Emitted with the new current item after a load or a save; on the thread that did it.
    GP::EventSignaling<MV::DB::Item> PresetChanged;
    GP::EventSignaling<> NewPresetStarted;
    // The result list or the current item changed.
    GP::EventSignaling<> ResultsChanged;

    // The editor's form, for as long as the returned connection lives (GUI thread). Attaching a second form
    // replaces the first; the connection may outlive the controller.
    struct ViewAnchor;
    class ViewConnection {
    public:
        ViewConnection() = default;
        ViewConnection(ViewConnection&& other) noexcept = default;
        ViewConnection& operator=(ViewConnection&& other) noexcept;
        ~ViewConnection() { Release(); }
        void Release();
        [[nodiscard]] bool IsAttached() const { return anchor != nullptr; }

    private:
        friend class TV4BrowserController;
        ViewConnection(std::shared_ptr<ViewAnchor> a, std::uint64_t g)
            : anchor(std::move(a))
            , generation(g) {}
        std::shared_ptr<ViewAnchor> anchor;
        std::uint64_t generation = 0;
    };
    [[nodiscard]] ViewConnection AttachView(BrowserView& view);
    [[nodiscard]] bool HasView() const { return viewAttached.load(std::memory_order_acquire); }
    // From now on GUI work goes to the GUI thread's timer while a form is attached (the first synchronisation).
    void SetSynchronised() { synchronised.store(true, std::memory_order_release); }
    [[nodiscard]] bool IsSynchronised() const { return synchronised.load(std::memory_order_acquire); }
    // GUI thread, from the editor's timer: runs the GUI work that waits. Answers whether any ran.
    bool RunPendingGuiTasks();

    // Worker and hand-off.
    void QueueTask(Task work, Task completion = {});
    // With wait the call returns once the task ran, or the controller stops, or the form went.
    void PostToGuiThread(Task task, bool wait);
    // Waits until every task queued so far ran; false on time-out. For callers that must see the work done.
    [[nodiscard]] bool WaitUntilIdle(int milliseconds);

    // Loading and navigation. Each load is one undo step "Load Preset".
    void LoadPreset(MV::DB::Item item);
    void LoadNextPreset();
    void LoadPreviousPreset();
    void PostLoadPreset(MV::DB::Item item, PostMode mode);
    void PostNextPreset(PostMode mode);
    void PostPreviousPreset(PostMode mode);
    void LoadPresetAtIndex(std::size_t row, PostMode mode);
    // The first row whose shown number equals the number; no match does nothing.
    void LoadPresetByNumber(int number, PostMode mode);
    // PresetSelectionSink: the audio thread's program change, taken by the worker.
    void PostProgramChange(int program) noexcept override;
    // A sound loaded from elsewhere (the bank page) is none of the library's items: the current item is forgotten,
    // as after a new preset, so that the shown number, the comment and the list's mark name no other sound.
    void OnPresetReplaced() override;
    // PresetStepSink: a controller's press (a foot switch) on the audio thread, taken by the worker: the preset that
    // many rows on (or back), wrapping.
    void PostPresetStep(int step) noexcept override;
    // PresetSelectionSink: a restored state's "active-tag-path" is selected in the form (on the GUI thread) when one
    // is attached; without a form the list follows it. A state without the path changes nothing.
    void OnStateRestored() override;
    // PresetNumberSource: the shown number of the current preset, read from any thread.
    [[nodiscard]] std::optional<int> CurrentPresetNumber() const override;

    // The current preset and the result list.
    [[nodiscard]] MV::DB::Item GetCurrentItem() const;
    // The form's list (GUI thread), shown numbers included. The controller keeps it when the form goes.
    void SetResults(TV4BrowserQueryResults results);
    [[nodiscard]] TV4BrowserQueryResults GetResultOrdering() const;
    // The presets under the state's selected tag path (all rack presets without one), numbered from 0 in their
    // stored order: the list of an instance whose editor never opened, and after the library changed while no
    // form is attached.
    void RefreshResults();
    [[nodiscard]] int GetResultIndexOf(MV::DB::Item item) const;
    [[nodiscard]] int GetResultNumber(std::size_t row) const;
    [[nodiscard]] int GetCurrentResultNumber() const;
    [[nodiscard]] bool IsBusy() const { return busy.load(std::memory_order_acquire); }

    // The selected tag path: the form's while it is attached, else the one the state keeps. The instrument's state
    // keeps the current preset's texts and this path ("metadata", "active-tag-path"): the controller sets them
    // there at each load, save and new preset.
    [[nodiscard]] MV::DB::TagPath GetActiveTagPath() const;
    // The form's tag tree chose a path (GUI thread): the state keeps it for the host's next save and the next
    // opening; depth 0 keeps none.
    void KeepActiveTagPath(const MV::DB::TagPath& path);
    // The tag paths the form has selected for the current preset, kept with it in the instrument's state.
    void SetSelectedTagPaths(const std::vector<MV::DB::TagPath>& paths) { instrument.SetSelectedTagPaths(paths); }

    // Facade.
    [[nodiscard]] bool GetItemName(MV::DB::Item item, std::u16string& out) const;
    [[nodiscard]] bool GetItemComment(MV::DB::Item item, std::u16string& out) const;
    [[nodiscard]] bool GetItemAuthor(MV::DB::Item item, std::u16string& out) const;
    // The date text stored with the item when it was last saved.
    [[nodiscard]] bool GetItemModificationDate(MV::DB::Item item, std::u16string& out) const;
    // The item's tags, the exact tag path texts in the order the item keeps them.
    [[nodiscard]] std::vector<std::u16string> GetItemValues(MV::DB::Item item) const;
    // The instance's current sound's name (a preset the bank page loaded included), else the current item's.
    void GetCurrentPresetName(std::u16string& out) const;
    [[nodiscard]] int GetItemRating(MV::DB::Item item) const { return library.GetPresetRating(item); }
    void SetItemRating(MV::DB::Item item, int rating) { library.SetPresetRating(item, rating, true); }
    [[nodiscard]] PresetLibrary& GetLibrary() { return library; }

    // Searching (GUI thread).
    void ClearQuery() { queryRecord = {}; }
    void AddTagCondition(const std::u16string& pathText, int kind, int mode);
    void AddTagSetCondition(const std::vector<std::u16string>& pathTexts, int kind, int innerMode, int outerMode);
    void AddTextSearch(const std::u16string& text);
    [[nodiscard]] const BrowserQuery& GetQuery() const { return queryRecord; }
    // Item kind 1 rack presets, 2 component presets, else any; the callback gets the filled results.
    void RunQuery(TV4BrowserQueryResults& results, const std::function<void(TV4BrowserQueryResults*)>& callback,
                  int itemKind, const std::u16string& pathText);
    // Every row of the form's list stores its row index as its order number under the path.
    void StoreResultOrder(const MV::DB::TagPath& path, bool commit);

    // Undoable edits of the library, each one step.
    void SetPresetOrder(const TV4BrowserQueryResults& ordering);
    // The preset's sound file and item go; undo brings both back with the preset's tags and places. A preset
    // without a file of its own (one of the previous version's) leaves the library without a step.
    void DeletePreset(MV::DB::Item item, bool commit, bool notify);
    void AssignTag(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify);
    void AssignTagToItems(const std::vector<std::pair<MV::DB::Item, std::uint32_t>>& items, const MV::DB::TagPath& path,
                          bool commit, bool notify);
    void UnassignTag(MV::DB::Item item, const MV::DB::TagPath& path, bool commit, bool notify);
    void UnassignTagFromItems(const std::vector<std::pair<MV::DB::Item, std::uint32_t>>& items,
                              const MV::DB::TagPath& path, bool commit, bool notify);

    // The tag hierarchy. Undoable, adding gives only the leaf level and removing takes every path below along,
    // each one step that puts back exactly the presets' tags and orders; otherwise adding gives the missing parents
    // too and nothing is recorded.
    // A path with a level whose name is not usable (CheckPresetName: empty, a tab or a separator) is refused.
    void AddTag(const MV::DB::TagPath& path, bool undoable);
    void RemoveTag(const MV::DB::TagPath& path, bool undoable, bool commit, bool notify);
    // The tags one level below a path, in the hierarchy's order: kind 1 below "RP://", 2 below "CP://"; any other
    // kind leaves out untouched.
    void CollectTags(int kind, std::vector<std::u16string>& out) const;
    void CollectTags(const std::u16string& root, int kind, std::vector<std::u16string>& out) const;
    void CollectTags(const std::u16string& root, const std::u16string& first, int kind,
                     std::vector<std::u16string>& out) const;
    // A bank of component presets takes a new name (two paths of depth 3, the leaf a usable tag): its presets move
    // and their files follow; not undoable. The number of preset files rewritten, -1 when nothing was renamed.
    int RenameBank(const MV::DB::TagPath& oldPath, const MV::DB::TagPath& newPath);

    // Component presets (GUI thread): items under "CP://" with the levels category, the type's display name and
    // bank. The component box's list runs its queries into componentQueryResults.
    TV4BrowserQueryResults componentQueryResults;
    // The tags one level below: kind 0 the categories, 1 the types of the category, 2 the banks of the type. Sorted,
    // each name once.
    [[nodiscard]] std::vector<std::u16string> CollectTags(const std::u16string& category,
                                                          const std::u16string& component, int kind) const;
    [[nodiscard]] bool TagExists(const MV::DB::TagPath& path) const { return library.TagExists(path); }
    // A bank's name is a tag level and is written into its presets' files: the one check of a preset's name.
    [[nodiscard]] static bool IsUsableBankName(const std::u16string& name);
    // The type's new preset filed under the bank: its item, announced.
    void AddComponentPreset(const COMP::ComponentDescriptor& type, const std::u16string& name,
                            const std::u16string& bank);
    // The item under its new name (the stored preset's), the old one gone; invalid when refused.
    MV::DB::Item RenameComponentPreset(MV::DB::Item item, const std::u16string& storedName,
                                       const std::u16string& componentName, bool notify);
    // The stored preset of the item's type and name deleted (when the store holds one), then the item.
    void DeleteComponentPreset(MV::DB::Item item);
    void DeleteComponentPresetByName(const COMP::ComponentDescriptor& type, const std::u16string& name);
    // The item's type (the one value it holds on the type level); false, out untouched, when it holds not exactly
    // one.
    bool GetItemFirstLevelTag(MV::DB::Item item, std::u16string& out) const;
    // The bank of the type's preset of that name; false, out untouched, when there is no such item or not exactly one
    // bank.
    bool GetTV3ComponentPresetBank(const std::u16string& componentName, const std::u16string& presetName,
                                   std::u16string& out) const;
    [[nodiscard]] bool GetItemUrl(MV::DB::Item item, std::u16string& out) const;
    // Every change of the library's items and every stored ordering (with its tag path text), on the thread that made
    // it.
    [[nodiscard]] GP::ScopedConnection ConnectDatabaseChanged(std::function<void()> callback);
    [[nodiscard]] GP::ScopedConnection ConnectPresetOrderChanged(std::function<void(const std::u16string&)> callback);

    // Synchronisation, at the first opening of an editor (GUI thread): the user is told how many presets left the
    // library because their files are gone and how many expansion presets came in (since the instance's start), the
    // previous version's banks and templates are offered once (setting "ImportTV3Banks"), the sounds folder is
    // rescanned once (setting "RescanDatabase"), and GUI work runs on the editor's ticks from then on. Later calls
    // do nothing.
    void SynchronizeDatabase();
    // Asks whether to import the previous version's content when its folder is there; on a yes its banks and
    // component templates are imported on the worker. Whether anything was queued.
    bool ImportTV3Presets();
    // A folder's bank files, and a folder of component templates (filed under the bank name where they have none),
    // imported on the worker; nothing for a missing folder.
    bool ImportTV3Banks(const std::u16string& folder);
    bool ImportTV3ComponentPresets(const std::u16string& folder, const std::u16string& bankName);
    // A bank file dropped on the browser, imported on the worker; nothing for a missing file.
    bool ImportDroppedBank(const std::u16string& file);
    // The sounds folder rescanned, then every local component preset given an item, on the worker, the status
    // shown over the editor meanwhile.
    void RescanDatabase();
    // A sound file dropped on the browser, filed under the selected tag path (GUI thread).
    bool ImportDroppedSound(const std::u16string& file);
    // A question asked over the editor's form (GUI thread): the answer, kNotShown when there is no form to ask in.
    [[nodiscard]] std::int32_t Ask(const BrowserQuestion& question);
    // A status line over the editor; with wait the call returns once it is shown (or there is no editor).
    void ShowStatus(const std::u16string& text, bool wait);

    // Saving. An invalid item when the user kept the old file, the name is not usable or the file could not be
    // written; the reason has then been told.
    MV::DB::Item SavePreset(const std::u16string& name, const std::u16string& author, const std::u16string& comment,
                            int rating, const std::u16string& modificationDate,
                            const std::optional<std::vector<MV::DB::TagPath>>& tags = std::nullopt);
    void SaveCurrentPreset();
    MV::DB::Item RenamePreset(MV::DB::Item item, const std::u16string& newName, bool flag);
    void NewPreset();
    [[nodiscard]] std::u16string MakeUnusedPresetName(const std::u16string& name) const;
    bool SetItemAuthor(MV::DB::Item item, const std::u16string& text);
    bool SetItemComment(MV::DB::Item item, const std::u16string& text);
    void UpdateCurrentPresetItem();

    // UndoSubscriber.
    PM::UndoBuffer* GetUndoBuffer() override { return instrument.GetUndoBuffer(); }

private:
    class Worker;
    class LoadPresetCommand;
    friend class LoadPresetCommand;

    struct WorkerTask {
        Task work;
        Task completion;
    };

    void RunWorker();
    // Ends the worker's sleep; any thread, the audio thread included (lock-free: the word and its notify). Called
    // after what the worker is to find has been left for it.
    void WakeWorker() noexcept;
    // The first and the last step of a long operation on the worker.
    void OperationStarted();
    void OperationEnded();
    // A long operation on the worker: busy from its start to its end, its progress shown over the editor.
    void QueueLongOperation(std::function<void(const PresetLibrary::Progress&)> import);
    void TakePostedProgram();
    // A program change or preset steps the audio thread posted and the worker has not taken.
    [[nodiscard]] bool HasPostedInput() const {
        return postedProgram.load(std::memory_order_acquire) >= 0 || postedSteps.load(std::memory_order_acquire) != 0;
    }
    void DetachView(std::uint64_t generation);
    void SetCurrentItem(MV::DB::Item item);
    // The result row's item after (next) or before the item's, wrapping; invalid for an empty list.
    [[nodiscard]] MV::DB::Item Neighbour(MV::DB::Item from, bool next) const;
    void UpdateShownNumber();
    void Tell(BrowserQuestion question);
    [[nodiscard]] bool OnWorker() const { return std::this_thread::get_id() == workerId.load(); }
    void Post(Task task, PostMode mode);
    void Record(const std::u16string& groupName, std::vector<std::unique_ptr<PM::UndoCommand>> commands);
    void StoreResultOrderIfUnplaced(MV::DB::Item item);
    // The tags below the levels of a path of that depth (0 to 2) under the kind's root.
    void CollectTags(const std::u16string& root, const std::u16string& first, unsigned depth, int kind,
                     std::vector<std::u16string>& out) const;

    // Held when the controller owns them; declared first, so that they outlive everything that reaches them.
    std::unique_ptr<PresetLibrary> ownedLibrary;
    std::unique_ptr<BrowserInstrument> ownedInstrument;
    PresetLibrary& library;
    BrowserInstrument& instrument;

    // The form: written and read on the GUI thread; the flag tells other threads whether one is there.
    BrowserView* view = nullptr;
    std::shared_ptr<ViewAnchor> viewAnchor;
    std::uint64_t viewGeneration = 0;
    std::atomic<bool> viewAttached{false};
    std::atomic<bool> synchronised{false};
    std::atomic<bool> busy{false};

    BrowserQuery queryRecord;

    // The current item, the result list and the shown number: under stateLock.
    mutable std::mutex stateLock;
    MV::DB::Item currentItem;
    TV4BrowserQueryResults results;
    std::atomic<int> shownNumber{kNoPreset};

    // The worker's queue and the GUI queue: under queueLock.
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<WorkerTask> taskQueue;
    std::deque<Task> guiQueue;
    std::uint64_t guiPosted = 0, guiDone = 0;
    bool stopRequested = false;
    bool workerRunning = false;
    // The worker is carrying out something it took from the queues.
    bool workerActive = false;
    std::atomic<std::thread::id> workerId{};
    // The thread that attached the form: its timer runs the GUI work.
    std::atomic<std::thread::id> guiThreadId{};
    // The audio thread's latest program change, -1 none, and the preset steps not taken yet.
    std::atomic<int> postedProgram{-1};
    std::atomic<int> postedSteps{0};
    // The worker's wake: set by WakeWorker, cleared by the worker before it looks at what waits for it.
    std::atomic<std::uint32_t> workerWake{0};

    std::unique_ptr<Worker> worker;
    GP::ScopedConnection itemsChanged, orderingChanged;
};

} // namespace MV::TAV::GUI
