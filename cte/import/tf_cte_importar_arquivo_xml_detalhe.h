#pragma once
// TF_CteImportarArquivoXMLDetalhe: the review window of one imported CTe. It holds what the reading of the
// file fills (cargo and document lists, ICMS texts, the layout values, the last document model), the
// finders the staging uses, the writers of the staging rows and of the file's text, and the import entry
// ImportaXMLCTe that stages the CTe and shows the window. The launcher creates it for one import.
#include "frame/bases/tf_single_form5.h"
#include "platform/xml/document.h"
#include <QString>

namespace db {
class MemTable;
}

namespace cte {

// Values of the CTe that the document binding does not reach (toma3/toma, rodo/RNTRC, infCteComp/chCTe).
struct TInfCTeNorm {
    QString ide_cCT;
    QString RNTRC;
    QString toma;
    QString chCTe;
};

class TF_CteImportarArquivoXMLDetalhe : public frame::TF_Single_Form5 {
public:
    explicit TF_CteImportarArquivoXMLDetalhe(ui::Form* owner = nullptr);
    ~TF_CteImportarArquivoXMLDetalhe() override;

    void FormCreate() override;
    // Clears v_ProcessoFinalizado, then closes as the base window does.
    void B_SairClick() override;

    // --- what the launcher passes and reads ---
    double id_cte = 0; // the CTe the save created; 0 when nothing was saved
    bool v_importadoViagem = false;
    bool v_importadoPedido = false;
    double v_codigoViagemCTE = 0;
    double v_codigoPedidoCTE = 0;
    double v_codigoPedidoViagemCTE = 0;
    bool v_ProcessoFinalizado = false;
    bool v_ImportacaoParcialFinalizada = false;
    // The file's text as read, and its access key (the launcher gives them before the import).
    QString v_ArquivoXML;
    QString v_ChaveAcesso;

    // --- what the import entry sets for the review ---
    bool V_Controla_Impostos = false;
    bool V_HabilitaCFOP = false;
    bool V_HabilitaObsGerais = false;
    bool V_HabilitaInfAdicionais = false;
    double V_Icms_Base_Calculo = 0;
    double V_Icms_Valor = 0;
    double V_Base_Calculo_PIS = 0;

    // --- what the reading of the file fills ---
    xml::Node DocXMLCTe; // the bound cteProc element, while the import runs
    db::MemTable* RxM_InfoCarga;
    db::MemTable* RxM_Documentos;
    TInfCTeNorm InfCTeNorm;
    QString ICMS_CST, ICMS_Aliquota, ICMS_BaseCalculo, ICMS_Valor;
    int UltimoModeloDocumento = 55;
    double IdTempCTe = 0;     // the staged row's ID_TEMP_CTE
    double UltimoIdCarga = 0; // the last cargo row written

    // Readers of the bound document, in the order the import entry calls them. The parties' readers
    // register each party whose key (CNPJ, else CPF) no entity carries; the taker only when toma4 has a
    // name.
    void LeEmitente();
    void LeRemetente();
    void LeExpedidor();
    void LeRecebedor();
    void LeDestinatario();
    void LeTomador();
    // The cargo list from infCarga/infQ.
    void LeCarga();
    // The ICMS texts from the first ICMS group whose CST is not empty (ICMSSN is not read here).
    void LeICMS();
    // RNTRC, the complemented CTe's key and the toma3 code (emptied first).
    void LeInfCTeNorm();
    // The document list from infNFe, infNF and infOutros, numbered 1, 2, 3 ... across the three.
    void LeDocumentos();

    // Registers a party: its entity and, for role 0 (the emitter), its carrier row, in one transaction
    // (a savepoint of the caller's when one is open). P_Cpf_cnpj is stored formatted as the register
    // keeps it (a CPF for type "F").
    void GravaEntidade(const QString& P_Nome, const QString& P_Fantasia, const QString& P_Endereco,
                       const QString& P_Bairro, const QString& P_Cidade, const QString& P_CEP, const QString& P_UF,
                       const QString& P_E_mail, const QString& P_Fone, const QString& P_Tipo_entidade,
                       const QString& P_Cpf_cnpj, const QString& P_rg_inscricao, const QString& P_Complemento,
                       const QString& P_numero, double P_id_pais, int P_Transportadora);
    // The inconsistency rules and the save without review of a partial import (built with the rules and
    // the save of the import).
    void VerificaInconsistencias() { }
    void GravaCTeViagemImportacaoParcial() { }

    // --- finders (one row each; 0 or empty when none) ---
    // The entity whose CPF_CNPJ has the same digits as the text (the lowest id when several).
    double BuscaEntidade(const QString& P_CNPJ_CPF);
    double Busca_UF_IBGE(const QString& P_UF);
    // The country: P_Tipo not 0, by its name in upper case (P_PAIS as given); P_Tipo 0, by its central
    // bank code (P_PAIS read by TextoParaValor, 0 when not a number). 1 when none.
    double Busca_ID_Pais(const QString& P_PAIS, double P_Tipo);
    double BuscaCidade(double P_MunicipioOrigem);
    // The country of the entity with those CNPJ digits: P_TIPO "C" its CODIGO_BACEN, otherwise its name
    // in upper case.
    QString BuscaPaisEmitente(const QString& P_CNPJ_CPF, const QString& P_TIPO);

    // --- staging ---
    // Replaces this connection's staging by the CTe of DocXMLCTe and the two lists, in one transaction.
    void GravaTempCTe(double empresa);
    void GravaTempCTeCarga(double id_temp_cte);
    void GravaTempCTeDocumento(double id_temp_cte);

    // --- the file's text, written in the caller's transaction by the save ---
    // On the CTe id_cte (talmo_fis.cte.arquivo_cte); raises when there is no such CTe.
    void GravarXML(double id_cte);
    // On the previous-document row of the trip order v_codigoPedidoViagemCTE whose key is the file's;
    // raises when there is none.
    void GravarXMLEmissaoPropria();

private:
    struct Parte;
    QString texto(const QString& caminho) const;
    // A party's key: the CNPJ of the group, or its CPF when it has none.
    QString chaveParte(const QString& grupo) const;
    void leParte(const Parte& parte);
    void insereTempCTe(double empresa);
};

// The review window while an import runs (the import entry and the readers reach it through here).
extern TF_CteImportarArquivoXMLDetalhe* F_CteImportarArquivoXMLDetalhe;

// The import entry: stages the CTe of the document (a checked cteProc) for the company and shows the
// review window modally (forma 1) or saves it without review (any other forma).
void ImportaXMLCTe(const xml::Document& documento, int forma, double empresa);

} // namespace cte
