#pragma once
// A panel of the sound library page takes a new height: the control and the form it embeds, each only when it
// differs, so that an unchanged layout redraws nothing.

#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Forms/Form.h"

namespace MV::TAV::GUI {

inline void SetPanelHeight(MGL::SubFormControl& panel, std::int32_t height) {
    GP::Rect own = panel.GetBounds();
    if (own.Height() != height) {
        own.bottom = own.top + height;
        panel.SetBounds(own);
    }
    if (MGL::Form* form = panel.GetEmbeddedForm(); form != nullptr && form->GetSize().height != height)
        form->SetSize({form->GetSize().width, height});
}

} // namespace MV::TAV::GUI
