#pragma once
// What the foot-controller sources need of the instance's foot-controller manager: its control values (switches
// 0..8, the pedal 11) and the lamp and display values it computes (lamps 0..8, the display number 12). The manager's
// audio data implements it; every call may come from another thread than the audio thread.

namespace MV::TAV::COMP {

// Manager control indices.
constexpr int kManagerControlCount = 13;
constexpr int kManagerPedal = 11;
constexpr int kManagerDisplay = 12;

// Where a source's changes go.
class FootControlSink {
public:
    // force: a value equal to the stored one is passed on anyway (the hardware interfaces repeat on purpose).
    virtual void SetControlFromHardware(int index, float value, bool force) = 0;

protected:
    ~FootControlSink() = default;
};

class StompelManagerLink : public FootControlSink {
public:
    [[nodiscard]] virtual float GetControlValue(int index) const = 0;
    [[nodiscard]] virtual float GetLEDValue(int index) const = 0;
    virtual void ClearValues() = 0;
    // Whether an interface reports its hardware as the one that drives this instance.
    virtual void SetHardwareActive(bool active) = 0;

protected:
    ~StompelManagerLink() = default;
};

} // namespace MV::TAV::COMP
