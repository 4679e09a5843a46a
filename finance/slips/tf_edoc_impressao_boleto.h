#pragma once
// "Detalhe Nota Faturada": the slip window, used as a service object and never shown by a generation. Its
// callers create it, set the public fields, fill the selection lists (8 invoices whose duplicates print,
// 9 invoices whose titles get slips, 10 titles that get slips), call its methods and release it. It makes
// the slips of a run, keeps each one as a PDF row of talmo_fin.titulo_receber_boleto, hands stored slips
// back for viewing or printing, merges a run's slips into one print and prints the invoices' duplicates.
#include "edoc/api/boletos_faturamento.h"
#include "frame/bases/tfilter.h"
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace db {
class Query;
}
namespace report {
class Report;
}
namespace ui {
class SpeedButton;
}

namespace finance::slips {

class TgbTitulo;
class CobreBemXContaCorrente;

using edoc::TOperacaoBoleto;

// What the engine title's set-up hands back for the stored slip.
struct ConteudoBoleto {
    QString linhaDigitavel;
    QString localPagamento; // at most 70 characters
    QStringList linhas;     // the eight instruction lines, at most 70 characters each
};

class TF_eDocImpressaoBoleto : public frame::TFilter, public edoc::BoletosFaturamento {
public:
    explicit TF_eDocImpressaoBoleto(ui::Form* owner = nullptr);
    ~TF_eDocImpressaoBoleto() override;

    // --- set by the callers ---
    double Empresa = 0;
    int Imprimir = 1;     // 1: a run's merged print goes to the printer; 0: it is opened for viewing
    int NotaDevolucao = 0;
    double ID_SERASA_PEFIN_ITEM = 0; // not 0: the slip is recorded on this credit-bureau item
    // Driven by a receivable-title window: refusals raise instead of showing a box.
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    // Written by the run: the current title was refused by the homologation check.
    bool VDivergenciaHomologacao = false;
    int EnviaBoletoApenasSeNaoExistir() const { return envia_apenas_se_nao_existir_; }
    void SetEnviaBoletoApenasSeNaoExistir(int valor) { envia_apenas_se_nao_existir_ = valor; }

    // --- working fields of a run ---
    QString Metodo_Faturamento;
    QString Calculo_Mora;
    QString Calculo_Multa;
    QString NumeroBoletoTitulo;
    double Codigo_Banco = 0;
    QVariant Banco_Correspondente;
    int ObservacaoValorAbatimento = 0;
    int ObservacaoDiasProtesto = 0;
    QString V_PostoAgencia;
    QString V_DadosAgenciaBoleto;
    QString V_ObservacaoBoleto;
    std::unique_ptr<CobreBemXContaCorrente> CobreBemX; // the outside component of the current slip
    QString CaminhoExe;
    QString sql_boleto_laser;
    QString sql_boleto_avulso;

    // --- components ---
    ui::SpeedButton* b_Sair;
    ui::SpeedButton* B_ImpressaoLaser; // "&Impressão", hidden
    std::unique_ptr<db::Query> Q_Impressao_Boleto_Laser;
    std::unique_ptr<db::Query> Q_Impressao_Boleto_Avulsa_Laser;
    std::unique_ptr<db::Query> Q_Parametros;
    std::unique_ptr<db::Query> Q_ParametrosFinanceiro;
    std::unique_ptr<db::Query> Q_DadosCedente;
    std::unique_ptr<db::Query> Q_Observacao_Banco;
    std::unique_ptr<db::Query> Q_AgenciaBoleto;
    std::unique_ptr<db::Query> qryTituloReceberBoleto;
    std::unique_ptr<db::Query> qryDadosEmail;
    std::unique_ptr<db::Query> qryEntidade;
    std::unique_ptr<db::Query> Q_Duplicata;
    std::unique_ptr<report::Report> ppRpDuplicata;
    std::unique_ptr<TgbTitulo> gbBoleto;

    void FormCreate();
    void b_SairClick();

    // The generation run over the selected titles.
    virtual bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, const QDate& DataBase,
                             const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);
    // The managers' entry: origin and operation by the request and the showing managers, then the run.
    bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) override;
    // The newest stored slip of a title written to the user's temporary folder; its path, empty when there
    // is none or it cannot be written.
    QString carregarBoleto(double SequencialTitulo);
    // That slip opened (Visualizar) or printed through the desktop; false when there is none or it fails.
    bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) override;
    // The title has a stored slip.
    bool ExisteBoletoGerado(double SequencialTitulo);
    // Records a generated slip: a stored-slip row and the title's typed line, or the credit-bureau item.
    bool GravarBoletoImpresso(const QString& Arquivo, const QString& Origem, const QStringList& MensagemInstrucao,
                              const QString& LocalPagamento, const QStringList& LinhasInstrucao,
                              const QString& LinhaDigitavel, const QString& Justificativa, double ValorBoleto,
                              double SequencialTitulo);
    // Queues the slip's e-mail to the customer's financial addresses with the file attached (an empty path: the
    // title's newest stored slip). True when nothing was due or the queue took it.
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar);
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar)
    {
        return GerarNotificacaoEnvioBoleto(SequencialTitulo, QString(), Enviar);
    }

    // The run's PDFs merged into "Merge.pdf", then printed or opened.
    bool ImprimeBoletosGerados(const QStringList& Boletos);

    // The engine title set up afresh from the current row of the slip data query. The laser print's set-up
    // differs in a few rules (no 604 name, one beneficiary-code rule for every bank, no seven-digit Caixa code,
    // no V_ fields, discount and interest always, its own billing-method lines, no stored lines).
    void PreencherTituloBoleto(int OpcaoValor, ConteudoBoleto& Conteudo, bool ImpressaoLaser = false);

    // The current title's slip through the outside boleto component, without preview.
    void ImprimirBoletoCobreBemX();
    void PreencherContaCobreBemX();
    void PreencherDocumentoCobreBemX();
    // "&Impressão": the selected invoices' slips printed (or previewed) straight from the engine.
    void B_ImpressaoLaserClick();

    // The duplicates of the invoices in list 8, previewed when there are any.
    void imprimirDuplicatas() override;

    // BoletosFaturamento
    void setEmpresa(double empresa) override { Empresa = empresa; }
    void setEnviaBoletoApenasSeNaoExistir(int valor) override { SetEnviaBoletoApenasSeNaoExistir(valor); }
    void setNotaDevolucao(int valor) override { NotaDevolucao = valor; }
    ui::Form& window() override { return *this; }

