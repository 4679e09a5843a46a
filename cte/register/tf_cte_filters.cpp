#include "cte/register/tf_cte.h"
#include "cte/register/tf_cte_sql.h"
#include "cte/register/tf_cte_support.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace cte {

namespace detail {

// Writes a value into the field of a data-aware control, putting its dataset in edit state.
void gravaCampo(ui::DataAware& control, const QVariant& valor)
{
    db::Field* f = control.field();
    if (!f)
        return;
    if (control.dataSource() && !control.editing())
        control.dataSource()->edit();
    f->setValue(valor);
}

QVariant pesquisa(const QString& sql, int campoPadrao, int operadorPadrao, const db::Params* parametros)
{
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    return frame::F_PesquisaGlobal5->Open(sql, 1, campoPadrao, operadorPadrao, frame::pgWordSearch, QString(),
                                          parametros);
}

} // namespace detail

using namespace detail;

// ---- filter look-ups

void TF_Cte::ApertaF3(int Key, ui::SpeedButton* btnPesquisa)
{
    if (Key == ui::VK_F3 && btnPesquisa && btnPesquisa->onClick)
        btnPesquisa->onClick();
}

void TF_Cte::edtEmitenteKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, b_emitente); }
void TF_Cte::edtCartaKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnCarta); }
void TF_Cte::edtCTeKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnCTe); }
void TF_Cte::edtVeiculoKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnVeiculo); }

void TF_Cte::b_emitenteClick()
{
    const QVariant codigo = pesquisa(register_sql::carrierSearch(), 2, 1);
    if (db::isNull(codigo))
        return;
    edtEmitente->setText(codigo.toString());
    edtEmitente->setFocus();
    edtEmitenteExit();
}

void TF_Cte::edtEmitenteExit()
{
    const qint64 codigo = numero(edtEmitente);
    if (codigo == 0)
        return;
    const QVariant nome = frame::BuscaValorCampo(
        QStringLiteral("TALMO_VEN.ENTIDADE ETD, TALMO_VEN.TRANSPORTADORA TR"), QStringLiteral("ETD.NOME"),
        QStringLiteral("ETD.CODIGO_ENTIDADE"),
        QStringLiteral("ETD.ID_ENTIDADE = TR.ID_ENTIDADE AND TR.GERAR_CONHECIMENTO_TRANSPORTE = 1"), codigo);
    if (db::isNull(nome)) {
        lblEmitenteNome->setCaption(QString());
        return;
    }
    lblEmitenteNome->setCaption(nome.toString());
    const double id = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                             QStringLiteral("CODIGO_ENTIDADE"), QString(), codigo)
                          .toDouble();
    if (id != 0 && frame::EntidadeAtiva(id) == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o "
                                      "Cadastro de Entidades! "),
                       ui::mtError, ui::mbOK);
        edtEmitente->setFocus();
        ui::abort();
    }
}

void TF_Cte::exitLookup(ui::Edit* edit, ui::Label* label, const QStringList& sql,
                        const std::function<void(db::Query&)>& bind, const QString& avisoNaoEncontrado,
                        const std::function<QString(db::Query&)>& texto)
{
    const qint64 valor = numero(edit);
    if (valor == 0) {
        label->setCaption(kTodos);
        return;
    }
    db::Query q;
    q.setSql(sql);
    bind(q);
    q.open();
    if (q.isEmpty()) {
        aviso(avisoNaoEncontrado);
        label->setCaption(kTodos);
        edit->setFocus();
        ui::abort();
    }
    label->setCaption(texto(q));
}

void TF_Cte::pesquisaFiltro(ui::SpeedButton* botao, ui::Edit* edit, const QString& sql, int campoPadrao,
                            void (TF_Cte::*saida)())
{
    if (!botao->enabled())
        return;
    edit->setFocus();
    const QVariant valor = pesquisa(sql, campoPadrao, 3);
    if (!db::isNull(valor))
        edit->setText(valor.toString());
    else if (edit->text().trimmed().isEmpty())
        edit->clear();
    (this->*saida)();
}

