#pragma once
// The audio unit of an equaliser that shows its response as a curve: a plain unit made from its parameter table,
// with the operations the curve widget calls from the GUI thread on each update tick.
//
// The curve is computed on a model of the effect set from the parameters' own values: the live object belongs to
// the audio thread while a chain runs, and the knobs say what the sound is about to be. "Changed" means that a
// parameter differs from the values the last curve was drawn with.

#include "components/effects/eq/ResponseCurve.h"
#include "components/framework/ComponentAudio.h"
#include "gui/controls/eq/EqCurveSource.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace MV::TAV::COMP {

template <class D, const auto& Rows>
class CurveEqualizerAudio : public EffectAudio<D, Rows>, public GUI::EqCurveSource {
public:
    [[nodiscard]] bool IsResponseChanged() const { return Settings() != drawn; }
    [[nodiscard]] bool HasResponseChanged() const override { return IsResponseChanged(); }

protected:
    // Runs f(model) on a model of the effect, prepared for the instance's rate and set as the rows' parameters are.
    template <class F>
    void WithModel(F&& f) const {
        D model;
        (void)model.Initialize();
        const DB::Database* db = this->GetDatabase();
        model.Prepare(db != nullptr ? db->GetSampleRate() : kFallbackRate, DB::Database::kBlockSize);
        for (const auto& r : Rows) {
            const ParameterBase* p = this->FindParameterById(r.shortId);
            if (p == nullptr) continue;
            if (r.setFloat) (model.*r.setFloat)(p->GetValueFloat());
            if (r.setBool) (model.*r.setBool)(p->GetValueBool());
            if (r.setInt) (model.*r.setInt)(p->GetValueInt());
        }
        f(model);
    }
    // Draws the curve of magnitude(model, hz) and remembers the settings it shows.
    template <class Magnitude>
    void DrawCurve(int* columns, int width, int height, CurveColumn kind, Magnitude magnitude) {
        if (columns == nullptr || width <= 0 || height <= 0) return;
        WithModel([&](const D& model) {
            FillResponseCurve(columns, width, height, magnitude.RangeDb(model), kind,
                              [&](float hz) { return magnitude(model, hz); });
        });
        drawn = Settings();
    }
    // The normalised values of the rows' parameters, in row order.
    [[nodiscard]] std::vector<float> Settings(std::initializer_list<std::u16string_view> only = {}) const {
        std::vector<float> v;
        for (const auto& r : Rows) {
            if (only.size() != 0 && std::find(only.begin(), only.end(), r.shortId) == only.end()) continue;
            if (const ParameterBase* p = this->FindParameterById(r.shortId)) v.push_back(p->GetNormalized());
        }
        return v;
    }

private:
    static constexpr float kFallbackRate = 44100.0f;
    std::vector<float> drawn; // empty until the first curve: everything counts as changed
};

} // namespace MV::TAV::COMP
