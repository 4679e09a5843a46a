// The pending delivery stubs (ppRelatorio): the exit notes whose stub has not come back, of the clients of the
// shipments of list 14, grouped by client.
#include "edoc/printing/relatorio_pagina.h"

namespace edoc {

namespace {

using namespace relatorios;

// Exit notes of a permitted company whose sales parameters print pending stubs, of a client with a note in a
// shipment of list 14, no stub number back, not cancelled, out at least canhoto_pendente_dias days; those of
// sales orders (agent, the order's shipment) joined with those not invoiced automatically (their own shipment).
constexpr QStringView kRelatorio = uR"sql(
    WITH PENDENTES AS (
        SELECT S.SEQUENCIAL_NOTA_SAIDA, S.SEQUENCIAL_PEDIDO, S.SEQUENCIAL_ROMANEIO, S.ORIGEM,
               COALESCE(EN.NOME, N.NOME_DEST) CLIENTE, EN.CPF_CNPJ, N.NUMERO_DOCUMENTO, N.SERIE, N.CHAVE_ACESSO,
               N.DATA_EMISSAO, N.VALOR_TOTAL, E.RAZAO_SOCIAL EMPRESA
          FROM TALMO_MAT.NOTA_SAIDA S
          JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = S.CODIGO_EMPRESA
          JOIN TALMO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = S.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = S.ID_ENTIDADE
         WHERE S.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM TALMO.EMPRESAS_PERMITIDAS EP)
           AND PA.IMPRIME_CANHOTO_PENDENTE_FAT = 1
           AND S.ID_ENTIDADE IN (SELECT R.ID_ENTIDADE FROM TALMO_MAT.NOTA_SAIDA R
                                  WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 14))
           AND NOT EXISTS (SELECT 1 FROM TALMO_MAT.NOTA_SAIDA_CANHOTO C
                            WHERE C.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA AND C.NUMERO_CANHOTO IS NOT NULL)
           AND COALESCE(S.SITUACAO, ' ') <> 'C' AND COALESCE(N.SITUACAO, ' ') <> 'C'
           AND CAST(COALESCE(S.DATA_SAIDA, S.DATA_EMISSAO, N.DATA_EMISSAO) AS DATE) <= CURRENT_DATE - CAST(COALESCE(PA.CANHOTO_PENDENTE_DIAS, 0) AS INTEGER))
    SELECT L.CLIENTE, L.CPF_CNPJ, L.NUMERO_DOCUMENTO, L.SERIE, L.CHAVE_ACESSO, TO_CHAR(L.DATA_EMISSAO, 'DD/MM/YYYY') EMISSAO,
           L.VALOR_TOTAL, L.AGENTE, L.PLACA, L.ROMANEIO, L.EMPRESA
      FROM (SELECT P.CLIENTE, P.CPF_CNPJ, P.NUMERO_DOCUMENTO, P.SERIE, P.CHAVE_ACESSO, P.DATA_EMISSAO, P.VALOR_TOTAL,
                   RP.RAZAO_SOCIAL AGENTE, RO.PLACA_VEICULO PLACA, RO.SEQUENCIAL_ROMANEIO ROMANEIO, P.EMPRESA
              FROM PENDENTES P
              JOIN TALMO_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
              LEFT JOIN TALMO_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PE.CODIGO_REPRESENTANTE
              LEFT JOIN TALMO_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = PE.SEQUENCIAL_ROMANEIO
            UNION
            SELECT P.CLIENTE, P.CPF_CNPJ, P.NUMERO_DOCUMENTO, P.SERIE, P.CHAVE_ACESSO, P.DATA_EMISSAO, P.VALOR_TOTAL,
                   NULL, RO.PLACA_VEICULO, RO.SEQUENCIAL_ROMANEIO, P.EMPRESA
              FROM PENDENTES P
              LEFT JOIN TALMO_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
             WHERE COALESCE(P.ORIGEM, ' ') <> 'A') L
     ORDER BY L.CLIENTE, L.DATA_EMISSAO, L.NUMERO_DOCUMENTO
    )sql";

constexpr double kCanhotoPendente = 30, kRodapeCanhotos = 8;

void rodapeCanhotos(Canvas& c, const Registro& cabecalho, int pagina)
{
    const double y = kPageH - fiscal::printing::kMargin - kRodapeCanhotos + 2;
    c.line(kLeft, y, kRight, y);
    c.fitted(QRectF(kLeft, y + 1, 80, 3.5), cabecalho["USUARIO"], 7);
    c.fitted(QRectF(kLeft + 70, y + 1, 60, 3.5), cabecalho["MOMENTO"], 7, false, false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 150, y + 1, 46, 3.5), QStringLiteral("Página %1").arg(pagina), 7, false, false, Qt::AlignRight);
}