private:
    // A fresh engine title with the window's design-time values.
    void novoTituloBoleto();
    // A title whose approved slip set-up changed: raised in a run driven by a receivable-title window, else
    // shown with the divergence report and silently aborted.
    [[noreturn]] void recusarDivergenciaHomologacao();
    static bool AprovacaoDispensada(double titulo);
    // A rule refusal: raised in a run driven by a receivable-title window, else shown and silently aborted.
    [[noreturn]] void falhaRegra(const QString& mensagem);
    void GerarNossoNumeroBoleto(double SequencialTitulo);
    // The run's and the laser print's reads: begun (queries closed, kept open from title to title) and ended.
    void iniciarLeituraBoletos();
    void encerrarLeituraBoletos();
    // Bank, correspondent, agency, own number and range warning of the current title; an account of the outside
    // component prints its slip there and ends with the silent abort.
    void prepararTituloBoleto(double titulo);
    // The slip data query on the selection (invoices of list 9 or titles of list 10) with its first row's
    // refusals, the PDF libraries and the company parameters. dispensaFornecedor: a supplier's authorisation
    // code spares the first title the bank and account refusals.
    void abrirSelecaoBoletos(bool porNota, const QString& ordem, const QDateTime& DataBase, int OpcaoValor,
                             bool dispensaFornecedor);
    // Opens the query with the parameters, unless it is open with these very values (a run's titles of one
    // account read its agency and bank text once).
    static void abrirComParametros(db::Query& q, const std::vector<std::pair<QString, QVariant>>& parametros);
    // The instruction text's variables replaced from the current row.
    void substituirVariaveis(QString& texto, int OpcaoValor);
    void criarConsultas();
    // The two texts of the slip data query.
    void carregarSqlGeracao();
    void carregarSqlNotificacao();
    void criarDuplicata();
    int envia_apenas_se_nao_existir_ = 0;
    // Inside GerarBoleto: the agency and bank-text queries stay open from title to title.
    bool emExecucao_ = false;
};

// The sending notification logs a missing recipient once per window: the flag, cleared at each creation.
bool& avisoSemDestinatarioDado();
inline void reiniciarAvisoDestinatario() { avisoSemDestinatarioDado() = false; }

// The window of the slip dialog that owns one (null otherwise): the register and the editor reach it here.
extern TF_eDocImpressaoBoleto* F_eDocImpressaoBoleto;


// The slip data query of one title (:TITULO_RECEBER, any species) as the web service's inclusion reads it,
// with :OPCAO_VALOR and :DATA_BASE as the run's.
QString SqlBoletoPlugBoletoTitulo();
// The same slip data of the managers' invoicing: every open title of a species "CO", with both selection
// blocks ("CRITERIO-00" the titles of list 10, "CRITERIO-01" those of the invoices of list 9) and the service's
// columns; the outer alias is T (the managers append " ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER ").
QString SqlBoletoPlugBoletoFaturamento();

// The slip's bank observation: the account's (:SEQUENCIAL_CONTA_CORRENTE) when it uses its own, else the
// bank's (:BANCO).
QString SqlObservacaoBanco();

// "Tit" + the title key as a plain number + the digits of the date and time + ".pdf".
QString NomeArquivoBoletoTemporario(double SequencialTitulo, const QDateTime& agora);
// A slip's bytes written to the user's private temporary folder under the stored name's last component (a blank,
// "." or ".." name takes the temporary name of the title), made unique as ReservaArquivoTemporario does; the path,
// empty when it cannot be written.
QString GravaBoletoTemporario(double SequencialTitulo, const QString& NomeArquivo, const QByteArray& Conteudo);

// A slip's PDF shown by the desktop's viewer, or printed: with EscolheImpressora on the printer (or into the PDF
// file) of the print dialog, and confirmed; else on the default printer (a run's merged print). A viewer that does
// not answer, or a print that cannot be done, is told in Portuguese with the file's place. False when nothing was
// shown or printed (the dialog cancelled included).
bool EntregaBoleto(const QString& Arquivo, bool Visualizar, bool EscolheImpressora = true);

} // namespace finance::slips
