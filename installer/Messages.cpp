/*
 * Widens the UTF-8 failure text, prefixes it and shows it, ignoring the answer.
 */
#include "installer/Messages.h"

#include "gp/system/MessageBox.h"
#include "gp/text/Convert.h"

namespace MV::INSTALLER {

void ShowFatal(std::string_view text) {
    (void)GP::ShowMessageBox(u"FATAL ERROR: " + GP::Utf8ToWString(text), GP::MessageButtons::Ok);
}

} // namespace MV::INSTALLER
