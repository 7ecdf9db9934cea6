#pragma once
// Registers the bank page's form classes and control classes under the names its forms use.

namespace MV::TAV::GUI {

void RegisterBankPageClasses();

} // namespace MV::TAV::GUI
