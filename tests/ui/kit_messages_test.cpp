// What a user reads when a typed text does not fit its field, and how a message box lays its text out.
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/desktop_dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QFontMetrics>
#include <QTextLayout>
#include <functional>

using namespace ui::testing;

namespace {

// A row of a CTe-like table, each field in an edit after its label (one without a label).
class TypedValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Valores"));
        form->setSize(600, 200);
        linha = form->add(new db::MemTable(QStringLiteral("T_Cte")));
        linha->addField(QStringLiteral("NUMERO_DOCUMENTO"), db::FieldType::Integer);
        linha->addField(QStringLiteral("VALOR"), db::FieldType::Numeric);
        linha->addField(QStringLiteral("DATA_EMISSAO"), db::FieldType::Date);
        linha->addField(QStringLiteral("PESO"), db::FieldType::Float);
        linha->addField(QStringLiteral("OBSERVACAO"), db::FieldType::String, 40);
        linha->open();
        // Gives the edits a record to write to. Without a current row there would be nothing to
        // type into.
        linha->append();
        auto* fonte = form->add(new db::DataSource(QStringLiteral("DS_Cte"), linha));
        auto* painel = new ui::Panel(form.get(), QStringLiteral("pnlDados"));
        painel->setAlign(ui::Align::Client);
        // Creates the label immediately before its edit, because a refusal names the field by the
        // label that precedes the edit. A null label creates none, which is how the PESO edit ends
        // up without one.
        const auto edit = [&](const char* label, const char* name, const char* field) {
            if (label)
                new ui::Label(painel, QStringLiteral("lbl") + QLatin1String(name), QString::fromUtf8(label));
            auto* e = new ui::DBEdit(painel, QLatin1String(name));
            e->setDataSource(fonte);
            e->setDataField(QLatin1String(field));
            e->setWidth(100);
            return e;
        };
        numero = edit("&Número", "dbeNumero", "NUMERO_DOCUMENTO");
        valor = edit("Valor:", "dbeValor", "VALOR");
        emissao = edit("Data Emissão", "dbeEmissao", "DATA_EMISSAO");
        peso = edit(nullptr, "dbePeso", "PESO");
        observacao = edit("Observação", "dbeObservacao", "OBSERVACAO");
        activate(*form);
    }

public:
    // Public because the cases below take &TypedValues::numero and the like inside a derived test
    // class, and C++ does not let a derived class form a pointer to a protected member through the
    // base's name.
    UiSession session;
    ui::FormPtr<ui::Form> form;
    db::MemTable* linha = nullptr;
    ui::DBEdit *numero = nullptr, *valor = nullptr, *emissao = nullptr, *peso = nullptr, *observacao = nullptr;
};

