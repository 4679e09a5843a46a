#pragma once
#include "finance/slips/engine/layouts/slip_tables.h"
#include <QDateTime>
#include <QString>

namespace finance::slips {

class TBoletoLayout;
class TgbTitulo;

// The layout of the title: bank 399 unregistered, 104, 021 (the codes as exact texts), else the general one.
layout::Variante LayoutDoTitulo(const TgbTitulo& titulo);

// "Tit" + own number + document number + the fourteen digits of the moment ("dd/MM/yyyy hh:mm:ss") + ".pdf";
// the two numbers with the characters file names do not allow replaced.
QString NomeArquivoPDF(const QString& nossoNumero, const QString& numeroDocumento, const QDateTime& agora);

// A new empty file in the user's private temporary folder under the name (its last component), or, when that is
// taken, under the name with "-1", "-2" ... before its extension: two slips written in one second, or the slips
// of two runs, never share a file. Raises sys::SystemError when no file can be made.
QString ReservaArquivoTemporario(const QString& nome);

// The first installed printer whose upper-cased name holds "PDF" becomes the layout's printer; none: it keeps
// its own.
void SelecionarImpressoraPdf(TBoletoLayout& layout);

} // namespace finance::slips
