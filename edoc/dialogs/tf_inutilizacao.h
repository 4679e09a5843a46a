#pragma once
// The number-voiding windows: TF_Inutilizacao_CTe "Inutilização CTe" (CTe numbers through the document
// server) and TF_Inutilizacao_eDoc "Inutilização" (NFe numbers through the document server or the native
// manager, NFSe numbers through the document server). Both list the registered voidings below the fields
// of the new one, and store a voiding with its protocol in one transaction.
#include "edoc/api/manager_dialogs.h"
#include "frame/bases/tf_detail_grid5.h"
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <memory>

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db
namespace frame {
class LookupField;
}
namespace ui {
class ComboBox;
class DBEdit;
class DBMemo;
class GridView;
class Label;
class Panel;
} // namespace ui

namespace edoc {

class TF_InutilizacaoBase : public frame::TF_DetailGrid5 {
public:
    db::Query* Q_Inutilizacao; // the new row (cached, never read back)
    db::DataSource* DS_Inutilizacao;
    db::UpdateSql* UPD_Inutilizacao;
    db::Query* Q_Lista; // the registered voidings
    db::DataSource* DS_Lista;

    ui::Panel* pnlCampos;
    ui::Label* lblSerie;
    ui::DBEdit* edtSerie;
    ui::Label* lblFaixaInicial;
    ui::DBEdit* edtFaixaInicial;
    ui::Label* lblFaixaFinal;
    ui::DBEdit* edtFaixaFinal;
    ui::Label* lblMotivo;
    ui::DBMemo* memMotivo;
    ui::GridView* cxGridInutilizacao;

    // Asks, then validates and voids.
    void B_GravaClick() override;
    void inutiliza();
    // Raises the refusal of a reply that is not accepted.
    void validaException(const QString& retorno);
    // Reads the protocol and the message of an accepted reply, stores the row and tells the user.
    void validaRetornoInutilizacao(const QString& retorno);
    void setarProtocolo(const QString& numero_protocolo) { vProtocolo = numero_protocolo; }
    void setarRetorno(const QString& retorno_edoc) { vRetorno = retorno_edoc; }
    const QString& protocolo() const { return vProtocolo; }
    const QString& retorno() const { return vRetorno; }

protected:
    TF_InutilizacaoBase(ui::Form* owner, const QString& name, const QString& caption, bool cte);

    bool cte() const { return cte_; }
    // Series, range and motive on the fields' panel (after the window's own fields), then the list.
    void montarCamposEGrade();
    // The voiding's company: the chosen one (CTe) or the current one (NFe).
    virtual QVariant empresaDaInutilizacao() const = 0;
    virtual QVariant emitente() const { return {}; }
    // The parameter query of the request (year, account, CNPJ) for the company.
    virtual std::unique_ptr<db::Query> parametros(const QVariant& empresa) const = 0;
    virtual QString mensageiro(const QVariant& empresa) const = 0;
    // The native voiding (NFe only).
    virtual void inutilizarNativo(const db::Query& parametros) { Q_UNUSED(parametros); }
    // The path and form lines of the document server's voiding.
    virtual QString caminho() const = 0;
    virtual QStringList linhas(const db::Query& parametros) const = 0;
    // After a stored voiding: the next row and the list.
    virtual void depoisDeGravar() = 0;
    void reabrirLista();
    // Posts the row with its protocol and writes it (and, given one, the authority's XML) in one
    // transaction; a failure names the protocol and the range.
    void gravarLinha(const QString& xml = {});
    QVariant campo(const char* nome) const;
    void definir(const char* nome, const QVariant& valor);

    QString vProtocolo;
    QString vRetorno;

private:
    void requisicao();
    bool cte_;
};

class TF_Inutilizacao_CTe : public TF_InutilizacaoBase {
public:
    explicit TF_Inutilizacao_CTe(ui::Form* owner = nullptr);
    ~TF_Inutilizacao_CTe() override;

    db::Query* Q_Empresas;
    ui::Label* lblEmpresa;
    ui::ComboBox* cmbEmpresa;
    ui::Label* lblEmitente;
    frame::LookupField* Emitente;

    void fncSetEmitente(double pEmitente) { vEmitentePreset = pEmitente; }
    void gerenciaChamadaInutilizacao(double id_entidade, double codigoEmpresa);

    void FormShow() override;
    // The company's carrier entity that issues transport documents becomes the emitter.
    void setarEmitentePadrao();
    void cmbEmpresaChange();
    void edtEmitenteExit();
    void btnEmitenteClick();
    QVariant empresaEscolhida() const;
    double idEmitentePadrao() const { return vIdEmitentePadrao; }

protected:
    QVariant empresaDaInutilizacao() const override { return empresaEscolhida(); }
    QVariant emitente() const override;
    std::unique_ptr<db::Query> parametros(const QVariant& empresa) const override;
    QString mensageiro(const QVariant& empresa) const override;
    QString caminho() const override;
    QStringList linhas(const db::Query& parametros) const override;
    void depoisDeGravar() override;

private:
    void novaLinha();
    QList<QVariant> empresas_;
    double vEmitentePreset = 0;
    double vIdEmitentePadrao = 0;
};

class TF_Inutilizacao_eDoc : public TF_InutilizacaoBase, public DialogoInutilizacao {
public:
    explicit TF_Inutilizacao_eDoc(ui::Form* owner = nullptr);

    ui::Label* lblOperacao;
    ui::ComboBox* cmbOperacao; // "0 - Entrada", "1 - Saída"

    ui::Form* form() override { return this; }
    // 1 service notes (NFSe), 0 NFe.
    void setarTipoInutilizacao(double pnota_servico_eletronica) override;
    int tipoInutilizacao() const { return vTipoInutilizacao; }

    void FormShow() override;

protected:
    QVariant empresaDaInutilizacao() const override;
    std::unique_ptr<db::Query> parametros(const QVariant& empresa) const override;
    QString mensageiro(const QVariant& empresa) const override;
    void inutilizarNativo(const db::Query& parametros) override;
    // The range's row sent with its answer unknown ('E'): the one an earlier attempt left (jaEnviada), else a
    // new one, committed before the post.
    qint64 registrarEnvio(bool& jaEnviada);
    QString caminho() const override;
    QStringList linhas(const db::Query& parametros) const override;
    void depoisDeGravar() override;

private:
    int vTipoInutilizacao = 0;
};

} // namespace edoc
