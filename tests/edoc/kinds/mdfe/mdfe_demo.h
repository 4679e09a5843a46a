// The demo manifests 601 and 602 (company 1) back in typing with their own keys of today, whatever a test before
// left: what the MDFe suites of both managers start from.
#pragma once
#include <QString>

namespace edoctest {

inline const char* const cnpjDemo = "11.222.333/0001-81";

// forma: the emission form of the keys (the 35th digit).
inline QString sqlMDFesDemoEmDigitacao(int forma = 1)
{
    return QStringLiteral(
               "UPDATE talmo_fis.mdfe SET situacao = 'D', forma_emissao = 1, serie = 1, numero_mdfe = id_mdfe,"
               " chave_acesso = demonstracao.chave_acesso(50, current_date, '%1', 58, 1, id_mdfe, %2, id_mdfe),"
               " numero_protocolo = NULL, data_autorizacao = NULL, usuario_transmissao = NULL, arquivo_mdfe = NULL,"
               " arquivo_tx2 = NULL, contingencia_data = NULL, contingencia_justificativa = NULL,"
               " informacao_complementar = 'MANIFESTO DE DEMONSTRACAO', sequencial_romaneio = NULL,"
               " numero_protocolo_cancelamento = NULL, justificativa_cancelamento = NULL, xml_cancelamento = NULL,"
               " data_cancelamento = NULL, usuario_cancelamento = NULL, data_encerramento = NULL,"
               " numero_protocolo_encerramento = NULL, usuario_encerramento = NULL, xml_encerramento = NULL"
               " WHERE id_mdfe IN (601, 602)")
        .arg(QLatin1String(cnpjDemo))
        .arg(forma);
}

} // namespace edoctest
