#pragma once
// The TX2 text of a service note (NFSe), the same in both managers: the standard layout "TecnoNFSe" (one RPS
// group summing up the service items) or the city of Birigui's (the RPS group, then the invoices when the note
// has two or more titles, one group per service item and the e-mail lines).
#include "edoc/api/implements_edoc.h"
#include <QString>

namespace edoc {

// One rule for the layout everywhere (the text, its queries, the batch header, the key step): the
// company's city, trimmed and upper-cased, is "BIRIGUI".
bool layoutBirigui(const QString& cidade);

// What the window gives the builder: the company's city (Q_Parametros) and the printer of its rule
// (impressoraEdocNFe: the native one, or the server one with its printer list).
struct ContextoTX2NFSe {
    QString cidade;
    QString impressora;
};

// Builds the text of nfse.id_nota into a new nfse.NFe and stores it in arquivo_tx2 (its store's errors
// dropped). A failing query raises the database's error.
void gerarNFSe(TNFe& nfse, const ContextoTX2NFSe& contexto);
// "IMPRESSORA=" + the printer, when it is not blank.
void gerarImpressoraNFSe(TNFe& nfse, const QString& impressora);
// The recipient's and the carrier's addresses ("," made ";"): both "EmailDestinatario=" and "EmailCCo=",
// or the one there is as "EmailDestinatario="; then the subject and the text. No address: no line.
void gerarEmailNFSe(TNFe& nfse);

} // namespace edoc
