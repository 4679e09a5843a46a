#include "platform/sys/printers.h"
#include <QPrinterInfo>

namespace sys {

namespace {

std::function<QStringList()>& source()
{
    static std::function<QStringList()> s;
    return s;
}

} // namespace

QStringList printerNames() { return source() ? source()() : QPrinterInfo::availablePrinterNames(); }

void setPrinterNamesSource(std::function<QStringList()> s) { source() = std::move(s); }

} // namespace sys
