// The bar code of a title: its code, typed line and bars.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_texto.h"
#include "finance/slips/engine/codigo_barras.h"
#include "finance/slips/engine/titulo_regra.h"
#include "platform/report/interleaved_2of5.h"
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace finance::slips {

// The bank's own rule builds the free field from this title, and the returned object keeps the
// finished code, from which the typed line, the pattern and the image are worked out on each call.
std::unique_ptr<TgbCobCodBar> TgbTitulo::CodigoBarra()
{
    auto resultado = std::make_unique<TgbCobCodBar>();
    const QString banco = AjustarCampo(Cedente().ContaBancaria().Banco().Codigo(), 3, false, u'0');
    const QString fator = FatorVencimento(DataVencimento);
    const QString valor = ValorCodigoBarras(ValorDocumento);
    const QString campoLivre =
        regraBanco(banco, OperacaoBanco::GetCampoLivreCodigoBarra,
                   u"Os boletos para o banco %s não estão disponíveis"_s,
                   u"A geração de código de barras para títulos do banco %s não está disponível"_s,
                   codigoBancoNaMensagem(*this))
            ->GetCampoLivreCodigoBarra(*this);
    // A side effect on the title itself: for other banks the text is emptied, so nothing from an
    // earlier call stays behind.
    ChaveASBACE = banco == u"021"_s ? campoLivre : QString();
    resultado->Codigo = MontarCodigoBarras(banco, fator, valor, campoLivre);
    return resultado;
}

QString TgbCobCodBar::LinhaDigitavel() const { return LinhaDigitavelCodigoBarras(Codigo); }

QString TgbCobCodBar::PadraoBarras() const { return report::Interleaved2of5::pattern(Codigo); }

QImage TgbCobCodBar::Imagem() const
{
    const QString padrao = PadraoBarras();
    constexpr int kAltura = 50;
    // "Erro" in place of a pattern is drawn as text; read as bars, its four letters would give a
    // 4-pixel image.
    if (padrao == u"Erro"_s) {
        QImage imagem(40, kAltura, QImage::Format_RGB32);
        imagem.fill(Qt::white);
        QPainter p(&imagem);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, imagem.width(), imagem.height()), Qt::AlignLeft | Qt::AlignTop, padrao);
        return imagem;
    }
    // The image needs its width beforehand: "0100" takes 1 + 3 + 1 + 1 = 6 pixels.
    int largura = 0;
    for (QChar c : padrao)
        largura += c == u'1' ? 3 : 1;
    QImage imagem(qMax(1, largura), kAltura, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    int x = 0;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const int w = padrao.at(i) == u'1' ? 3 : 1;
        // Colour depends on position alone: even positions are black bars, odd ones white gaps,
        // whatever their width.
        const QRgb cor = i % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        for (int y = 0; y < kAltura; ++y)
            for (int k = 0; k < w; ++k)
                imagem.setPixel(x + k, y, cor);
        x += w;
    }
    return imagem;
}

} // namespace finance::slips
