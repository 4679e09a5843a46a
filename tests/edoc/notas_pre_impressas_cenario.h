// Pre-printed invoices of company 901 for either manager window: a layout (the number, the total in Spanish
// words, one line per item) on category 97001, category 97002 without layout, category 97003 with a layout that
// is none; notes in a situation with two items; the selection of list 1; the number dialog answered.
#pragma once
#include "edoc/control/tf_edoc_base.h"
#include "edoc/dialogs/tf_edoc_valida_numero_nota.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/desktop.h"
#include "platform/sys/printer_forms.h"
#include "platform/ui/edit.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/support/test_database.h"

namespace edoctest::preimpressas {

inline const char* const kLayout = R"json({
  "format": "report", "version": 1, "name": "FORMULARIO TESTE",
  "dataset": "RBpp_ItemNota",
  "page": {"paper": "Custom", "width": 180, "height": 180, "orientation": "portrait",
           "margins": {"left": 8, "top": 8, "right": 8, "bottom": 8}},
  "bands": {
    "pageHeader": {"name": "Cabecalho", "height": 20, "items": [
      {"type": "text", "name": "txtNumero", "left": 0, "top": 2, "width": 40, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "NUMERO_DOCUMENTO"},
      {"type": "text", "name": "txtExtenso", "left": 0, "top": 10, "width": 160, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "VALOR_TOTAL_EXTENSO"}]},
    "detail": {"name": "Itens", "height": 5, "items": [
      {"type": "text", "name": "txtDescricao", "left": 0, "top": 0, "width": 120, "height": 4.5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "DESCRICAO"}]}
  }
})json";

// Company 901 without NFe, its layouts and categories; the prints to the test print command in the folder.
inline void cenario(const QString& pastaImpressora)
{
    abastecimento::impressoraDeTeste(pastaImpressora);
    frame::LimpaClausulaIn(1);
    tests::execSql(
        QStringLiteral(
            "UPDATE talmo_ven.parametros SET utiliza_nfe = 0 WHERE codigo_empresa = 901;"
            "INSERT INTO talmo_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao, layout)"
            " VALUES (97001, 'FORMULARIO TESTE', $j$%1$j$), (97002, 'QUEBRADO', 'isto não é um layout');"
            "INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_layout_nota_fiscal)"
            " VALUES (97001, 'VENDA FORMULARIO', 97001), (97002, 'VENDA SEM LAYOUT', NULL),"
            " (97003, 'VENDA QUEBRADA', 97002)")
            .arg(QLatin1String(kLayout)));
}

// The database refuses to put the note in that situation (until limpa()).
inline void recusa(int id, const char* situacao)
{
    tests::execSql(
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION public.teste_recusa_situacao() RETURNS trigger LANGUAGE plpgsql AS"
            " $$BEGIN IF NEW.situacao = TG_ARGV[0] THEN RAISE EXCEPTION 'banco recusou'; END IF; RETURN NEW; END$$;"
            "CREATE TRIGGER tg_recusa_situacao BEFORE UPDATE ON talmo_nfe.nota_fiscal FOR EACH ROW"
            " WHEN (NEW.id_nota_fiscal = %1) EXECUTE FUNCTION public.teste_recusa_situacao('%2')")
            .arg(id)
            .arg(QLatin1String(situacao)));
}

inline void limpa()
{
    sys::Desktop::setPrintCommand({});
    sys::PrinterForms::clear();
    frame::LimpaClausulaIn(1);
    tests::execSql(QStringLiteral(
        "DROP TRIGGER IF EXISTS tg_recusa_situacao ON talmo_nfe.nota_fiscal;"
        "DROP FUNCTION IF EXISTS public.teste_recusa_situacao();"
        "UPDATE talmo.config_talmo SET codigo_pais_empresa = NULL;"
        "DELETE FROM talmo_nfe.item_nota WHERE id_nota_fiscal BETWEEN 97000 AND 97999;"
        "DELETE FROM talmo_ven.categoria_pedido WHERE sequencial_categoria_pedido BETWEEN 97001 AND 97003;"
        "DELETE FROM talmo_fis.layout_nota_fiscal WHERE id_layout_nota_fiscal IN (97001, 97002);"
        "DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 97001;"
        "UPDATE talmo_rh.funcionario SET id_entidade = NULL WHERE codigo_funcionario = 997001"));
}

// A note of company 901 (made by the fixture's note() with its category) put in a situation, total 1 000 000,
// with two items.
inline void completaNota(int id, const char* situacao = "D")
{
    tests::execSql(
        QStringLiteral(
            "UPDATE talmo_nfe.nota_fiscal SET valor_total = 1000000, situacao = '%2' WHERE id_nota_fiscal = %1;"
            "INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto,"
            " descricao, unidade, quantidade, valor_unitario) VALUES"
            " (%1 * 10 + 1, %1, 1, 11, 'CARNE BOVINA %1', 'KG', 10, 50000),"
            " (%1 * 10 + 2, %1, 2, 12, 'COURO %1', 'UN', 5, 100000)")
            .arg(id)
            .arg(QLatin1String(situacao)));
}

inline QString situacao(int id)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT situacao FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %1").arg(id));
    q.open();
    return q.field(0).asString();
}

// The notes into list 1 and the window's selection read from it.
inline void seleciona(edoc::TF_eDoc_Base& w, const QList<int>& ids)
{
    frame::LimpaClausulaIn(1);
    for (int id : ids)
        frame::InsereClausulaIn(1, id);
    w.Q_NFeSelecionada_->close();
    w.Q_NFeSelecionada_->open();
}

// The number dialog answered with a number.
inline void confirma(ui::testing::ScriptedSession& session, const QString& numero)
{
    session.modal.once("F_eDocValidaNumeroNota", [numero](ui::Form& f) {
        auto& d = static_cast<edoc::TF_eDocValidaNumeroNota&>(f);
        ui::testing::typeText(d.edtNumero, numero);
        ui::testing::click(d.SpeedButton2);
    });
}

} // namespace edoctest::preimpressas
