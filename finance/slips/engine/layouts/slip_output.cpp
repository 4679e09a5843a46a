// A title's slip shown, printed, written as a PDF or taken as a picture.
#include "finance/slips/engine/layouts/slip_output.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_relogio.h"
#include "finance/slips/engine/layouts/slip_fill.h"
#include "finance/slips/engine/layouts/t_boleto.h"
#include "finance/slips/engine/layouts/t_boleto021.h"
#include "finance/slips/engine/layouts/t_boleto104.h"
#include "finance/slips/engine/layouts/t_boleto_sem_registro.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/file_routines.h"
#include "platform/report/document_output.h"
#include "platform/report/memo_item.h"
#include "platform/report/preview_widget.h"
#include "platform/ui/combo_box.h"
#include "platform/sys/machine.h"
#include "platform/sys/printers.h"
#include "platform/sys/system_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace finance::slips {

// Keeps only the digits of the formatted moment, day first: 5 March 2024 at 14:07:09 becomes
// "05032024140709". With own number "123" and document "45" the result is
// "Tit1234505032024140709.pdf". The time stops at seconds, so names can repeat;
// ReservaArquivoTemporario settles that.
QString NomeArquivoPDF(const QString& nossoNumero, const QString& numeroDocumento, const QDateTime& agora)
{
    QString digitos;
    for (QChar c : agora.toString(u"dd/MM/yyyy hh:mm:ss"_s))
        if (c.isDigit())
            digitos += c;
    return u"Tit"_s + frame::NomeArquivoValido(nossoNumero) + frame::NomeArquivoValido(numeroDocumento) + digitos
           + u".pdf"_s;
}

QString ReservaArquivoTemporario(const QString& nome)
{
    const QDir pasta(sys::Machine::userTempFolder());
    const QFileInfo info(QFileInfo(nome).fileName());
    const QString base = info.completeBaseName(), extensao = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    // The plain name is tried first, then "-1" up to "-9999". NewOnly makes the test and the
    // creation one step, so two processes cannot both take the same name. The empty file left
    // behind is the reservation.
    for (int n = 0; n < 10000; ++n) {
        const QString caminho = pasta.filePath(n == 0 ? base + extensao : u"%1-%2%3"_s.arg(base).arg(n).arg(extensao));
        QFile arquivo(caminho);
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return caminho;
        // A failed open while the file exists means the name is taken and the next number is
        // tried. Otherwise the folder itself cannot be written, and more attempts would not help.
        if (!arquivo.exists())
            throw sys::SystemError(u"Não foi possível criar o arquivo %1: %2"_s.arg(caminho, arquivo.errorString()));
    }
    throw sys::SystemError(u"Não foi possível criar um arquivo temporário para %1"_s.arg(nome));
}

void SelecionarImpressoraPdf(TBoletoLayout& layout)
{
    for (const QString& nome : sys::printerNames()) {
        if (!nome.toUpper().contains(u"PDF"_s))
            continue;
        if (nome != layout.impressora)
            layout.impressora = nome;
        return;
    }
}

// Codes are compared as text, so "21" would not select layout 021. Bank 399 leaves the general
// layout only when CobrancaRegistrada is 0.
layout::Variante LayoutDoTitulo(const TgbTitulo& titulo)
{
    const QString codigo = titulo.Cedente().ContaBancaria().Banco().Codigo();
    if (codigo == u"399"_s && titulo.CobrancaRegistrada == 0)
        return layout::Variante::SemRegistro;
    if (codigo == u"104"_s)
        return layout::Variante::Caixa104;
    if (codigo == u"021"_s)
        return layout::Variante::Banestes021;
    return layout::Variante::Geral;
}

