#pragma once
// The bank-slip web service's JSON bodies made from dataset rows through column-to-member maps: the slip
// objects of the inclusion request with their instruction messages, and the print request.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Dataset;
}
namespace sys::json {
class Value;
}

namespace finance::slips {

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One map entry: the dataset column read (empty: none), the JSON member written and how the value converts.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& nomeColunaDataSet, const QString& nomeColunaAPI, TJSONTipoCampo tipo)
        : nomeColunaDataSet_(nomeColunaDataSet)
        , nomeColunaAPI_(nomeColunaAPI)
        , tipo_(tipo)
    {
    }
    const QString& NomeColunaDataSet() const { return nomeColunaDataSet_; }
    const QString& NomeColunaAPI() const { return nomeColunaAPI_; }
    TJSONTipoCampo TipoDoCampoJSON() const { return tipo_; }
    void setNomeColunaDataSet(const QString& v) { nomeColunaDataSet_ = v; }
    void setNomeColunaAPI(const QString& v) { nomeColunaAPI_ = v; }
    void setTipoDoCampoJSON(TJSONTipoCampo v) { tipo_ = v; }

private:
    QString nomeColunaDataSet_;
    QString nomeColunaAPI_;
    TJSONTipoCampo tipo_;
};

// A map: its entries in order, each with its key.
struct EntradaMapaPlugBoleto {
    QString chave;
    TDeDadosParaJSON campo;
};
using MapaCamposPlugBoleto = std::vector<EntradaMapaPlugBoleto>;

// The slip members of the inclusion request (59 entries).
const MapaCamposPlugBoleto& CamposBoletoPlugBoleto();
// The print request: TIPO_IMPRESSAO_PLUGBOLETO as TipoImpressao.
const MapaCamposPlugBoleto& CamposImpressaoPlugBoleto();
// The service's beneficiary, account and agreement members: keys only (no column, no member); unused.
const MapaCamposPlugBoleto& CamposCedentePlugBoleto();
const MapaCamposPlugBoleto& CamposContaPlugBoleto();
const MapaCamposPlugBoleto& CamposConvenioPlugBoleto();

// The members of the map from the dataset's current row, written into the object. Columns are found
// without regard to case; a missing column gives its type's default. A value that does not convert to an
// integer, truth value or date raises the dataset's conversion error.
void ConverterLinhaPlugBoleto(const db::Dataset& dataset, const MapaCamposPlugBoleto& mapa, sys::json::Value& objeto);

// The inclusion body: a JSON array of one object per row of the slip dataset (the dataset is left after
// its last row), each with up to eight "TituloMensagem0n" from the observation dataset, reopened per row.
QByteArray MontarJsonBoletos(db::Dataset& boletos, const MapaCamposPlugBoleto& mapa, db::Dataset& observacao);

// The print request from the dataset's current row and the slips' identifiers ("Boletos", in list order; an
// identifier of digits only is a JSON number).
QByteArray MontarJsonImpressao(const db::Dataset& dataset, const MapaCamposPlugBoleto& mapa,
                               const QStringList& identificadores);

// The placeholders of an instruction text, each lookup keyed by the title; a lookup that fails leaves its
// placeholders in the text.
QString SubstituirNumeroNota(const QString& texto, double titulo);
QString SubstituirNumeroPedido(const QString& texto, double titulo);
QString SubstituirCodigoClienteAgente(const QString& texto, double titulo);
QString SubstituirValorAbatimento(const QString& texto, double abatimento);
QString SubstituirValorMulta(const QString& texto, double multa);
QString SubstituirDiasProtesto(const QString& texto, double dias);

// The instruction messages of an observation text: each sentence up to and including its ".", trimmed, cut
// to 70 characters and without accents (US-ASCII); at most eight; text after the last "." is not sent.
QStringList MensagensInstrucaoPlugBoleto(QString texto);

} // namespace finance::slips
