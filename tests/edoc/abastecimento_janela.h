// The fuel orders of a trip through a manager window's "Documentos" dialog: an authorised CTe of company 901
// on a trip with two open orders, the dialog answered with only the fuel box ticked, the preview taken and
// the print handed to a print command that keeps the PDF it gets.
#pragma once
#include "edoc/control/tf_edoc_base.h"
#include "edoc/printing/tf_edoc_impressao_documentos.h"
#include "frame/print/tf_preview.h"
#include "platform/sys/desktop.h"
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/support/test_database.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QFile>
#include <QProcess>

namespace edoctest::abastecimento {

constexpr int kCte = 97961;

// The CTe of an emitter, its trip (vehicle and driver) and two orders: 120 litres, and a full tank.
inline void cenario(int emitente = 97001)
{
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_fis.cte (id_cte, codigo_empresa, emitente_id_entidade, situacao, fechado, id_categoria_cte,"
        " numero_documento, serie, tipo_cte) VALUES (97961, 901, %1, 'A', 1, 97001, 97961, 1, 0);"
        "INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, emitente_id_entidade) VALUES (97961, 901, %1);"
        "INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES (97961, 97961, 97961);"
        "INSERT INTO talmo_fis.cte_viagem_motorista (id_cte_viagem_motorista, id_cte_viagem, nome, cpf) VALUES"
        " (97961, 97961, 'MOTORISTA DA VIAGEM', '111.444.777-35');"
        "INSERT INTO talmo_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, id_cte_viagem, quantidade,"
        " completar_tanque) VALUES (97961, 97961, 120, 0), (97962, 97961, NULL, 1)")
                       .arg(emitente));
}

inline void limpa()
{
    tests::execSql(QStringLiteral("DELETE FROM talmo_fis.cte_viagem WHERE id_cte_viagem = 97961;"
                                  "UPDATE talmo_fis.cte SET situacao = 'D' WHERE id_cte = 97961;"
                                  "DELETE FROM talmo_fis.cte WHERE id_cte = 97961"));
}

// A print command that copies the file it prints into pasta and records its arguments.
inline void impressoraDeTeste(const QString& pasta)
{
    sys::Desktop::setPrintCommand({tests::writeFile(
        QDir(pasta).filePath(QStringLiteral("imprime")),
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> '%1/registro'\n"
                       "for a in \"$@\"; do f=\"$a\"; done\ncp \"$f\" '%1/impresso.pdf'\n")
            .arg(pasta)
            .toUtf8(),
        true)});
}

// A file opener that copies the file it opens into pasta as "aberto.pdf" and appends its name to "abertos".
inline void abridorDeTeste(const QString& pasta)
{
    sys::Desktop::setOpenCommand({tests::writeFile(
        QDir(pasta).filePath(QStringLiteral("abre")),
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do f=\"$a\"; done\n"
                       "cp \"$f\" '%1/aberto.pdf.part' && mv '%1/aberto.pdf.part' '%1/aberto.pdf'\necho \"$f\" >> '%1/abertos'\n")
            .arg(pasta)
            .toUtf8(),
        true)});
}

// The pages of a PDF (pdfinfo), 0 when it cannot be read.
inline int paginasPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {arquivo});
    p.waitForFinished(30000);
    for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (linha.startsWith(QLatin1String("Pages:")))
            return linha.mid(6).trimmed().toInt();
    return 0;
}

// The PDF's first page as a PNG (prefix + ".png"), to look at.
inline void paginaPng(const QString& arquivo, const QString& prefixo)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                         QStringLiteral("60"), arquivo, prefixo});
    p.waitForFinished(30000);
}

inline QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Resultado {
    QStringList previa;   // the preview's texts
    QString impresso;     // the printed PDF's text
    bool botoesDurantePrevia = true;
};

// On the window while it is shown: everything ticked, "Documentos", the fuel orders previewed then printed.
inline Resultado pelaJanela(edoc::TF_eDoc_Base& w, ui::testing::ScriptedSession& session, const QString& pasta)
{
    Resultado r;
    w.b_SelecionarTodosClick();
    session.modal.once(QStringLiteral("F_eDocImpressaoDocumentos"), [&](ui::Form& f) {
        auto& d = static_cast<edoc::TF_eDocImpressaoDocumentos&>(f);
        for (ui::CheckBox* c : {d.chkContrato, d.chkDeclaracao, d.chkCartaFrete})
            c->setChecked(false);
        d.chkAbastecimento->setChecked(true);
        session.modal.once(QStringLiteral("TF_Preview"), [&](ui::Form& p) {
            r.previa = static_cast<frame::TF_Preview&>(p).document().texts();
            r.botoesDurantePrevia = w.btnEnvia->isEnabled();
            p.close();
        });
        session.dialogs.answer(ui::mrOk, QStringLiteral("Processo Concluído!"));
        ui::testing::click(d.B_Visualiza);
        session.dialogs.answer(ui::mrOk, QStringLiteral("Processo Concluído!"));
        ui::testing::click(d.B_Imprime);
        d.close();
    });
    ui::testing::click(w.btnDocumentos);
    const QString pdf = QDir(pasta).filePath(QStringLiteral("impresso.pdf"));
    if (QFile::exists(pdf))
        r.impresso = textoPdf(pdf);
    return r;
}

} // namespace edoctest::abastecimento
