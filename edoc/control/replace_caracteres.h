#pragma once
// Accented letters of a server's reply as plain ones, "º" and "ª" as points (the resolve of the point of
// sale's coupons and the CF-e SAT sender). Lower-case letters with a diaeresis are kept.
#include <QString>

namespace edoc {

QString ReplaceCaracteres(const QString& valor);

} // namespace edoc
