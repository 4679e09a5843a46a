#pragma once
// Shared set-up of the payable-title tests: the receivable tests' companies, user and indexes, plus the
// suppliers, species, entity accounts and contracts a payable title points at. Every test starts with no
// payable title; the register is created hidden, as the return wizard creates it, or shown offscreen.
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/titulo_pagar_editor.h"
#include "tests/finance/finance_fixture.h"
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

namespace pag {
constexpr int kFornecedor = 5001, kEntidadeFornecedor = 201;        // active, entity active
constexpr int kFornecedorSituacaoInativa = 5002;                    // situacao "I"
constexpr int kFornecedorEntidadeInativa = 5003;                    // entity 202 inactive
constexpr int kFavorecido = 5004, kEntidadeFavorecido = 203;        // another active supplier
constexpr int kEspecieDup = 11, kEspecieTit = 12, kEspecieNf = 13, kEspecieX = 14;
constexpr int kContaFavorecido = 61;                                // entity 201 in favour of 203
constexpr int kContratoFornecedor = 71, kContratoOutro = 72, kContratoLivre = 73, kContratoTipoErrado = 74;
} // namespace pag

// What the register and the record rules ask of the editor, recorded; the modal show runs a handler.
class EditorDeTeste : public finance::EditorTituloPagar {
public:
    bool ativa = false;
    bool parcela = false;
    bool rateio = false;
    bool adiantamento = false;
    QStringList chamadas;
    std::function<void(db::Query&)> aoMostrar;
    db::Query* tabela = nullptr;

    void setAtivaOuDesativa(bool a) override { ativa = a; }
    void habilitaParcela(bool h) override { parcela = h; }
    void NovoRegistro(db::Query& t) override { chamadas << QStringLiteral("NovoRegistro"); tabela = &t; }
    void AlteraRegistro(db::Query& t) override { chamadas << QStringLiteral("AlteraRegistro"); tabela = &t; }
    void MostraRegistro(db::Query& t) override { chamadas << QStringLiteral("MostraRegistro"); tabela = &t; }
    void mostraModal() override
    {
        chamadas << QStringLiteral("mostraModal");
        if (aoMostrar && tabela)
            aoMostrar(*tabela);
    }
    void ExcluiRegistro(db::Query& t) override { chamadas << QStringLiteral("ExcluiRegistro"); tabela = &t; }
    void reabreTotal(const QVariant& chave) override { chamadas << QStringLiteral("reabreTotal ") + chave.toString(); }
    bool possuiRateio() const override { return rateio; }
    void GeraCustoTituloPagar() override { chamadas << QStringLiteral("GeraCustoTituloPagar"); }
    void mostraOrdemVenda(const QString& d) override { chamadas << QStringLiteral("ordem ") + d; }
    void focaDataDesconto() override { chamadas << QStringLiteral("focaDataDesconto"); }
    void focaEspecie() override { chamadas << QStringLiteral("focaEspecie"); }
    void bloqueiaDataEmissao() override { chamadas << QStringLiteral("bloqueiaDataEmissao"); }
    void bloqueiaEmpresa() override { chamadas << QStringLiteral("bloqueiaEmpresa"); }
    void habilitaOrigens(bool h) override { chamadas << QStringLiteral("origens %1").arg(h); }
    void habilitaOrigem(const QString& c, bool h) override { chamadas << QStringLiteral("origem %1 %2").arg(c).arg(h); }
    void desabilita_origem_avulso() override { chamadas << QStringLiteral("desabilita_origem_avulso"); }
    bool AdiantamentoFornecedorDetalhe() const override { return adiantamento; }
};

class TitulosPagarTest : public TitulosTest {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // A title of company 1 with the columns given as SQL expressions in place of the defaults: supplier
    // 5001, species DUP, 100.00 due in ten days, issued today, origin D, created by the user.
    static void addTitulo(qint64 chave, const QMap<QString, QString>& columns = {});
    // The species (codes) the user may use; every other right taken away.
    static void permiteEspecies(const QStringList& codigos);
    // The register created hidden; with an editor stand-in when editor is given.
    ui::FormPtr<finance::TF_Titulo_Pagar> registro(EditorDeTeste* editor = nullptr);
    // Close the list, set its parameters, open it.
    static void abre(finance::TF_Titulo_Pagar& w, qint64 empresa, qint64 chave, const char* aberto,
                     const char* liquidado, const char* vencido, int retornoPagFor = 0);
    static QList<qint64> chaves(const finance::TF_Titulo_Pagar& w);
    static QSet<qint64> chaveSet(const finance::TF_Titulo_Pagar& w);
    // A new row with what the editor would have filled for a valid title.
    static void novo(finance::TF_Titulo_Pagar& w);
    // Posts the list's row: false when a rule refused it (silent abort).
    static bool posta(finance::TF_Titulo_Pagar& w);
    // Posts and applies in a transaction as the editor's save does.
    static void grava(finance::TF_Titulo_Pagar& w);
    static QString coluna(qint64 chave, const char* coluna);
    // The register shown offscreen with the real editor, its list on every title.
    ui::FormPtr<finance::TF_Titulo_Pagar> registroAberto();
    // Opens the editor on the title by "&Altera" and runs the handler inside it; the editor is closed after
    // (answering No to the pending-changes question).
    void noTitulo(finance::TF_Titulo_Pagar& w, qint64 chave,
                  const std::function<void(finance::TF_Titulo_Pagar_Detalhe&)>& olha);
    static int titulos();
};

// Another station, on a connection of its own in a thread: runs `antes`, sets `pronto`, waits `pausaMs`,
// then runs `depois` (its commit among them).
std::thread outraEstacaoPagar(std::atomic<bool>& pronto, const QStringList& antes, const QStringList& depois,
                              int pausaMs);
// Waits until `pronto` is set.
void esperaPronto(const std::atomic<bool>& pronto);
