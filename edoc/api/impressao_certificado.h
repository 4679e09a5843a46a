#pragma once
// The sanitary-certificate and transit-guide dialog TF_Rel_Nota_Avulsa_Certificado_Inspecao, which the
// managers' "Certificados" button opens for each selected note.
#include "frame/api/creation_point.h"
#include <QString>

namespace db {
class Dataset;
}
namespace ui {
class Form;
}

namespace edoc {

// The outgoing invoice printed and the company data of the manager's selected note.
struct NotaCertificado {
    double SequencialNotaSaida = 0; // SEQUENCIAL_NOTA_SAIDA
    double NotaSaida = 0;           // NOTA_SAIDA, the invoice's number
    int CodigoEmpresa = 0;
    QString Cidade;      // the selected note's CIDADE
    QString NomeEmpresa; // the selected note's NOME_EMPRESA
};

// From the current row of a dataset with SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CIDADE and
// NOME_EMPRESA (the managers' selected note).
NotaCertificado notaCertificado(const db::Dataset& linha);

// Created with its owner and the invoice; the caller shows it modally and releases it.
frame::CreationPoint<ui::Form*, ui::Form*, const NotaCertificado&>& certificadoInspecaoCreation();
// The dialog for an outgoing invoice by its SEQUENCIAL_NOTA_SAIDA with its company's city and name, shown
// modally and released (the host's entry); an unknown invoice is an error.
void MostraCertificadoInspecao(double SequencialNotaSaida);

} // namespace edoc