TEST_F(TypedValues, NumberAndDateEditsTakeNoLettersAndARefusalNamesTheFieldByItsLabel)
{
    // PESO has no label in front of its edit, so its refusal must fall back on this text.
    linha->fieldByName(QStringLiteral("PESO")).displayLabel = QStringLiteral("Peso Bruto");
    struct Case {
        // A pointer to a fixture member, turned into the edit itself with this->*c.edit when the
        // case runs.
        ui::DBEdit* TypedValues::*edit;
        const char* typed;
        const char* shown;   // what the edit holds after typing
        const char* refusal; // the warning on leaving, empty when the field takes the text
        const char* stored;  // the field's text afterwards
    };
    // Two stages are at work. Typing drops characters that do not suit the field: in "3l/O2/2024"
    // the letters l and O vanish and 3/2/2024 is left, stored as 03/02/2024. "1,2,3" and
    // "31/02/2024" consist of accepted characters, so they get through and are refused on leaving.
    // The colon in "Valor:" is not doubled in the warning.
    const Case cases[] = {
        {&TypedValues::numero, "abc12x", "12", "", "12"},
        {&TypedValues::numero, "-7", "-7", "", "-7"},
        {&TypedValues::valor, "1.250,75", "1.250,75", "", "1250,75"},
        {&TypedValues::valor, "R$ 10", "10", "", "10"},
        {&TypedValues::valor, "1,2,3", "1,2,3", "Valor: informe apenas números.", ""},
        {&TypedValues::emissao, "15/03/2024", "15/03/2024", "", "15/03/2024"},
        {&TypedValues::emissao, "3l/O2/2024", "3/2/2024", "", "03/02/2024"},
        {&TypedValues::emissao, "31/02/2024", "31/02/2024", "Data Emissão: informe uma data válida (dd/mm/aaaa).",
         ""},
        // without a label before it: the field's display label
        {&TypedValues::peso, "2..5", "2..5", "Peso Bruto: informe apenas números.", ""},
        // a text field takes any text
        {&TypedValues::observacao, "abc12x", "abc12x", "", "abc12x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::DBEdit* e = this->*c.edit;
        // Clearing the field and the recorded dialogs keeps a case from passing on what the one
        // before left.
        linha->fieldByName(e->dataField()).clear();
        session.dialogs.clear();
        typeText(e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.shown));
        const QString refusal = QString::fromUtf8(c.refusal);
        // The answer has to be waiting before leave(), since the warning comes up while the focus
        // is moving. Cases without a refusal prepare none and expect no message.
        if (!refusal.isEmpty())
            session.dialogs.answer(ui::mrOk, refusal);
        leave();
        // An ASSERT, because front() below must not be called on an empty list.
        ASSERT_EQ(session.dialogs.messages(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (!refusal.isEmpty()) {
            EXPECT_EQ(session.dialogs.shown().front().kind, ui::MsgKind::Warning);
            // the edit keeps the focus and the text, and the field is not written
            EXPECT_TRUE(e->focused());
            EXPECT_EQ(e->text(), QString::fromUtf8(c.shown));
            EXPECT_TRUE(linha->fieldByName(e->dataField()).isNull());
            // Emptying the edit lets it give up the focus. Otherwise the refused text would hold
            // it there and disturb the next case.
            typeText(e, QString());
            leave();
        } else {
            EXPECT_EQ(linha->fieldByName(e->dataField()).text(), QString::fromUtf8(c.stored));
        }
    }
}

TEST_F(TypedValues, NumberEditsKeepTheirKeyFilterWhenTheListOpensAgainAndAnotherEditTakesAMask)
{
    // A second edit on the same field as numero. Its mask must not change what numero accepts,
    // although both share the field.
    auto* outro = new ui::DBEdit(numero->parentControl(), QStringLiteral("dbeOutro"));
    outro->setDataSource(numero->dataSource());
    outro->setDataField(QStringLiteral("NUMERO_DOCUMENTO"));
    linha->close();
    linha->open();
    linha->append();
    outro->setEditMask(QStringLiteral("999;0;_")); // the other edit of the same field changes its filter
    typeText(numero, QStringLiteral("abc12x"));
    EXPECT_EQ(numero->text(), QStringLiteral("12"));
    // PESO has its own edit and no mask anywhere, so this checks that closing and opening the
    // table alone does not lose the filter.
    typeText(peso, QStringLiteral("2,5kg"));
    EXPECT_EQ(peso->text(), QStringLiteral("2,5"));
}

// The lines a word-wrapped text breaks into at a width (as a message box's label lays it out).
QStringList linesAt(const QString& text, int width)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    // Breaks at word boundaries only, so a word wider than the line is left whole instead of being
    // cut between letters.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line is asked for its start and length, because setting
        // it is what decides where the line breaks.
        line.setLineWidth(width);
        // The length includes the blanks at the end of the line, which the test below uses to
        // recognise a break at a blank.
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

TEST(MessageText, ABoxWrapsAtBlanksOnly)
{
    const QStringList texts{
        QStringLiteral("ATENÇÃO! É necessário informar o \"Local de Emissão\" na aba Dados -> Geral, por favor "
                       "verifique."),
        QStringLiteral("O CT-e de Complemento de Valores refere-se ao CT-e 1004 - série 1."),
    };
    // The longer of the two texts sets the upper limit: at that width it fits on one line and
    // there is no break left to check.
    const int widest = QFontMetrics(QApplication::font()).horizontalAdvance(texts.front());
    bool rawBreaksAtAHyphen = false;
    for (const QString& text : texts) {
        const QString shown = ui::wrappedAtBlanksOnly(text);
        QString visible = shown;
        // remove() changes the string in place, so it works on a copy and leaves the joiners in
        // the text that is laid out below.
        EXPECT_EQ(visible.remove(QChar(0x2060)), text); // nothing but the joiners added
        for (int width = 40; width < widest; width += 7) {
            const QStringList lines = linesAt(shown, width);
            // The last line is left out, as it ends where the text ends and not at a break.
            for (int i = 0; i + 1 < lines.size(); ++i)
                EXPECT_TRUE(lines[i].endsWith(u' ')) << width << ": " << lines[i].toStdString();
            // The same layout without joiners serves as a control: if it never broke after a
            // hyphen, the checks above would prove nothing.
            const QStringList raw = linesAt(text, width);
            for (int i = 0; i + 1 < raw.size(); ++i)
                rawBreaksAtAHyphen = rawBreaksAtAHyphen || raw[i].endsWith(u'-');
        }
    }
    // the plain text does break inside "->" or "CT-e" at some width: the joiners are what keeps it whole
    EXPECT_TRUE(rawBreaksAtAHyphen);
}

// Runs the step on the first modal dialog of type D that shows, then accepts it as a user would.
template<class D>
void whenShown(std::function<void(D&)> step = {})
{
    // A modal dialog blocks its caller, so this has to be called before the dialog is opened. The
    // timer then fires inside the dialog's own event loop.
    auto* timer = new QTimer(qApp);
    // The step is copied into the connection because whenShown returns before it runs. Whatever
    // the step captures by reference must live until the dialog closes.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        // The cast gives null when no modal widget is up and when it is of another type. In both
        // cases the timer simply tries again 20 ms later.
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // Deleted later and not at once, since this code is running from the timer's own
            // signal.
            timer->deleteLater();
            if (step)
                step(*d);
            d->accept();
        }
    });
    timer->start(20);
}

