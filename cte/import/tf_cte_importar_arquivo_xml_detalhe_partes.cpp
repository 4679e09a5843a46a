// The review's party tabs: sender, recipient, dispatcher, receiver and service taker as the file gave them,
// each with the register's fantasy name of its entity (the taker's chosen by its role).
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"

namespace cte {

using namespace editor_detail;

namespace {

// The columns a party tab shows.
struct ColunasParte {
    // The structure is filled by position from the brace lists in montaAbasPartes. All members
    // have the same type, so two swapped columns still compile and simply show under the wrong
    // label.
    const char* entidade;
    const char* nome;
    const char* fantasia;
    const char* documento;
    const char* inscricao;
    const char* logradouro;
    const char* numero;
    const char* complemento; // nullptr: none
    const char* bairro;
    const char* cep;
    const char* cidade;
    const char* uf;
    const char* pais;
};

// Lays out one party tab with the same controls for each party; only the columns in c differ.
// Control names are built from the prefix: "Remetente" with "Cep" gives edtRemetenteCep and
// lblRemetenteCep, so each caller needs a prefix of its own.
void montaParte(ui::Container* aba, const QString& prefixo, db::DataSource* row, const ColunasParte& c)
{
    // Returns the byte array by value. The constData() pointers taken from it below live only
    // until the end of the call they are passed to, so they must not be kept in a variable.
    const auto nome = [&](const char* controle) { return (QStringLiteral("edt") + prefixo + QLatin1String(controle)).toLatin1(); };
    const auto rotulo = [&](const char* controle, const char* texto) {
        label(aba, (QStringLiteral("lbl") + prefixo + QLatin1String(controle)).toLatin1().constData(), texto);
    };
    rotulo("Entidade", "Código");
    shownEdit(aba, nome("Entidade").constData(), row, c.entidade, 70);
    rotulo("RazaoSocial", "Razão Social");
    shownEdit(aba, nome("RazaoSocial").constData(), row, c.nome, 330);
    aba->addSpace();
    aba->newRow();
    rotulo("Fantasia", "Nome Fantasia");
    shownEdit(aba, nome("Fantasia").constData(), row, c.fantasia, 250);
    rotulo("CpfCnpj", "CPF/CNPJ");
    shownEdit(aba, nome("CpfCnpj").constData(), row, c.documento, 140);
    rotulo("Inscricao", "Inscrição Estadual");
    shownEdit(aba, nome("Inscricao").constData(), row, c.inscricao, 120);
    aba->addSpace();
    aba->newRow();
    rotulo("Logradouro", "Endereço");
    shownEdit(aba, nome("Logradouro").constData(), row, c.logradouro, 300);
    rotulo("Numero", "Número");
    shownEdit(aba, nome("Numero").constData(), row, c.numero, 60);
    // Label and edit are skipped together when the party has no complement column, as for the
    // taker. The street row then ends after the number.
    if (c.complemento) {
        rotulo("Complemento", "Complemento");
        shownEdit(aba, nome("Complemento").constData(), row, c.complemento, 150);
    }
    aba->addSpace();
    aba->newRow();
    rotulo("Bairro", "Bairro");
    shownEdit(aba, nome("Bairro").constData(), row, c.bairro, 150);
    rotulo("Cep", "CEP");
    shownEdit(aba, nome("Cep").constData(), row, c.cep, 80);
    rotulo("Cidade", "Cidade");
    shownEdit(aba, nome("Cidade").constData(), row, c.cidade, 180);
    rotulo("Uf", "UF");
    shownEdit(aba, nome("Uf").constData(), row, c.uf, 30);
    rotulo("Pais", "País");
    shownEdit(aba, nome("Pais").constData(), row, c.pais, 100);
    aba->addSpace();
}

} // namespace

void TF_CteImportarArquivoXMLDetalhe::montaAbasPartes()
{
    db::DataSource* row = DS_PrincipalTMP_CTE;
    // The order matters: the page control comes before its pages, and tbsRemetenteDados must exist
    // before montaParte fills it below.
    PgC_Remetente = pages(tbsRemetente, "PgC_Remetente");
    tbsRemetenteDados = page(PgC_Remetente, "tbsRemetenteDados", "Remetente");
    tbsDocumentos = page(PgC_Remetente, "tbsDocumentos", "Documentos");
    // Set after both pages are created, so adding them cannot reach PgC_RemetenteChange through
    // this handler.
    PgC_Remetente->onChange = [this] { PgC_RemetenteChange(); };

    // The sender's fields go on the inner page, beside the documents page. The other parties fill
    // their tab directly.
    montaParte(tbsRemetenteDados, QStringLiteral("Remetente"), row,
               {"REMETENTE_ID_ENTIDADE", "REMETENTE_RAZAO_SOCIAL", "REM_FANTASIA", "REMETENTE_CPF_CNPJ",
                "REMETENTE_INSCRICAO_ESTADUAL_F", "REMETENTE_LOGRADOURO", "REMETENTE_NUMERO", "REMETENTE_COMPLEMENTO",
                "REMETENTE_BAIRRO", "REMETENTE_CEP", "REMETENTE_CIDADE", "REMETENTE_UF", "REMETENTE_PAIS"});
    // Column names are written out in full because they follow no common pattern: the formatted
    // state registration is DEST_INSCRI_ESTADUAL_FORMAT here but REMETENTE_INSCRICAO_ESTADUAL_F
    // for the sender.
    montaParte(tbsDestinatario, QStringLiteral("Destinatario"), row,
               {"DESTINATARIO_ID_ENTIDADE", "DESTINATARIO_RAZAO_SOCIAL", "DEST_FANTASIA", "DESTINATARIO_CPF_CNPJ",
                "DEST_INSCRI_ESTADUAL_FORMAT", "DESTINATARIO_LOGRADOURO", "DESTINATARIO_NUMERO",
                "DESTINATARIO_COMPLEMENTO", "DESTINATARIO_BAIRRO", "DESTINATARIO_CEP", "DESTINATARIO_CIDADE",
                "DESTINATARIO_UF", "DESTINATARIO_PAIS"});
    // The address column ends in _ENDERECO for dispatcher and receiver, while sender and recipient
    // use _LOGRADOURO.
    montaParte(tbsExpedidor, QStringLiteral("Expedidor"), row,
               {"EXPEDIDOR_ID_ENTIDADE", "EXPEDIDOR_RAZAO_SOCIAL", "EXPED_FANTASIA", "EXPEDIDOR_CPF_CNPJ",
                "EXPEDIDOR_INSCRICAO_ESTADUAL_F", "EXPEDIDOR_ENDERECO", "EXPEDIDOR_NUMERO", "EXPEDIDOR_COMPLEMENTO",
                "EXPEDIDOR_BAIRRO", "EXPEDIDOR_CEP", "EXPEDIDOR_CIDADE", "EXPEDIDOR_UF", "EXPEDIDOR_PAIS"});
    montaParte(tbsRecebedor, QStringLiteral("Recebedor"), row,
               {"RECEBEDOR_ID_ENTIDADE", "RECEBEDOR_RAZAO_SOCIAL", "RECEB_FANTASIA", "RECEBEDOR_CPF_CNPJ",
                "RECEBEDOR_INSCRICAO_ESTADUAL_F", "RECEBEDOR_ENDERECO", "RECEBEDOR_NUMERO", "RECEBEDOR_COMPLEMENTO",
                "RECEBEDOR_BAIRRO", "RECEBEDOR_CEP", "RECEBEDOR_CIDADE", "RECEBEDOR_UF", "RECEBEDOR_PAIS"});
    // These columns have no underscore after the prefix: TOMADORCEP is shown here, whereas the
    // import rules check TOMADOR_CEP. The nullptr holds the complement's position, and leaving it
    // out would shift the district and all later columns by one field.
    montaParte(tbsTomador, QStringLiteral("Tomador"), row,
               {"ID_ENTIDADETOMA", "TOMADORRAZAOSOCIAL", "TOMADORNOMEFANTASIA", "TOMADORCPFCNPJ",
                "TOMADORINSCRICAOESTADUAL", "TOMADORLOGRADOURO", "TOMADORNUMERO", nullptr, "TOMADORBAIRRO",
                "TOMADORCEP", "TOMADORCIDADE", "TOMADORUF", "TOMADORPAIS"});
}

} // namespace cte
