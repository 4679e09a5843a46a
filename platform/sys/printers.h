#pragma once
#include <QStringList>
#include <functional>

namespace sys {

// Names of the installed printers, in the system's order.
QStringList printerNames();
// Replaces the system's printer list (tests); an empty function restores it.
void setPrinterNamesSource(std::function<QStringList()> source);

} // namespace sys
