#pragma once
// The homologation (bank approval) snapshot of the slip set-up: for each pair of account and collection
// species, the 58 set-up values that shape a slip, stored scrambled with every slip while the pair is under
// approval and compared field by field once it is approved; every changed field is a divergence row of the
// connection's last check.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {
class Dataset;
}

namespace finance::slips {

class TF_eDocImpressaoBoleto;

// The pair under check (one working record per process).
struct THomologacaoBoleto {
    double Id_homologacao_boleto = 0; // 0: no approval row
    QVariant Homologado;              // null or "0": under approval; anything else: approved
    QString Chave_boleto;
    QString Data_chave_boleto;
    QString Usuario_chave_boleto;
    QString Versao_chave_boleto;
    QString Descricao_conta;
    double Sequencial_titulo_receber = 0;
    double Id_especie_cobranca = 0;
    double sequencial_conta_corrente = 0;
};

THomologacaoBoleto& HomologacaoBoletoAtual();

// One position of the snapshot: where its value comes from and the label a divergence row carries.
struct PosicaoChaveHomologacao {
    enum class Fonte {
        Boleto,       // the slip data query's column
        Financeiro,   // the financial parameters' column
        Vendas,       // the sales parameters' column
        Observacao,   // the slip's observation text
        Posto,        // the agency outpost
        DadosAgencia, // the six agency values, already joined by "|" (this position and the five after it)
        Juntada,      // one of those five: written by the position before
    };
    Fonte fonte;
    const char* coluna;
    const char* rotulo;
};
// The 58 positions, in order.
const std::vector<PosicaoChaveHomologacao>& PosicoesChaveHomologacao();

// The version-1 snapshot text of the current rows and the three texts.
QString MontarChaveHomologacao(const db::Dataset& boleto, const db::Dataset& financeiro, const db::Dataset& vendas,
                               const QString& observacao, const QString& postoAgencia, const QString& dadosAgencia);
// The approval row of the pair (the working record emptied first); an empty record when there is none.
THomologacaoBoleto CarregarHomologacaoBoleto(double especie, double conta);

// While one lives (a generation run), the check reads each species and account's approval row once, and clears
// the connection's divergence rows once (again only after a check recorded some).
class ExecucaoHomologacao {
public:
    ExecucaoHomologacao();
    ~ExecucaoHomologacao();
    ExecucaoHomologacao(const ExecucaoHomologacao&) = delete;
    ExecucaoHomologacao& operator=(const ExecucaoHomologacao&) = delete;
};
void LimparHomologacaoBoleto();
// The connection's divergence rows: removed, asked for.
void ApagarDivergenciasHomologacao();
bool ExisteDivergenciaHomologacao();
// The scrambled snapshot stored on the working record's row with its history row, in one transaction.
void AtualizarChaveHomologacao(const QString& cifrada);
// The current snapshot compared with the stored one; each difference a divergence row.
void CompararChaveHomologacao(const QString& atual);
void RegistrarDivergenciasHomologacao(const QStringList& armazenadas, const QStringList& atuais);
void InserirDivergenciaHomologacao(const QString& rotulo, const QString& antigo, const QString& novo);

// The check of the slip window's current title.
void VerificarHomologacaoBoleto(TF_eDocImpressaoBoleto& janela);

} // namespace finance::slips