// Each case builds the concrete class because its filler takes that type; the caller owns the
// result through the base pointer. The general layout is built after the switch, so a value
// outside the enumeration also ends there.
std::unique_ptr<TBoletoLayout> TgbTitulo::LayoutPreenchido()
{
    switch (LayoutDoTitulo(*this)) {
    case layout::Variante::SemRegistro: {
        auto l = std::make_unique<TBoletoSemRegistro>();
        PreencherBoletoSemRegistro(*l);
        return l;
    }
    case layout::Variante::Caixa104: {
        auto l = std::make_unique<TBoleto104>();
        PreencherBoleto104(*l);
        return l;
    }
    case layout::Variante::Banestes021: {
        auto l = std::make_unique<TBoleto021>();
        PreencherBoleto021(*l);
        return l;
    }
    case layout::Variante::Geral: break;
    }
    auto l = std::make_unique<TBoleto>();
    PreencherBoleto(*l);
    return l;
}

namespace {

// "Página Inteira" in the viewer's zoom list.
constexpr int kZoomPaginaInteira = 1;

void mostrar(TBoletoLayout& layout, const report::Document& doc)
{
    ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>());
    if (layout.variante() != layout::Variante::SemRegistro) {
        // The viewer starts at the page's width when it shows; the whole slip is shown instead, the
        // compensation slip at its foot included, with the zoom list saying so.
        frame::TF_Preview* p = preview.get();
        auto aoMostrar = p->onShow;
        // The form's earlier handler runs first and the zoom is set after it; in the other order
        // that handler could put its own zoom back.
        p->onShow = [p, aoMostrar] {
            if (aoMostrar)
                aoMostrar();
            p->AdrockComboBox1->setItemIndex(kZoomPaginaInteira);
            p->ppViewer1->setZoomMode(report::PreviewWidget::ZoomMode::WholePage);
        };
    }
    preview->Execute(doc);
}

struct SaidaImpressaoBoletos {
    QString pasta;
    int numero = 0;
};

// One state for the whole process, created on first use. DefinirSaidaImpressao sets it and
// imprimir reads and counts in it; while the folder is empty, no output file name is given.
SaidaImpressaoBoletos& saidaImpressaoBoletos()
{
    static SaidaImpressaoBoletos saida;
    return saida;
}

void imprimir(const TBoletoLayout& layout, const report::Document& doc)
{
    report::DocumentOutput::PrintOptions opcoes;
    opcoes.printerName = layout.impressora;
    // The counter goes up before it is used, so the first slip is "boleto-0001.pdf" and the
    // twelfth "boleto-0012.pdf". Past 9999 the number simply grows to five digits.
    if (SaidaImpressaoBoletos& saida = saidaImpressaoBoletos(); !saida.pasta.isEmpty())
        opcoes.outputFileName =
            QDir(saida.pasta).filePath(u"boleto-%1.pdf"_s.arg(++saida.numero, 4, 10, QChar(u'0')));
    opcoes.copies = 1;
    opcoes.duplex = false;
    report::DocumentOutput::print(doc, opcoes);
}

// The PDF written beside its final name and renamed onto it, so that a reader never sees half a file.
void salvarPdf(const report::Document& doc, const QString& caminho)
{
    // The partial file lies in the same folder as the target, so the rename stays inside one file
    // system. Until the rename succeeds, leaving by an exception deletes it.
    QTemporaryFile temporario(caminho + u".XXXXXX"_s);
    temporario.setAutoRemove(true);
    if (!temporario.open())
        throw sys::SystemError(u"Não foi possível criar o arquivo %1: %2"_s.arg(caminho, temporario.errorString()));
    const QString parcial = temporario.fileName();
    // Closing keeps the file and its name, which savePdf then writes to by path.
    temporario.close();
    report::DocumentOutput::savePdf(doc, parcial);
    // The target already exists as the empty reservation. QFile::rename refuses an existing
    // target, while std::rename replaces it on POSIX systems.
    if (std::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(caminho).constData()) != 0)
        throw sys::SystemError(u"Não foi possível gravar o arquivo %1"_s.arg(caminho));
    // After the rename the temporary name is gone, so the destructor has nothing left to delete.
    temporario.setAutoRemove(false);
}

} // namespace

