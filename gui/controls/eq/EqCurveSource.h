#pragma once
// What the equaliser curve controls ask of an equaliser's audio unit on the GUI thread: the response as one height
// per pixel column, whether it changed since it was last drawn, and for the graphic equaliser the borders of its
// bands. The unit answers from its parameters' values, never from the processing object the audio thread runs.

namespace MV::TAV::GUI {

class EqCurveSource {
public:
    virtual ~EqCurveSource() = default;
    // `width` heights in pixels above the bottom of a widget `height` pixels high; the settings drawn are kept.
    virtual void GetResponseCurve(int* columns, int width, int height) = 0;
    // True when a setting differs from the last curve drawn, and before the first one.
    [[nodiscard]] virtual bool HasResponseChanged() const = 0;
    // Units with bands: their nine borders in columns of a widget `width` wide (the outer ones may lie outside).
    [[nodiscard]] virtual bool HasBandLayout() const { return false; }
    virtual void GetBandEdges(int* edges, int width) {
        (void)edges;
        (void)width;
    }
    [[nodiscard]] virtual bool HasBandLayoutChanged() const { return false; }
};

} // namespace MV::TAV::GUI
