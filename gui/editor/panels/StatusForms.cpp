/*
 * Puts text on label controls for two forms: a message box that keeps its label pointer from
 * OnLoaded, and a strip that looks its label up on each timer tick and writes the engine's load
 * into it.
 */
#include "gui/editor/panels/StatusForms.h"

#include "gui/editor/panels/PanelSupport.h"

#include "mgl/src/Controls/LabelControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace MV::TAV::GUI {

void StatusOverlayForm::OnLoaded() {
    MGL::Form::OnLoaded();
    textLabel = ControlAs<MGL::LabelControl>(*this, kTextLabelId);
}

void StatusOverlayForm::SetText(const std::u16string& text) {
    // Text set before OnLoaded is dropped, as there is no label yet.
    if (textLabel != nullptr) textLabel->SetText(text);
}

std::u16string StatusOverlayForm::GetText() const {
    return textLabel != nullptr ? std::u16string(textLabel->GetText()) : std::u16string();
}

void StatusBar::OnTimer(std::int32_t /*elapsed*/) {
    UpdateLoad();
}

void StatusBar::UpdateLoad() {
    const DB::Database* db = GetDatabase();
    auto* label = ControlAs<MGL::LabelControl>(*this, kLoadLabelId);
    if (db == nullptr || label == nullptr) return;
    const DB::EngineControl* engine = db->GetEngine();
    const float load = engine != nullptr ? engine->GetLoad() : 0.0f;
    char buffer[16];
    // A load of 7.6 gives two spaces and 8%. NaN and infinity become 0, and the clamp to 999 keeps
    // the text to four characters, inside the buffer.
    std::snprintf(buffer, sizeof buffer, "%3.0f%%", std::isfinite(load) ? std::clamp(load, 0.0f, 999.0f) : 0.0f);
    std::u16string text;
    for (const char* c = buffer; *c != '\0'; ++c)
        text.push_back(static_cast<char16_t>(*c));
    label->SetText(text);
}

} // namespace MV::TAV::GUI