// Draws one stub from y down and leaves y to the caller, which advances by kCanhotoPendente. A
// taller layout needs that constant raised as well, or the next stub would be drawn over this one.
void canhotoPendente(Canvas& c, const Registro& n, double y)
{
    c.fitted(QRectF(kLeft, y, 50, 3.5), "Nota Saída: " + n["NUMERO_DOCUMENTO"], 7, true);
    c.fitted(QRectF(kLeft + 50, y, 40, 3.5), "Emissão: " + n["EMISSAO"], 7);
    c.fitted(QRectF(kLeft + 90, y, 45, 3.5), "Valor Total: " + n.formatado("VALOR_TOTAL", kMoeda), 7);
    c.fitted(QRectF(kLeft + 135, y, 61, 3.5), "CNPJ: " + fiscal::printing::cnpjCpf(n["CPF_CNPJ"]), 7);
    // The agent is null for rows from the query's second half, those not tied to a sales order,
    // and the label is then printed alone.
    c.fitted(QRectF(kLeft, y + 3.5, kWidth, 3.5), "Agente: " + n["AGENTE"], 7);
    // Top of the tear-off box, on which all the positions below depend. Its upper 12 hold the
    // receipt fields and the note's number; the lower 9 hold the shipment, the plate and the
    // barcode, which ends at s + 20.5 within the box's 21.
    const double s = y + 7.5;
    c.rect(QRectF(kLeft, s, kWidth, 21));
    c.fitted(QRectF(kLeft + 1, s + 0.5, 120, 3), "Recebemos de " + n["EMPRESA"] + " os produtos constantes da nota fiscal indicada ao lado", 5.5);
    c.field(QRectF(kLeft, s + 4, 40, 8), QStringLiteral("DATA DE RECEBIMENTO"), QString());
    c.field(QRectF(kLeft + 40, s + 4, 110, 8), QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), n["CLIENTE"]);
    c.rect(QRectF(kLeft + 150, s, 46, 12));
    c.fitted(QRectF(kLeft + 151, s + 0.5, 44, 3.5), QStringLiteral("NF-e"), 8, true, false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 151, s + 4.5, 44, 3.5), "Nº " + n["NUMERO_DOCUMENTO"], 7, false, false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 151, s + 8, 44, 3.5), "SÉRIE : " + n["SERIE"], 7, false, false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 1, s + 13, 40, 3.5), "Romaneio: " + n["ROMANEIO"], 6.5);
    c.fitted(QRectF(kLeft + 1, s + 16.5, 40, 3.5), "Placa " + n["PLACA"], 6.5);
    c.barcode128(QRectF(kLeft + 60, s + 13, 120, 7.5), n["CHAVE_ACESSO"]);
}

} // namespace

// Selection list 14 must hold the shipments before the call. The grouping relies on the query
// sorting by client first, as a heading is printed whenever the name differs from the previous
// row's.
report::Document relatorioCanhotosPendentes(const QImage& logo)
{
    report::Document doc;
    doc.title = QStringLiteral("Relação de Canhotos");
    const Registros notas = consultar(QStringLiteral("Q_Relatorio"), kRelatorio);
    // Leaves a titled document without pages, and the footer's query is not run.
    if (notas.empty())
        return doc;
    // Read once, so every page shows the same user and moment. A SELECT without FROM gives exactly
    // one row, which is what front() needs; the record is held by value because the list it comes
    // from ends with this statement.
    const Registro cabecalho = consultar(QStringLiteral("Q_RelatorioRodape"),
                                         u"SELECT SESSION_USER USUARIO, TO_CHAR(LOCALTIMESTAMP, 'DD/MM/YYYY HH24:MI:SS') MOMENTO")
                                   .front();
    // Lowest point a stub may reach; the footer's strip starts here.
    const double fim = kPageH - fiscal::printing::kMargin - kRodapeCanhotos;
    // Held by pointer because each page needs its own canvas, and it is null until the first page
    // exists.
    std::unique_ptr<Canvas> c;
    double y = 0;
    QString cliente;
    // Closes the current page, opens the next and sets y under the title, at kMargin + 14. It
    // changes c and y by reference, so the loop goes on drawing in the right place after a break.
    const auto pagina = [&] {
        // The footer comes before the new page is added, while pageCount() is still the number of
        // the page being closed. On the first call there is no page to close.
        if (c)
            rodapeCanhotos(*c, cabecalho, doc.pageCount());
        c = std::make_unique<Canvas>(novaPagina(doc));
        y = fiscal::printing::kMargin;
        const double x = c->logo(QRectF(kLeft, y, 16, 12), logo);
        c->fitted(QRectF(x, y + 3, 120, 6), QStringLiteral("Relação de Canhotos"), 12, true);
        y += 14;
    };
    // Needed before the loop, which draws through c without testing it.
    pagina();
    for (size_t i = 0; i < notas.size(); ++i) {
        const Registro& n = notas[i];
        // The test for the first row is needed because cliente starts empty: a first note without
        // a client name would otherwise get no heading. Clients are told apart by name alone, so
        // two with the same name share one.
        const bool novoCliente = i == 0 || n["CLIENTE"] != cliente;
        // The heading's 6 are counted together with its first stub, so a heading is not left alone
        // at the foot of a page. With 33 free, another stub of the same client fits, but a new
        // client needs 36 and starts a page. A client continued on a new page gets no second
        // heading.
        if (y + kCanhotoPendente + (novoCliente ? 6 : 0) > fim)
            pagina();
        if (novoCliente) {
            cliente = n["CLIENTE"];
            c->title(y, 5, "Cliente: " + cliente);
            y += 6;
        }
        canhotoPendente(*c, n, y);
        y += kCanhotoPendente;
    }
    // The last page has no successor to close it, so its footer is drawn here; pageCount() is now
    // the total.
    rodapeCanhotos(*c, cabecalho, doc.pageCount());
    return doc;
}

} // namespace edoc
