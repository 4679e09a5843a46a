#pragma once
// The NFe's TX2 text from its tag queries, stored on the note row, and the checks that refuse a note before it
// is sent. Both managers build with these; what differs in the document-server window is an argument.
#include "edoc/api/implements_edoc.h"
#include "edoc/control/tx2_text.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Dataset;
class Query;
}

namespace edoc {

// The tag queries by name, on "Data_Base", parameters unbound: Q_TagsNFe, Q_existeCST900, Q_ExisteCST51,
// Q_ExisteCSTMonofasica, the nine reference queries, Q_TagsNFeFatura, Q_TagsNFeDuplicatas,
// Q_TagsNFeExportacao, Q_ObsCont, Q_TagsNFeAutorizaXML, Q_TagsNFePagamentoCartao, Q_ParteNFe, Q_Parte_YB.
// servidor: the document-server window's reference queries, which leave no key out by list 33.
// Throws for another name.
std::unique_ptr<db::Query> tagQueryNFe(const QString& name, bool servidor = false);

// The item tag queries by name: Q_TagsNFeItem (id_nota_fiscal, MODELO_DOC, AMBIENTE, EMPRESA), Q_TagsNFeItemDI and
// Q_TagsNFeItemCredPresumido (id_item_nota, MODELO_DOC, AMBIENTE), Q_TagsNFeItemDIAdicoes,
// Q_TagsNFeItemExportacao, Q_DetExportIndireta, Q_buscaDrawBack, Q_TagsNFeItemIndicadorOrigemCombustivel
// (id_item_nota). servidor: the document-server window's Q_DetExportIndireta, without the return's share.
std::unique_ptr<db::Query> tagQueryNFeItem(const QString& name, bool servidor = false);

// What the window building a text hands on.
struct ContextoTX2NFe {
    // The document-server window: list 33 is neither filled nor read, and the presumed-credit part is tried
    // for every item.
    bool servidor = false;
    // impressora_edoc, as impressoraEdoc chose it.
    QString impressora;
    // The environment label's text ("Produção", "Homologação"); empty when the window shows none.
    QString rotuloAmbiente;
    // When the label is empty: the environment the document server's NFe status gives (a window with a
    // connection to the server); not set, or empty, reads as production.
    std::function<QString()> ambienteServidor;
    // The progress log (black and red lines).
    EscreveLog log;
};

// impressora_edoc from the user's preferences row (utiliza_impressao_edoc, impressora; null: no row). The
// native window sends the printer only for a preference other than 0 and 1; the server window for any
// preference but 0, except 1 with the first printer of its list selected.
QString impressoraEdoc(const db::Dataset* preferencias, bool servidor, bool primeiraImpressoraSelecionada = false);

// The environment letter of a label: its first character upper-cased, "P" when it is empty.
QString letraAmbiente(const QString& rotulo);

// Builds the text of nfe.id_nota into nfe.NFe, sets nfe.chave_acesso and stores the text. Throws
// "Atenção! A Chave de acesso não foi gerada corretamente!" for a note without key (nothing after
// "INCLUIR"), the checks' messages, the query's error, and the CSRT refusal (nothing stored). A card
// payment code 16 to 19 before technical note 2020.006 is in force: a red line, the note back to typing, and
// a silent abort (ui::Abort).
void gerarTX2NFe(TNFe& nfe, const ContextoTX2NFe& contexto);

// Stores the text of nfe.NFe in arquivo_tx2 of the note. A failure is dropped; inside an open transaction it
// is undone to a savepoint, so the transaction goes on.
void gravarTX2NFe(const TNFe& nfe);

// The checks of one note.
void validarCategoriaEntrada(int id_nota, int tpNF, const EscreveLog& log);
void validarSerieEmitentePF(int serie, bool pessoaFisica);

// The part builders, each appending to lines.
void gerarReferenciasNFe(QStringList& lines, int id_nota, bool servidor = false);
void gerarCobrancaNFe(QStringList& lines, int id_nota);
void gerarExportacaoNFe(QStringList& lines, int id_nota);
void gerarObsContNFe(QStringList& lines, int id_nota);
void gerarAutorizacaoXMLNFe(QStringList& lines, int id_nota);
void gerarPagamentosNFe(TNFe& nfe, const ContextoTX2NFe& contexto);
// The items ("INCLUIRITEM" … "SALVARITEM") in item-number order with their parts.
void gerarItensNFe(QStringList& lines, int id_nota, const ContextoTX2NFe& contexto);
void gerarParteDI(QStringList& lines, int id_item, const QString& modelo, const QString& ambiente);
void gerarAdicoesDI(QStringList& lines, int id_item);
void gerarParteCredPresumido(QStringList& lines, int id_item, const QString& modelo, const QString& ambiente);
void gerarItemExportacao(QStringList& lines, int id_item);
void gerarDetExport(QStringList& lines, int id_item, bool servidor = false);
void gerarCombustivelNFe(QStringList& lines, int id_item);
void gerarEmailNFe(TNFe& nfe);

// The note's recipient ("D") and carrier ("T") addresses of type "FA", each list joined by ",", and the
// note's number.
struct EmailsNFe {
    QString destinatarios;
    QString numero;
    QString transportadora;
};
EmailsNFe buscarEmailsNFe(int id_nota);

// Lookups of a note.
QString obterModeloDocumento(int id_nota);
int obterEmpresaNota(int id_nota);
int obterTipoDocumento(int id_nota);
// envia_grupo_cred_presumido_xml of the company's book parameters, 0 when not set.
int enviaGrupoCredPresumido(int empresa);
QString obterCnpjIntermediador(int id_nota);
QString obterPerfilIntermediador(int id_nota);
// The date technical note codigo (version) is in force for the company, model and environment letter;
// null when it is not in force there. conexao: the named database asked (the point of sale's "conexaoPDV").
QDate dataVigenciaNotaTecnica(const QString& codigo, const QString& modelo, const QString& ambiente,
                              const QString& versao, int empresa, const QString& conexao = QStringLiteral("Data_Base"));

} // namespace edoc
