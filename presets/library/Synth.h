#pragma once
// The face the instrument shows to the preset library. The preset manager, its banks and the browser reach the
// instrument's sound and presets only through it: they make presets here, have the current sound written into one
// and have one loaded into the rack. Everything that touches the rack is the instrument's.
//
// Threads: the calls come from the main thread or the library's worker, never from the audio thread; a load is
// applied to the running rack between blocks.

#include "gp/xml/XmlDocument.h"
#include "presets/library/Preset.h"
#include "presets/sound/SoundInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace MV::TAV::GUI {
class TV4BrowserController;
}

namespace MV::PM::MGR {

class TV4BrowserManager;
class PresetManager;

class Synth {
public:
    // The product name the instrument passes.
    static constexpr const char* kProductName = "Tolvar 4";

    explicit Synth(std::string productName = kProductName);
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    // Commits the sound library, then deletes the browser manager and its controller.
    virtual ~Synth();

    // Once, at the instrument's initialisation: the browser manager over the user's content folders (the sound
    // database, the rack presets' sounds folder, the component presets). The instrument's version also has the
    // manager make its controller and attaches it to the instance's hub.
    virtual void CreateBrowserManager();
    // Null before CreateBrowserManager.
    [[nodiscard]] TV4BrowserManager* GetBrowserManager() const { return browserManager_.get(); }
    // The instance's banks, made on first use: the bank files of the preset manager's folder (the setting, else
    // "Banks" in the user's content folder, made when missing). They live as long as the instance, with their
    // history, so that the editor finds them as it left them. GUI thread only.
    [[nodiscard]] PresetManager& GetPresetManager();
    // The manager's controller; only after HasBrowserController answered true.
    [[nodiscard]] TAV::GUI::TV4BrowserController& GetBrowserController() const;
    [[nodiscard]] bool HasBrowserController() const;

    // A new empty preset; null when it cannot be allocated.
    [[nodiscard]] virtual std::unique_ptr<Preset> CreatePreset();
    // Restores the rack from a stream in the preset content layout. False, the rack as it was, for a stream that
    // is not a whole preset or a rack it cannot take.
    [[nodiscard]] virtual bool ReadState(GP::Stream& stream) = 0;
    // Writes the current sound into the stream in the preset content layout, taking the preset's properties (its
    // name, attributes, rating); the preset's state becomes the current rack's. False when it could not be written.
    [[nodiscard]] virtual bool WriteState(GP::Stream& stream, Preset& preset) = 0;
    // Loads the preset's rack state into the rack; answers the preset, or null when it was not loaded (the rack is
    // then as it was).
    virtual Preset* LoadPreset(Preset& preset) = 0;
    virtual void OnPresetListChanged() {}
    // -1 without a rack, else 1 when the rack has unsaved changes, 0 otherwise.
    [[nodiscard]] virtual int IsRackModified() const { return -1; }
    [[nodiscard]] virtual bool AcceptsBankProduct(const std::u16string& product, int version) const = 0;
    [[nodiscard]] virtual std::u16string GetProductText() const = 0;
    [[nodiscard]] virtual int GetProductVersion() const = 0;
    virtual void RefreshSoundDatabase() {}
    virtual void MarkRackSaved() {}

    // How often the rack's whole sound has been replaced: a preset loaded by any page, a saved state restored, a
    // load undone. Any thread. The banks compare it with the count after their own load to know that their preset
    // still plays.
    [[nodiscard]] std::uint64_t GetSoundReplacements() const {
        return soundReplacements_.load(std::memory_order_acquire);
    }
    // The bank preset the instrument plays was renamed or edited, or the rack was just stored into it: the current
    // sound takes its name, author and notes, and a library item that named the sound before no longer does.
    virtual void OnPlayingPresetChanged(const Preset& /*preset*/) {}
    // The preset takes the current sound's name, author and notes; its rack state stays as it is.
    virtual void DescribeCurrentSound(Preset& /*preset*/) const {}

    // What the library's sound files need of the rack. The state document of the rack as it is now; false when it
    // could not be written.
    [[nodiscard]] virtual bool WriteStateChunk(GP::XmlDocument& /*document*/) const { return false; }
    // Restores the rack from a state document, with asUndoStep as one step of the undo history; false, the rack as
    // it was and error set, for a document it cannot take. Applied between blocks: the audio thread never waits.
    [[nodiscard]] virtual bool ReadStateChunk(const GP::XmlDocument& /*document*/, std::u16string& error,
                                              bool /*asUndoStep*/) {
        error = u"This instrument cannot load sounds.";
        return false;
    }
    // The sound info of the current preset, and a new one for it after a load.
    [[nodiscard]] virtual PRS::TVSoundInfo GetSoundInfo() const { return {}; }
    virtual void SetSoundInfo(const PRS::TVSoundInfo& /*info*/) {}

    [[nodiscard]] const std::string& GetProductName() const { return productName_; }

protected:
    // Called by a load that replaced the whole sound, once it took.
    void CountSoundReplaced() { soundReplacements_.fetch_add(1, std::memory_order_acq_rel); }
    // The base's manager with folders of the caller's choosing (tests, the command line's library).
    void SetBrowserManager(std::unique_ptr<TV4BrowserManager> manager);

private:
    std::string productName_;
    std::unique_ptr<TV4BrowserManager> browserManager_;
    std::unique_ptr<PresetManager> presetManager_;
    std::atomic<std::uint64_t> soundReplacements_{0};
};

} // namespace MV::PM::MGR
