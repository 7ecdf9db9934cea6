#pragma once
// The face the instrument shows to the preset library. The preset manager, its banks and the browser reach the
// instrument's sound and presets only through it: they make presets here, have the current sound written into one
// and have one loaded into the rack. Everything that touches the rack is the instrument's.
//
// Threads: the calls come from the main thread or the library's worker, never from the audio thread; a load is
// applied to the running rack between blocks.

#include "presets/library/Preset.h"

#include <memory>
#include <string>

namespace MV::PM::MGR {

class Synth {
public:
    // The product name the instrument passes.
    static constexpr const char* kProductName = "Tolvar 4";

    explicit Synth(std::string productName = kProductName)
        : productName_(std::move(productName)) {}
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;
    virtual ~Synth();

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

    [[nodiscard]] const std::string& GetProductName() const { return productName_; }

private:
    std::string productName_;
};

} // namespace MV::PM::MGR
