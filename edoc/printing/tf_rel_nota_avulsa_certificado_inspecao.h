#pragma once
// TF_Rel_Nota_Avulsa_Certificado_Inspecao "Parâmetros de Impressão do Certificado / Guia": the parameters of
// the inspection service's transit guide or sanitary certificate of an outgoing invoice, printed on a
// pre-printed continuous form by a print routine the installation names.
#include "edoc/api/impressao_certificado.h"
#include "frame/print/tf_print_form.h"
#include "platform/report/text_document.h"
#include <functional>
#include <map>
#include <memory>

namespace db {
class Query;
}
namespace ui {
class Label;
class MaskEdit;
class Memo;
class RadioGroup;
} // namespace ui

namespace edoc {

class TF_Rel_Nota_Avulsa_Certificado_Inspecao;

// A print routine: prints the form's body into the dialog's text document while the print job is open.
using RotinaImpressaoInspecao = std::function<void(TF_Rel_Nota_Avulsa_Certificado_Inspecao&)>;
// The routines by the name the installation configures (talmo.config_talmo); none is registered by the
// module itself. A name that is not here is never run.
std::map<QString, RotinaImpressaoInspecao>& rotinasImpressaoInspecao();

// How an installation's plug-in library adds routines: the files listed under Libraries in the
// [InspectionPrintRoutines] section of the installation's settings file export
//   extern "C" void cte_registra_rotinas_inspecao(void* registro); // an edoc::RegistroRotinasInspecao*
// and register their routines by name through it when they are loaded.
class RegistroRotinasInspecao {
public:
    virtual ~RegistroRotinasInspecao() = default;
    virtual void registra(const QString& nome, RotinaImpressaoInspecao rotina) = 0;
};
inline constexpr const char* kEntradaRotinasInspecao = "cte_registra_rotinas_inspecao";
// Loads the listed libraries not loaded yet. Raises std::runtime_error naming a library that cannot be loaded.
void carregaRotinasInspecaoInstalacao();

// The page of a form: lines, columns, lines per inch and pitch (0: the setting is kept).
struct GeometriaFormulario {
    int linhas = 0;
    int colunas = 0;
    int linhasPorPolegada = 0;
    int caracteresPorPolegada = 0;
};
// The geometry of a routine name; tipo 0 the transit guide, 1 the certificate; comestivel says whether the
// invoice's products are edible (read only for the routines whose form depends on it).
GeometriaFormulario geometriaFormularioInspecao(int tipo, const QString& rotina, bool comestivel);
// The routines whose geometry (or body) depends on the products being edible.
bool rotinaDependeComestivel(const QString& rotina);
// Applies a geometry to a text document; a zero setting keeps the document's value.
void aplicaGeometria(report::TextDocument& documento, const GeometriaFormulario& g);

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public frame::TF_Print_Form {
public:
    TF_Rel_Nota_Avulsa_Certificado_Inspecao(ui::Form* owner, const NotaCertificado& nota);
    ~TF_Rel_Nota_Avulsa_Certificado_Inspecao() override;

    ui::RadioGroup* rgTipoDocumento;
    ui::MaskEdit* edSerie;
    ui::MaskEdit* edGrau1;
    ui::MaskEdit* edGrau2;
    ui::MaskEdit* edVias;
    ui::MaskEdit* AdrockDateTimeEdit3; // "Hora Lacre", hh:mm
    ui::MaskEdit* edNumeroLacre;
    ui::MaskEdit* edtEstabelecimentoOrigem;
    ui::MaskEdit* edMeioTransporte;
    ui::MaskEdit* edPlaca;
    ui::Memo* Memo1;
    ui::Label* LblSIF;
    ui::MaskEdit* EdtSif;

    std::unique_ptr<db::Query> Q_Verifica_Imprime_Dados;
    std::unique_ptr<db::Query> Q_Parametro_Impressao;
    std::unique_ptr<db::Query> Q_Relatorio;

    // The form being printed (the text-printing component).
    report::TextDocument RDprint1;
    NotaCertificado Nota;

    // Fields for the print routines.
    int LinIni = 0;
    int Lin = 0;
    int Col = 0;
    double Total_Quantidade = 0;
    double Total_Peso = 0;
    double Total_Formulario_Qtde = 0;
    double Total_Formulario_Peso = 0;
    QString Consignatario_Ini, Consignatario_Fim, Destino_Ini, Destino_Fim;
    bool ImprimeDiversos = false;
    bool ChecouDiversos = false;
    int layout_comestivel = 0;

    void FormShow();
    void B_VisualizaClick(ui::Component* Sender) override;
    void B_ImprimeClick(ui::Component* Sender) override;

    // Printing operations for the routines.
    void VerificaDiversos();
    static QString RemoveChar(const QString& Line);
    int VerificaProdutoComestivelNaoComestivel();
    void ImprimeTotaisCertificadoSanitario();
    void ImprimeTotaisCertificadoSanitarioPradomar();
    void ImprimeTotaisGuiaTransitoMivaro();
    void ImprimeTotaisGuiaTransitoMivaroDavivevovar();
    void ImprimeTotaisGuiaTransitoPradomar();
    void ImprimeTotaisGuiaTransitoLantevari();

    // Whether the print job is open (between the opening and the closing around a routine).
    bool impressaoAberta() const { return impressaoAberta_; }
    // The SQL of the lines: with the product-and-inspection-number column (zidiz guide) or without.
    static QString sqlRelatorio(bool comCodigoProdutoSif);

private:
    void executa(bool visualiza);
    bool executaRotina(int tipo, const QString& rotina);
    void fechaImpressao(bool visualiza);
    // A piece at a line and a column counted from Col; normal: 10 characters per inch.
    void imprime(int linha, int coluna, const QString& texto, bool normal = false);
    bool imprimeDados() const;
    bool metodoC() const;
    QString peso() const;
    QString quantidade() const;
    QString graus() const;
    QString consignatario() const;
    QString destino() const;
    QString transporte() const;
    QString origem() const;
    QString horaLacre() const;
    QString vias() const;
    QString cidade() const;
    void imprimeData(int linha, int dia, int mes, int ano, const QDate& data, bool anoDoisDigitos = false);
    static QString registroInspecao(const QString& planta);
    bool impressaoAberta_ = false;
    std::unique_ptr<db::Query> Q_Comestivel;
};

} // namespace edoc
