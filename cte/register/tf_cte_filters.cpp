#include "cte/register/tf_cte.h"
#include "cte/register/tf_cte_support.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace cte {

using namespace detail;

// ---- filter look-ups

void TF_Cte::ApertaF3(int Key, ui::SpeedButton* btnPesquisa)
{
    frame::runSearchOnF3(Key, btnPesquisa);
}

void TF_Cte::edtEmitenteKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, b_emitente); }
void TF_Cte::edtCartaKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnCarta); }
void TF_Cte::edtCTeKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnCTe); }
void TF_Cte::edtVeiculoKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnVeiculo); }

void TF_Cte::b_emitenteClick()
{
    const QVariant codigo = emitterField_->choose();
    if (db::isNull(codigo))
        return;
    edtEmitente->setText(codigo.toString());
    edtEmitente->setFocus();
    edtEmitenteExit();
}

void TF_Cte::edtEmitenteExit()
{
    if (numero(edtEmitente) != 0)
        emitterField_->lookUp();
}

void TF_Cte::refuseInactiveEmitter()
{
    const double id = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                             QStringLiteral("CODIGO_ENTIDADE"), QString(), numero(edtEmitente))
                          .toDouble();
    if (id != 0 && frame::EntidadeAtiva(id) == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o "
                                      "Cadastro de Entidades! "),
                       ui::mtError, ui::mbOK);
        edtEmitente->setFocus();
        ui::abort();
    }
}

void TF_Cte::searchFilter(frame::LookupField& field, void (TF_Cte::*exit)())
{
    if (!field.button()->enabled())
        return;
    field.edit()->setFocus();
    const QVariant valor = field.choose();
    if (!db::isNull(valor))
        field.setCode(valor);
    else if (field.edit()->text().trimmed().isEmpty())
        field.edit()->clear();
    (this->*exit)();
}

void TF_Cte::btnCartaClick()
{
    searchFilter(*freightLetterField_, &TF_Cte::edtCartaExit);
}

void TF_Cte::edtCartaExit()
{
    freightLetterField_->lookUp();
}

void TF_Cte::btnCTeClick()
{
    edtCTe->setFocus();
    const QVariant valor = cteField_->choose();
    if (!db::isNull(valor))
        cteField_->setCode(valor);
    edtCTeExit();
}

void TF_Cte::edtCTeExit()
{
    cteField_->lookUp();
}

void TF_Cte::btnVeiculoClick()
{
    searchFilter(*vehicleField_, &TF_Cte::edtVeiculoExit);
}

void TF_Cte::edtVeiculoExit()
{
    vehicleField_->lookUp();
}

// ---- routines the editor and its dialogs use

void TF_Cte::btnPesquisa(const QString& SQL, ui::DBEdit* DBEdit, bool ExecOnExit)
{
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    const QVariant valor = frame::F_PesquisaGlobal5->Open(SQL, 1, 2, 3, frame::pgWordSearch, QString());
    if (DBEdit->canFocus())
        DBEdit->setFocus();
    if (db::isNull(valor))
        return;
    frame::writeField(*DBEdit, valor);
    if (ExecOnExit && DBEdit->onExit)
        DBEdit->onExit();
}

void TF_Cte::DBEditOnExit(const QString& tabela, const QString& campo, const QString& vSQL, ui::DBText* DBText,
                          const QVariant& valor, const QString& criterio, const QString& chave)
{
    if (db::isNull(valor) || valor.toString().isEmpty()) {
        frame::writeField(*DBText, QVariant());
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
    frame::writeField(*DBText, db::isNull(resultado) ? QVariant() : resultado);
}

} // namespace cte
