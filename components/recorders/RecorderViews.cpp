/*
 * Puts up file dialogs and user messages for the recorder views, translating the English text
 * first. A view with a user interface runs the dialog through it; without one the dialog runs with
 * no owner.
 */
#include "components/recorders/RecorderViews.h"

#include "components/framework/ComponentUI.h"
#include "gp/locale/TranslationTable.h"
#include "gp/system/UserMessages.h"
#include "rack/databases/UIDatabaseBase.h"

namespace MV::TAV::COMP {

bool ChooseFile(const ComponentUI& view, UIA::FileDialog& dialog, UIA::FileDialog::Mode mode, const char* title) {
    dialog.SetTitle(GP::GetApplicationTranslationTable().TranslateW(title));
    const GUI::UIDatabaseBase* ui = view.GetUserInterface();
    return ui != nullptr ? ui->RunFileDialog(dialog, mode) : dialog.Run(mode, nullptr);
}

void TellUser(const char* message) {
    (void)GP::QueueUserMessage(GP::GetApplicationTranslationTable().TranslateW(message));
}

} // namespace MV::TAV::COMP
