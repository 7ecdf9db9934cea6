#pragma once
// The editor's share of an instance: what outlives the editor window (scroll position, the arrangement), the refresh
// request the model raises, the busy and menu flags, and the held output peaks the engine raises and the meters
// read and reset. The windows themselves come with the editor.
//
// Threads: the peaks are raised by the audio thread; the refresh request may be raised from any thread; the rest
// belongs to the GUI thread.

#include "dsp/base/Peak.h"
#include "gp/xml/XmlDocument.h"
#include "rack/database/Database.h"

#include <atomic>

namespace MV::TAV::GUI {
class UIDatabaseBase;
}

namespace MV::TAV::DB {

// The open editor's panel arrangement (panels shown, window size, preferences page), which the instance's state
// carries inside the "uidatabase" element.
class EditorLayout {
public:
    virtual void WriteLayout(GP::XmlNode& parent) const = 0;
    // Elements that are absent leave the arrangement as it is.
    virtual void ReadLayout(const GP::XmlNode& parent) = 0;

protected:
    ~EditorLayout() = default;
};

class UIDatabase : public DatabaseOwner {
public:
    static constexpr int kPeakCount = 4; // input left, right; output left, right

    // Any thread, no allocation: the editor refreshes once at its next idle call.
    void RefreshUserInterface() { refreshPending.store(true, std::memory_order_release); }
    // GUI thread: true once per request.
    bool TakeRefreshRequest() { return refreshPending.exchange(false, std::memory_order_acq_rel); }
    [[nodiscard]] bool IsRefreshPending() const { return refreshPending.load(std::memory_order_acquire); }

    [[nodiscard]] bool IsBusy() const { return busy || loading; }
    void SetBusy(bool b) { busy = b; }
    void SetLoading(bool b) { loading = b; }
    [[nodiscard]] bool IsMenuOpen() const { return menuOpen; }
    void SetMenuOpen(bool open) { menuOpen = open; }

    // Who reads the held peaks. Each reader takes what was held since its own last take, so that the title bar and
    // the output stage's face, which read in the same tick, both see every peak.
    enum class PeakReader : int { Other = 0, TitleBar, OutputStage };
    static constexpr int kPeakReaders = 3;

    // Audio thread: raises the held peak.
    void RaisePeak(int index, float level);
    // GUI thread, the meters: the four peaks held since the reader's last take, which then starts again from zero.
    void TakePeaks(float (&out)[kPeakCount], PeakReader reader = PeakReader::Other);
    // Measuring the peaks costs a pass over every block, so the audio thread measures only while a meter reads:
    // once no read has come for kUnreadPeakSteps control steps (about a second and a half at 48 kHz) it stops, and
    // the next read starts it again, answering with what was held until then. A meter polls many times a second
    // and never sees the pause.
    static constexpr int kUnreadPeakSteps = 512;
    // Audio thread, once per control step.
    void CountPeakStep() {
        if (unreadPeakSteps.load(std::memory_order_relaxed) < kUnreadPeakSteps)
            unreadPeakSteps.fetch_add(1, std::memory_order_relaxed);
    }
    // Audio thread: whether the block's peaks need measuring.
    [[nodiscard]] bool PeaksWanted() const {
        return unreadPeakSteps.load(std::memory_order_relaxed) < kUnreadPeakSteps;
    }

    [[nodiscard]] int GetScrollPosition() const { return scrollPosition; }
    void SetScrollPosition(int y) { scrollPosition = y < 0 ? 0 : y; }

    // The open editor's window side; null while the instance has no editor.
    [[nodiscard]] GUI::UIDatabaseBase* GetUserInterface() const { return userInterface; }
    void SetUserInterface(GUI::UIDatabaseBase* ui) { userInterface = ui; }

    // The open editor's arrangement; null when the editor goes. An editor that comes takes the arrangement last
    // read or left; one that goes leaves its own, which the state then carries until the next editor comes.
    void SetEditorLayout(EditorLayout* layout);

    // The "uidatabase" element.
    void Write(GP::XmlNode& parent) const;
    // Values that are absent or not numbers keep their current state.
    void Read(const GP::XmlNode& parent);

private:
    std::atomic<bool> refreshPending{false};
    std::atomic<float> peaks[kPeakCount] = {};
    DSP::PeakReaders<kPeakCount, kPeakReaders> peakReaders;
    std::atomic<int> unreadPeakSteps{0};
    bool busy = false;
    bool loading = false;
    bool menuOpen = false;
    int scrollPosition = 0;
    // The attribute of states of before, carried as read: the editor's live page is the arrangement's (its form
    // manager's flag, in the layout's element).
    bool liveMode = false;
    GUI::UIDatabaseBase* userInterface = nullptr;
    EditorLayout* editorLayout = nullptr;
    // While no editor is open: the arrangement's elements, children of the root.
    GP::XmlDocument keptLayout;
};

} // namespace MV::TAV::DB