void TF_Cte::btnCartaClick()
{
    pesquisaFiltro(btnCarta, edtCarta, register_sql::freightLetterSearch(), 1, &TF_Cte::edtCartaExit);
}

void TF_Cte::edtCartaExit()
{
    exitLookup(edtCarta, lbnCarta, register_sql::freightLetterLookup(),
               [this](db::Query& q) { q.paramByName(QStringLiteral("numero_carta_frete")).setAsInteger(numero(edtCarta)); },
               QStringLiteral("Carta Frete invalida ou não embarcada."),
               [](db::Query& q) { return q.field(0).asString(); });
}

void TF_Cte::btnCTeClick()
{
    edtCTe->setFocus();
    db::Params parametros;
    db::Param p(QStringLiteral("CODIGO_EMPRESA"));
    p.setAsInteger(empresa().toLongLong());
    parametros.add(p);
    const QVariant valor = pesquisa(register_sql::cteSearch(), 1, 3, &parametros);
    if (!db::isNull(valor))
        edtCTe->setText(valor.toString());
    edtCTeExit();
}

void TF_Cte::edtCTeExit()
{
    const qint64 codigoEmpresa = empresa().toLongLong();
    exitLookup(edtCTe, lbnCTe, register_sql::cteLookup(),
               [this, codigoEmpresa](db::Query& q) {
                   q.paramByName(QStringLiteral("numero_documento")).setAsInteger(numero(edtCTe));
                   q.params().setValue(QStringLiteral("codigo_empresa"), codigoEmpresa);
               },
               QStringLiteral("CTe inválido ou não cadastrado."),
               [](db::Query& q) {
                   return QStringLiteral("Série: ") + q.fieldByName(QStringLiteral("SERIE")).asString() +
                          QStringLiteral(" -  Chave: ") + q.fieldByName(QStringLiteral("ID_CTE")).asString() +
                          QStringLiteral(" -  Tomador: ") + q.fieldByName(QStringLiteral("TOMADOR")).asString();
               });
}

void TF_Cte::btnVeiculoClick()
{
    pesquisaFiltro(btnVeiculo, edtVeiculo, register_sql::vehicleSearch(), 3, &TF_Cte::edtVeiculoExit);
}

void TF_Cte::edtVeiculoExit()
{
    exitLookup(edtVeiculo, lbnVeiculo, register_sql::vehicleLookup(),
               [this](db::Query& q) { q.paramByName(QStringLiteral("codigo_equipamento")).setAsInteger(numero(edtVeiculo)); },
               QStringLiteral("Veículo inválido ou não cadastrado."),
               [](db::Query& q) { return q.field(0).asString(); });
}

// ---- routines the editor and its dialogs use

void TF_Cte::btnPesquisa(const QString& SQL, ui::DBEdit* DBEdit, bool ExecOnExit)
{
    const QVariant valor = pesquisa(SQL, 2, 3);
    if (DBEdit->canFocus())
        DBEdit->setFocus();
    if (db::isNull(valor))
        return;
    gravaCampo(*DBEdit, valor);
    if (ExecOnExit && DBEdit->onExit)
        DBEdit->onExit();
}

void TF_Cte::DBEditOnExit(const QString& tabela, const QString& campo, const QString& vSQL, ui::DBText* DBText,
                          const QVariant& valor, const QString& criterio, const QString& chave)
{
    if (db::isNull(valor) || valor.toString().isEmpty()) {
        gravaCampo(*DBText, QVariant());
        return;
    }
    QVariant resultado;
    if (!vSQL.isEmpty()) {
        db::Query q;
        q.setSql(vSQL);
        q.params().setValue(chave, valor);
        q.open();
        if (!q.isEmpty())
            resultado = q.fieldByName(campo).value();
    } else {
        resultado = frame::BuscaValorCampo(tabela, campo, chave, criterio, valor);
    }
    gravaCampo(*DBText, db::isNull(resultado) ? QVariant() : resultado);
}

} // namespace cte