void TgbTitulo::Visualizar()
{
    auto layout = LayoutPreenchido();
    mostrar(*layout, layout->render());
}

// Each call restarts the numbering at 0001, even for the same folder. An empty folder ends the
// output to files.
void TgbTitulo::DefinirSaidaImpressao(const QString& pasta)
{
    saidaImpressaoBoletos() = SaidaImpressaoBoletos{pasta, 0};
}

void TgbTitulo::Imprimir()
{
    auto layout = LayoutPreenchido();
    imprimir(*layout, layout->render());
}

// The PDF is written whatever the operation; a leading "I" then also prints it and a leading "V"
// shows it. The returned file stays on disk for the caller.
QString TgbTitulo::GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QStringList& MensagemInstrucao)
{
    if (Operacao.isEmpty())
        throw std::invalid_argument("GerarPDF: empty operation");
    // The folder is joined to the name without a separator, so it must end in one; otherwise the
    // folder check below throws.
    const QString pasta = sys::Machine::userTempFolder();
    const QString nome = NomeArquivoPDF(NossoNumero, NumeroDocumento, agoraBoleto());
    // The name's characters were made safe; the file still must not land outside the folder.
    if (QFileInfo(pasta + nome).absoluteDir() != QDir(pasta))
        throw sys::SystemError(u"Nome de arquivo inválido: %1"_s.arg(pasta + nome));
    auto layout = LayoutPreenchido();
    // Whatever the caller's list held is replaced by the instruction lines of the payer's receipt,
    // which exist only once the layout is filled.
    MensagemInstrucao.clear();
    MensagemInstrucao.append(layout->instrucoes(layout::Secao::Recibo)->lines);
    // The printer must be chosen before imprimir, which reads it from the layout. Origin "A" keeps
    // the layout's own printer.
    if (OrigemGeracao != u"A"_s)
        SelecionarImpressoraPdf(*layout);
    // One rendering serves file, printer and viewer. It comes before the reservation, so a failure
    // here leaves no empty file behind.
    const report::Document doc = layout->render();
    const QString caminho = ReservaArquivoTemporario(nome);
    try {
        salvarPdf(doc, caminho);
    } catch (...) {
        // Removes the reservation when saving fails. A later failure in printing or showing leaves
        // the finished PDF in place.
        QFile::remove(caminho);
        throw;
    }
    if (Operacao.startsWith(u'I'))
        imprimir(*layout, doc);
    else if (Operacao.startsWith(u'V'))
        mostrar(*layout, doc);
    return caminho;
}

// The general layout is used for every bank here, not the one LayoutDoTitulo would choose. Only
// the first page is drawn, and a document without pages gives a null image.
QImage TgbTitulo::ImagemBoleto()
{
    TBoleto layout;
    PreencherBoleto(layout);
    const report::Document doc = layout.render();
    if (doc.isEmpty())
        return {};
    return report::DocumentOutput::pageImage(doc.pages.front(), 96, true);
}

QImage TgbTitulo::ImagemFichaCompensacao()
{
    const QImage boleto = ImagemBoleto();
    const int w = boleto.width();
    const int h = boleto.height();
    // Also covers the null image from ImagemBoleto, whose height is 0.
    if (h <= 720)
        return {};
    QImage ficha(w, h - 719, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before drawing.
    ficha.fill(Qt::white);
    QPainter p(&ficha);
    // Both corners of a QRect belong to it: columns 35 to 762 are 728 wide and rows 720 to h are h
    // - 719 high. For h = 1123 that is 404 rows, drawn at the same height but spread over the full
    // width w.
    p.drawImage(QRect(0, 0, w, h - 719), boleto, QRect(QPoint(35, 720), QPoint(762, h)));
    return ficha;
}

} // namespace finance::slips
