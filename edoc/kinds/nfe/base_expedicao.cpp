// The expedition file of each invoice whose customer asks for it: the expedition data read through the
// customer's layout, written in the layout's kind and queued as a notification per "FA" address.
#include "edoc/control/notificacao_fila.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/display_format.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/value_conversion.h"
#include "platform/ui/edit_mask.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <stdexcept>

namespace edoc {

using frame::preto;
using frame::vermelho;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Only these two types take the numeric path in formatarColunaExpedicao. A column of any other
// type is treated as text there and formatted by its name and its format.
bool numerico(const db::Field& f) { return f.dataType() == db::FieldType::Float || f.dataType() == db::FieldType::Numeric; }

// The text when it reads as a date in the short date form.
QDate dataCurta(const QString& texto)
{
    // The padded form is tried first and the loose one second, so "05/03/2024" matches the first
    // and "5/3/2024" the second. The whole text has to match: a date followed by a time is not
    // taken as a date and comes back as an invalid QDate.
    for (const char* formato : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(texto, QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    return {};
}

// The date step of a column's text: a date formatted by F, else (where allowed) the text through F as an
// edit mask, else the text.
QString passoData(const QString& texto, const QString& F, bool mascara)
{
    // The date test comes before the mask, so a text that reads as a date never reaches the edit
    // mask, even when F contains a 9. The time is set to midnight because only a day was parsed.
    const QDate d = dataCurta(texto);
    if (d.isValid())
        return db::formatDateTime(F, QDateTime(d, QTime(0, 0)));
    if (mascara && F.contains(QLatin1Char('9')))
        return ui::EditMask(F + QStringLiteral(";1; ")).format(texto);
    return texto;
}

QString jsonTexto(const QJsonValue& v)
{
    // A JSON document holds an array or an object at its top, not a bare value, so the value is
    // wrapped in a one-element array and the two brackets are cut off afterwards. For 12.5 the
    // array is [12.5] and the result 12.5; a text comes out quoted and escaped.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString extensao(const QString& tipo)
{
    if (tipo == QLatin1String("E"))
        return QStringLiteral(".csv");
    if (tipo == QLatin1String("J"))
        return QStringLiteral(".json");
    return QStringLiteral(".txt");
}

// "P" and "I" have their own separator and the comma serves the rest, which in practice means "T".
// The "E" kind does not come here: it joins its cells with ";" directly.
QString separador(const QString& tipo)
{
    if (tipo == QLatin1String("P"))
        return QStringLiteral(";");
    if (tipo == QLatin1String("I"))
        return QStringLiteral("|");
    return QStringLiteral(",");
}

} // namespace

// Walks the caller's selection from its first row to the end, so the cursor is left at eof. For
// each note it finds the customer's layout, checks it, loads the layout's fields and hands them to
// gerarArquivoExpedicao. The three lookups are prepared once and closed and reopened with new
// parameters for each row.
void TF_eDoc_Base::enviarArquivoExpedicaoEmail(db::Query& selecao)
{
    db::Query cliente(QStringLiteral("Q_ClienteExpedicao"));
    cliente.setSql(QStringLiteral("SELECT ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, ID_LAYOUT_ARQUIVO_EXP_REC FROM TALMO_FIN.CLIENTE"
                                  " WHERE ID_ENTIDADE = :ID_ENTIDADE"));
    db::Query Q_VerificaLayoutExp(QStringLiteral("Q_VerificaLayoutExp"));
    // Returns a row only when the layout cannot be used, so an empty result means it passes.
    // Inactive wins: a layout with both ATIVO and EXPEDICAO at 0 is reported as "A". A null layout
    // matches nothing and passes this check, to be stopped later by its empty field list.
    Q_VerificaLayoutExp.setSql(db::sqlLines(uR"sql(
        SELECT CASE WHEN L.ATIVO = 0 THEN 'A' ELSE 'B' END QUERY
          FROM TALMO_VEN.LAYOUT_ARQUIVO_EXP_REC L
         WHERE L.ID_LAYOUT_ARQUIVO_EXP_REC = :id_layout_parameto
           AND (L.ATIVO = 0 OR L.EXPEDICAO = 0)
        )sql"));
    db::Query Q_LayoutArquivoCampos(QStringLiteral("Q_LayoutArquivoCampos"));
    Q_LayoutArquivoCampos.setSql(db::sqlLines(uR"sql(
        SELECT A.CAMPO, D.DESCRICAO, A.FORMATO
          FROM TALMO_VEN.V_ARQUIVO_EXPEDICAO A
          JOIN TALMO_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D ON D.CAMPO = A.CAMPO
         WHERE A.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT_ARQUIVO_EXP_REC
         ORDER BY A.ORDEM
        )sql"));
    bool primeiro = true;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        // Cleared for each note, then set by gerarArquivoExpedicao. After the loop it therefore
        // holds the outcome of the last row alone.
        FcontrolaExibicaoMSGExpedicao = 0;
        const db::Field& entidade = selecao.fieldByName(QStringLiteral("ID_ENTIDADE_DEST"));
        cliente.close();
        cliente.paramByName(QStringLiteral("ID_ENTIDADE")).setValue(entidade.value());
        cliente.open();
        const QVariant layout = cliente.fieldByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC")).value();
        Q_VerificaLayoutExp.close();
        Q_VerificaLayoutExp.paramByName(QStringLiteral("id_layout_parameto")).setValue(layout);
        Q_VerificaLayoutExp.open();
        if (!Q_VerificaLayoutExp.isEmpty()) {
            const bool inativo = Q_VerificaLayoutExp.fieldByName(QStringLiteral("QUERY")).asString() == QLatin1String("A");
            exibirLog(QStringLiteral("Arquivo Expedição não enviado porque o Layout ") + QString::number(layout.toLongLong())
                          + QStringLiteral(" parametrizado nas Preferências do Cliente ") + QString::number(entidade.asInteger())
                          + (inativo ? QStringLiteral(" não está Ativo.") : QStringLiteral(" não é do tipo Expedição.")),
                      vermelho());
            continue;
        }
        if (cliente.isEmpty() || cliente.fieldByName(QStringLiteral("ENVIAR_ARQUIVO_EXPEDICAO_EMAIL")).asInteger() != 1)
            continue;
        // The two heading lines are logged once per call, at the first note whose customer passes
        // both checks, so a selection with nothing to send logs no heading.
        if (primeiro) {
            exibirLog(QStringLiteral("Configurando Layout Da Expedição para envio de email..."), preto());
            exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
            primeiro = false;
        }
        Q_LayoutArquivoCampos.close();
        Q_LayoutArquivoCampos.paramByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC")).setValue(layout);
        Q_LayoutArquivoCampos.open();
        // The field list becomes the column list of a SELECT, so a layout without fields must stop
        // here; it is passed over without a message.
        if (!Q_LayoutArquivoCampos.isEmpty())
            gerarArquivoExpedicao(Q_LayoutArquivoCampos, selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                                  selecao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), layout.toDouble(),
                                  selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat(), entidade.asFloat());
    }
    // vExisteAutoTexto is set by notificarArquivoExpedicao. The closing line needs both: a file
    // produced for the last note and a message template found.
    if (FcontrolaExibicaoMSGExpedicao == 1 && vExisteAutoTexto)
        exibirLog(QStringLiteral("Envio de email com o Layout da Expedição finalizado."), preto());
}

// Works in steps: addresses, column list, data, file, one queue entry per address, removal of the
// file. FcontrolaExibicaoMSGExpedicao ends at 1 only when no step reported a problem back to this
// method. Exceptions raised while the file is built do not reach the caller; they become a red log
// line naming the column being formatted.
void TF_eDoc_Base::gerarArquivoExpedicao(db::Dataset& campos, const QString& numero_documento, double codigo_empresa,
                                         double id_layout, double id_nota_fiscal, double id_entidade_dest)
{
    // 1
    db::Query Q_email(QStringLiteral("Q_emailExpedicao"));
    // The GROUP BY leaves one row per distinct address, so an address registered twice for the
    // entity gets a single notification.
    Q_email.setSql(QStringLiteral("SELECT EE.EMAIL FROM TALMO_VEN.ENTIDADE_EMAIL EE WHERE EE.ID_ENTIDADE = :ID_ENTIDADE"
                                  " AND EE.TIPO_MAIL = 'FA' AND TRIM(EE.EMAIL) IS NOT NULL GROUP BY EE.EMAIL ORDER BY EE.EMAIL"));
    Q_email.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(id_entidade_dest);
    Q_email.open();
    // Reads colunaExpedicao_ when it is called, not when it is defined, so the message names the
    // column stored last. That member has to be set before anything that may fail on a column.
    const auto erroFormato = [&](const QString& texto) {
        exibirLog(QStringLiteral("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout "
                                 "configurado possui o campo ")
                      + colunaExpedicao_ + QStringLiteral(" com problema de formato.")
                      + QStringLiteral(" Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ") + texto,
                  vermelho());
        FcontrolaExibicaoMSGExpedicao = 0;
    };

    // 2: the layout's fields, each a column of the view, named by its description
    db::Query colunasView(QStringLiteral("Q_ColunasDadosExpedicao"));
    // The field names come from layout data and are written into the SELECT as identifiers, which
    // cannot be bound as parameters. Only names found in this list are accepted. Both sides are
    // upper-cased because the catalogue stores the view's names in lower case.
    colunasView.setSql(QStringLiteral("SELECT UPPER(COLUMN_NAME) COLUNA FROM INFORMATION_SCHEMA.COLUMNS"
                                      " WHERE TABLE_SCHEMA = 'talmo_ven' AND TABLE_NAME = 'v_dados_layout_arquivo_exp_rec'"));
    colunasView.open();
    QSet<QString> colunas;
    for (; !colunasView.eof(); colunasView.next())
        colunas.insert(colunasView.fieldByName(QStringLiteral("COLUNA")).asString());
    QStringList lista;
    int posicao = 0;
    for (campos.first(); !campos.eof(); campos.next()) {
        // Counts from 1, the same numbering formatarColunaExpedicao gives with coluna + 1, so a
        // column carries the same label, such as "3 - Peso", whichever place reports it.
        ++posicao;
        const QString campo = campos.fieldByName(QStringLiteral("CAMPO")).asString().trimmed().toUpper();
        const QString descricao = campos.fieldByName(QStringLiteral("DESCRICAO")).asString();
        if (!colunas.contains(campo)) {
            colunaExpedicao_ = QString::number(posicao) + QStringLiteral(" - ") + descricao;
            erroFormato(QStringLiteral("O campo ") + campo + QStringLiteral(" não existe nos dados da Expedição."));
            return;
        }
        // The description becomes the column's name in the result, and more depends on it than the
        // heading: it is the CSV title, the JSON key and the text by which formatarColunaExpedicao
        // picks its rule. A double quote inside it is doubled, since a single one would end the
        // quoted alias: Caixa 5" is written "Caixa 5""".
        lista << QStringLiteral("V.") + campo + QStringLiteral(" AS \"")
                     + QString(descricao).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    db::Query dados(QStringLiteral("Q_DadosLayoutExpedicao"));
    dados.setSql(QStringLiteral("SELECT ") + lista.join(QStringLiteral(", "))
                 + QStringLiteral(" FROM TALMO_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    dados.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsFloat(id_nota_fiscal);
    // 3
    dados.open();
    if (dados.isEmpty()) {
        exibirLog(QStringLiteral("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora "
                                 "para envio do Arquivo por E-mail!"),
                  vermelho());
        FcontrolaExibicaoMSGExpedicao = 0;
        return;
    }
    // 4
    FcontrolaExibicaoMSGExpedicao = 1;
    try {
        QString tipo;
        formatoLayoutExpedicao(tipo, id_layout);
        const QString pasta = GetNomeDiretorioTemp();
        if (pasta.isEmpty())
            throw std::runtime_error("A pasta temporária do usuário não está disponível para o arquivo da Expedição.");
        // For note 1234 and kind "E" the name is EXPEDICAO_NF1234.csv. The same name reaches the
        // recipient, because the attachment is named after the file.
        const QString arquivo =
            QDir(pasta).filePath(QStringLiteral("EXPEDICAO_NF") + numero_documento + extensao(tipo));
        // 5
        if (QStringList{QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("I"), QStringLiteral("T"),
                        QStringLiteral("E"), QStringLiteral("J")}
                .contains(tipo)) {
            if (QFile::exists(arquivo))
                QFile::remove(arquivo);
            // The heading line is built from the field names, so it appears in layout order, and
            // each row follows with its cells trimmed.
            if (tipo == QLatin1String("E")) {
                QString texto;
                QStringList nomes;
                for (int i = 0; i < dados.fieldCount(); ++i)
                    nomes << dados.field(i).fieldName();
                texto += nomes.join(QLatin1Char(';')) + kCrLf;
                for (dados.first(); !dados.eof(); dados.next()) {
                    QStringList linha;
                    for (int i = 0; i < dados.fieldCount(); ++i)
                        linha << formatarColunaExpedicao(dados, i, id_layout, tipo, true).trimmed();
                    texto += linha.join(QLatin1Char(';')) + kCrLf;
                }
                gravarArquivo(arquivo, texto.toUtf8());
            } else if (tipo == QLatin1String("J")) {
                // The objects are put together as text because the cells already arrive as JSON
                // values; passing them through jsonTexto again would quote them twice. It also
                // keeps the layout's column order, which a QJsonObject would replace with sorted
                // keys. One row gives, for example, [{"Peso":12.5,"Lote":"A1"}].
                QStringList objetos;
                for (dados.first(); !dados.eof(); dados.next()) {
                    QStringList pares;
                    for (int i = 0; i < dados.fieldCount(); ++i)
                        pares << jsonTexto(dados.field(i).fieldName()) + QLatin1Char(':')
                                     + formatarColunaExpedicao(dados, i, id_layout, tipo, true);
                    objetos << QLatin1Char('{') + pares.join(QLatin1Char(',')) + QLatin1Char('}');
                }
                gravarArquivo(arquivo, (QLatin1Char('[') + objetos.join(QLatin1Char(',')) + QLatin1Char(']')).toUtf8());
            } else {
                gravarArquivoLayoutTexto(dados, tipo, id_layout, arquivo);
            }
            // Each address gets its own queue entry with the same path, so the file may be removed
            // only after the last one. The id goes through qint64 so that the key is written as
            // plain digits.
            for (Q_email.first(); !Q_email.eof(); Q_email.next())
                notificarArquivoExpedicao(arquivo, Q_email.fieldByName(QStringLiteral("EMAIL")).asString(), codigo_empresa,
                                          QString::number(qint64(id_nota_fiscal)));
            QFile::remove(arquivo);
        }
        // 6
        if (Q_email.isEmpty()) {
            // Reached after the file was built and removed, so a format problem in the layout is
            // reported even for a customer without an address.
            exibirLog(QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento "
                                     "do documento ")
                          + numero_documento + QStringLiteral("!"),
                      vermelho());
            FcontrolaExibicaoMSGExpedicao = 0;
        }
    } catch (const std::exception& e) {
        // 7
        erroFormato(frame::mensagemDe(e));
    }
}

// Returns the finished text of one cell of the current row. JSON is settled first, then numbers,
// then texts by the column's name. completa asks for the full treatment with padding and numeric
// masks: it is true for "F", "E", "J" and the first column of "P" and "I", and false for their
// other columns and for "T".
QString TF_eDoc_Base::formatarColunaExpedicao(db::Query& dados, int coluna, double id_layout, const QString& tipo,
                                              bool completa)
{
    const db::Field& campo = dados.field(coluna);
    const QString N = campo.fieldName();
    // Stored before the queries and conversions below, so that if one of them throws, the message
    // built by gerarArquivoExpedicao names this column.
    colunaExpedicao_ = QString::number(coluna + 1) + QStringLiteral(" - ") + N;
    // Finds the format by position, not by name: coluna counts from 0 and the numbered rows from
    // 1, so coluna 2 takes the row with ORDEMCAMPOS 3. This holds only while the numbering follows
    // the same order as the field list that built the SELECT.
    db::Query formato(QStringLiteral("Q_LocalizaFormatoCampo"));
    formato.setSql(db::sqlLines(uR"sql(
        SELECT CAMPO, FORMATO, ORDEM, DESCRICAO, PERMITE_EDICAO, ORDEMCAMPOS
          FROM (SELECT C.CAMPO, C.FORMATO, C.ORDEM, D.DESCRICAO, D.PERMITE_EDICAO,
                       ROW_NUMBER() OVER (ORDER BY C.ORDEM, C.ID_LAYOUT_EXP_REC_CAMPOS) ORDEMCAMPOS
                  FROM TALMO_VEN.LAYOUT_EXP_REC_CAMPOS C
                  JOIN TALMO_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D ON D.CAMPO = C.CAMPO
                 WHERE C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT) X
         WHERE ORDEMCAMPOS = :VALOR
        )sql"));
    formato.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(id_layout);
    formato.paramByName(QStringLiteral("VALOR")).setAsInteger(coluna + 1);
    formato.open();
    const QString F = formato.fieldByName(QStringLiteral("FORMATO")).asString();
    // N is the field's description, so changing a description in the fields view can move the
    // column to another rule. The prefixes "Texto Fixo", "Data" and "Zeros" are case-sensitive;
    // HORA is found anywhere in the name and in any case.
    const bool textoFixo = N.startsWith(QLatin1String("Texto Fixo"));
    QString r;

    if (tipo == QLatin1String("J")) {
        // Numbers go out unquoted and ignore the layout's format; a null becomes 0, not a JSON
        // null.
        if (numerico(campo))
            return jsonTexto(campo.isNull() ? 0.0 : campo.asFloat());
        if (textoFixo)
            return jsonTexto(F);
        const QString v = campo.asString();
        const QDate d = dataCurta(v);
        return jsonTexto(d.isValid() ? db::formatDateTime(F, QDateTime(d, QTime(0, 0))) : v);
    }
    if (numerico(campo)) {
        // A null under a mask of nines shows as blank instead of a number. In the kinds that trim
        // their cells the blank ends as an empty field.
        if (campo.isNull() && F.startsWith(QLatin1Char('9')))
            return QStringLiteral(" ");
        aplicarMascaraNumero(F, r, campo.asFloat());
        return r;
    }
    const bool hora = N.contains(QLatin1String("HORA"), Qt::CaseInsensitive);
    // The order of the branches matters, since the name is tested before the format. What is left
    // is decided by the format's first character: 0 or 9 means a numeric mask, anything else pads
    // the text to the format's length. A "Data" column is left as it is here because passoData
    // formats it at the end.
    if (completa) {
        if (textoFixo)
            r = F;
        else if (N.startsWith(QLatin1String("Data")))
            r = campo.asString();
        else if (hora)
            aplicarMascaraData(campo.asString(), F, r);
        else if (!F.startsWith(QLatin1Char('0')) && !F.startsWith(QLatin1Char('9')))
            completarADireita(F, campo.value(), r);
        else
            aplicarMascaraNumero(F, r, campo.asFloat());
        // For a fixed text F is the content itself, so it must not be used as an edit mask even
        // when it contains a 9.
        return passoData(r, F, !textoFixo);
    }
    const QString sep = separador(tipo);
    const bool virgula = tipo == QLatin1String("T");
    if (textoFixo) {
        r = F;
        // A separator inside the fixed text would split it into two fields, so with kind "P" the
        // text "A;B" goes out as "A B". For "T" nothing is replaced here; gravarArquivoLayoutTexto
        // turns commas into dots from the second column on.
        if (!virgula)
            r.replace(sep, QStringLiteral(" "));
    } else if (virgula && N.startsWith(QLatin1String("Zeros"))) {
        r = F;
    } else if (hora) {
        aplicarMascaraData(campo.asString(), F, r);
    } else if (N.startsWith(QLatin1String("Zeros"))) {
        r = F;
    } else {
        // "1,5" becomes "1.5", for all three separated kinds and not just for the one that
        // separates with commas.
        r = campo.asString().replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // "T": the first column as it is, without the date step
    if (virgula && coluna == 0)
        return r;
    return passoData(r, F, !virgula && !textoFixo);
}

// Collects the whole text in memory and writes it once after the last row, so an exception in a
// cell leaves no partly written file.
void TF_eDoc_Base::gravarArquivoLayoutTexto(db::Query& dados, const QString& tipo, double id_layout, const QString& arquivo)
{
    QString texto;
    for (dados.first(); !dados.eof(); dados.next()) {
        if (tipo == QLatin1String("F")) {
            // Cells are run together with no separator and no trimming: the blanks added to the
            // right are what keep the next column at its position.
            for (int i = 0; i < dados.fieldCount(); ++i)
                texto += formatarColunaExpedicao(dados, i, id_layout, tipo, true);
        } else if (tipo == QLatin1String("P") || tipo == QLatin1String("I")) {
            for (int i = 0; i < dados.fieldCount(); ++i) {
                // The first cell is formatted in full and the others in the reduced way; after
                // trimming, an empty cell still leaves its separator, as in "12||A1".
                const QString r = formatarColunaExpedicao(dados, i, id_layout, tipo, i == 0).trimmed();
                texto += i == 0 ? r : separador(tipo) + r;
            }
        } else if (tipo == QLatin1String("T")) {
            for (int i = 0; i < dados.fieldCount(); ++i) {
                // The dots replace commas here as well because a numeric mask may have produced
                // one: "1,5" is written as ",1.5". The trim runs with the separator already in
                // front, so it removes only the blanks after the value.
                QString r = formatarColunaExpedicao(dados, i, id_layout, tipo, false);
                if (i == 0)
                    texto += r.trimmed();
                else
                    texto += (QLatin1Char(',') + r.replace(QLatin1Char(','), QLatin1Char('.'))).trimmed();
            }
        } else {
            return;
        }
        texto += kCrLf;
    }
    gravarArquivo(arquivo, texto.toUtf8());
}

void TF_eDoc_Base::formatoLayoutExpedicao(QString& formato, double id_layout)
{
    db::Query q(QStringLiteral("Q_FormatoLayoutExpedicao"));
    q.setSql(QStringLiteral("SELECT FORMATO FROM TALMO_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT"));
    q.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(id_layout);
    q.open();
    // With no such layout the kind is empty, which is not in the caller's list of kinds, so no
    // file is written and nothing is queued.
    formato = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("FORMATO")).asString();
}

// The database does the conversion, so mascara is a TO_CHAR pattern: "05/03/2024 14:30:00" with
// HH24:MI gives "14:30". Commas in the mask are sent as dots.
void TF_eDoc_Base::aplicarMascaraData(const QString& valor, const QString& mascara, QString& resultado)
{
    db::Query q(QStringLiteral("Q_MascaraData"));
    q.setSql(QStringLiteral("SELECT TO_CHAR(TO_TIMESTAMP(:VALOR, 'DD/MM/YYYY HH24:MI:SS'), :MASCARA) RESULTADO"));
    q.paramByName(QStringLiteral("VALOR")).setAsString(valor);
    q.paramByName(QStringLiteral("MASCARA")).setAsString(QString(mascara).replace(QLatin1Char(','), QLatin1Char('.')));
    q.open();
    resultado = q.fieldByName(QStringLiteral("RESULTADO")).asString();
}

void TF_eDoc_Base::aplicarMascaraNumero(const QString& mascara, QString& resultado, double valor)
{
    // To TO_CHAR a comma is a group separator and the dot the decimal point, so the mask's decimal
    // comma is sent as a dot. Any FM is taken out because the statement adds its own, and because
    // LENGTH must count only the mask's positions.
    const QString m = QString(mascara).replace(QLatin1Char(','), QLatin1Char('.')).remove(QStringLiteral("FM"));
    db::Query q(QStringLiteral("Q_MascaraNumero"));
    // With the mask 0000,00 and 12.5, the pattern FM0000.00 gives "0012.50", already 7 characters
    // long, and the comma comes back below as "0012,50". With 9990,00 the blanks added by LPAD are
    // trimmed away, leaving "12,50".
    q.setSql(QStringLiteral("SELECT TRIM(LPAD(TO_CHAR(CAST(:VALOR AS NUMERIC), 'FM' || :MASCARA), LENGTH(:MASCARA)))"
                            " RESULTADO"));
    q.paramByName(QStringLiteral("VALOR")).setAsFloat(valor);
    q.paramByName(QStringLiteral("MASCARA")).setAsString(m);
    q.open();
    resultado = q.fieldByName(QStringLiteral("RESULTADO")).asString();
    // Looks at the mask as received, since m no longer has commas.
    if (mascara.contains(QLatin1Char(',')))
        resultado.replace(QLatin1Char('.'), QLatin1Char(','));
}

void TF_eDoc_Base::completarADireita(const QString& formato, const QVariant& valor, QString& resultado)
{
    db::Query q(QStringLiteral("Q_CompletarADireita"));
    // Only the length of the format counts, not its characters. With a format of 5 characters "AB"
    // gets three blanks and "ABCDEFG" is cut to "ABCDE". A null or empty value is turned into a
    // blank first, because RPAD of a null would be null and the column would lose its width.
    q.setSql(QStringLiteral("SELECT RPAD(COALESCE(NULLIF(:VALOR, ''), ' '), LENGTH(:FORMATO)) RESULTADO"));
    q.paramByName(QStringLiteral("VALOR")).setAsString(db::isNull(valor) ? QString() : db::variantToText(valor));
    q.paramByName(QStringLiteral("FORMATO")).setAsString(formato);
    q.open();
    resultado = q.fieldByName(QStringLiteral("RESULTADO")).asString();
}

// Queues one notification for one address. Failures while queuing are logged and not passed on, so
// the caller's loop goes on with the next address.
void TF_eDoc_Base::notificarArquivoExpedicao(const QString& arquivo, const QString& destinatario, double codigo_empresa,
                                             const QString& chave)
{
    // 1
    db::Query modelo(QStringLiteral("Q_AutoTextoExpedicao"));
    modelo.setSql(db::sqlLines(uR"sql(
        SELECT A.MENSAGEM, A.ASSUNTO, PN.REMETENTE_DEFAULT
          FROM TALMO_VEN.PARAMETROS P
          JOIN TALMO.AUTO_TEXTO A ON A.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL
          JOIN TALMO.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = A.ID_PROCESSO_NOTIFICACAO
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND A.ID_PROCESSO_NOTIFICACAO = 7
        )sql"));
    modelo.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(codigo_empresa));
    modelo.open();
    // Kept in a member because enviarArquivoExpedicaoEmail reads it after its loop to decide on
    // the closing line.
    vExisteAutoTexto = !modelo.isEmpty();
    // 2
    if (!vExisteAutoTexto) {
        exibirLog(QStringLiteral("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi "
                                 "configurado! Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo "
                                 "Expedição!"),
                  vermelho());
        return;
    }
    // 3
    const QString pedido =
        Q_Romaneio->active() && !Q_Romaneio->isEmpty() ? Q_Romaneio->fieldByName(QStringLiteral("NUMERO_PEDIDO")).asString() : QString();
    QString mensagem = modelo.fieldByName(QStringLiteral("MENSAGEM")).asString();
    QString assunto = modelo.fieldByName(QStringLiteral("ASSUNTO")).asString();
    // The order number is that of the current row of Q_Romaneio. When that query is closed or
    // empty the marker is replaced by nothing, so it does not show in the message.
    mensagem.replace(QStringLiteral("<NUMERO_PEDIDO>"), pedido, Qt::CaseInsensitive);
    assunto.replace(QStringLiteral("<NUMERO_PEDIDO>"), pedido, Qt::CaseInsensitive);
    // 4, 5: the row and its file in one transaction
    try {
        NotificacaoFila n;
        // Must be the same process as the one the template query filters on, since sender, subject
        // and text come from that process's template.
        n.idProcesso = 7;
        n.remetente = modelo.fieldByName(QStringLiteral("REMETENTE_DEFAULT")).asString();
        n.destinatario = destinatario;
        n.assunto = assunto;
        n.mensagem = mensagem;
        n.tabela = QStringLiteral("TALMO_NFE.NOTA_FISCAL");
        n.chave = chave;
        n.codigoEmpresa = qint64(codigo_empresa);
        enfileirarNotificacao(n, {AnexoFila{QFileInfo(arquivo).fileName(), arquivo}});
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ")
                      + frame::mensagemDe(e),
                  vermelho());
    }
}

} // namespace edoc
