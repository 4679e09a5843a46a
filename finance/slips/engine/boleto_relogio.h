#pragma once
#include <QDateTime>
#include <functional>

namespace finance::slips {

// The engine's clock: the system clock unless a test set its own (an empty function gives the system's back).
QDateTime agoraBoleto();
void definirRelogioBoleto(std::function<QDateTime()> relogio);

} // namespace finance::slips
