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

    // Readers of the parties, cargo, ICMS, layout values and documents (filled by the reading of the
    // import; until then they read nothing).
    void LeEmitente() { }
    void LeRemetente() { }
    void LeExpedidor() { }
    void LeRecebedor() { }
    void LeDestinatario() { }
    void LeTomador() { }
    void LeCarga() { }
    void LeICMS() { }
    void LeInfCTeNorm() { }
    void LeDocumentos() { }
    // The inconsistency rules and the save without review of a partial import (built with the rules and
    // the save of the import).
    void VerificaInconsistencias() { }
    void GravaCTeViagemImportacaoParcial() { }

    // --- finders (one row each; 0 or empty when none) ---
    // The entity whose CPF_CNPJ has the same digits as the text (the lowest id when several).
    double BuscaEntidade(const QString& P_CNPJ_CPF);
    double Busca_UF_IBGE(const QString& P_UF);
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
    QString texto(const QString& caminho) const;
    void insereTempCTe(double empresa);
};

// The review window while an import runs (the import entry and the readers reach it through here).
extern TF_CteImportarArquivoXMLDetalhe* F_CteImportarArquivoXMLDetalhe;

// The import entry: stages the CTe of the document (a checked cteProc) for the company and shows the
// review window modally (forma 1) or saves it without review (any other forma).
void ImportaXMLCTe(const xml::Document& documento, int forma, double empresa);

} // namespace cte
