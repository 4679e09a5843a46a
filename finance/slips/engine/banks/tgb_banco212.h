/*
 * Declares a rule that replaces the name and slip layout of RegraAgenciaCarteiraConvenio and keeps
 * its digit and free field.
 */
#pragma once
#include "finance/slips/engine/banks/bank_rule_families.h"

namespace finance::slips {

class TgbBanco212 : public RegraAgenciaCarteiraConvenio {
public:
    QString GetNomeBanco() const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace finance::slips