TEST(MessageBoxCaption, ANarrowMessageIsShownInABoxWideEnoughForItsCaption)
{
    ui::DesktopDialogs dialogs;
    for (const QString& caption : {QStringLiteral(".:: Aviso ::."), QStringLiteral("Informação"),
                                   QStringLiteral("Limite da Faixa de Nosso Número atingido ...")}) {
        SCOPED_TRACE(caption.toStdString());
        int largura = 0;
        // The width is read while the box is on screen, after it has been laid out.
        whenShown<QMessageBox>([&](QMessageBox& box) { largura = box.width(); });
        ui::MessageRequest r;
        r.caption = caption;
        // Short enough that the text alone would give a narrow box, so the width has to come from
        // the caption.
        r.text = QStringLiteral("OK!");
        dialogs.message(r);
        EXPECT_GE(largura, ui::captionRoom(caption));
        // Keeps the check above meaningful: the room must exceed the bare caption text by more
        // than 100 pixels, so a captionRoom() that returned too little would fail here.
        EXPECT_GT(ui::captionRoom(caption), QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 100);
    }
}

TEST(MessageKind, AnInformationBoxThatAsksSimOrNaoIsShownAsAQuestion)
{
    UiSession session;
    // The kind changes just for the information box with yes and no buttons. The same box with OK
    // stays as it is, and so does a warning that asks yes or no.
    const struct {
        ui::MsgKind kind;
        ui::MsgButtons buttons;
        ui::MsgKind shown;
        const char* caption;
    } casos[] = {
        {ui::mtInformation, ui::mbYesNo, ui::MsgKind::Confirmation, "Confirmação"},
        {ui::mtInformation, ui::mbOK, ui::MsgKind::Information, "Informação"},
        {ui::mtWarning, ui::mbYesNo, ui::MsgKind::Warning, "Advertência"},
    };
    for (const auto& c : casos) {
        session.dialogs.answer(ui::mrYes);
        ui::messageDlg(QStringLiteral("Confirma?"), c.kind, c.buttons);
        // The list of shown boxes grows from case to case, so the latest is at the back.
        EXPECT_EQ(session.dialogs.shown().back().kind, c.shown) << c.caption;
        EXPECT_EQ(session.dialogs.shown().back().caption, QString::fromUtf8(c.caption));
    }
    // with a caption of its own: the caption stays, the kind is the question's
    session.dialogs.answer(ui::mrYes);
    ui::messageBox(QStringLiteral("Confirma?"), QStringLiteral(".:: Aviso ::."), ui::mtInformation, ui::mbYesNo);
    EXPECT_EQ(session.dialogs.shown().back().kind, ui::MsgKind::Confirmation);
    EXPECT_EQ(session.dialogs.shown().back().caption, QStringLiteral(".:: Aviso ::."));
}

TEST(PrintChoice, ThePrintDialogsFileTravelsWithTheChoice)
{
    QTemporaryDir dir;
    ui::DesktopDialogs dialogs;
    sys::PrinterChoice choice;
    // The choice starts with both a printer and a file. After the dialog is accepted the file must
    // still be there and the printer name must be empty, so the output goes to the file.
    choice.printer = QStringLiteral("Fila Antiga");
    choice.outputFile = dir.filePath(QStringLiteral("escolhido.pdf"));
    // No step is given: the dialog is accepted exactly as it opens, so the file can come from
    // nowhere but the choice passed in.
    whenShown<QPrintDialog>();
    ASSERT_TRUE(dialogs.choosePrinter(choice));
    EXPECT_EQ(choice.outputFile, dir.filePath(QStringLiteral("escolhido.pdf")));
    EXPECT_TRUE(choice.toFile());
    EXPECT_TRUE(choice.printer.isEmpty());
}

} // namespace
