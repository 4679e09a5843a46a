#pragma once
// The correction-letter register over the CTe fixture: company 1 with a condition-of-use text and the
// test user's right to register letters; authorised CTe and their letters written per test.
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "tests/cte/cte_fixture.h"
#include <functional>

namespace cte {
class TF_CartaCorrecaoEletronicaDetalheCTe;
class TF_CartaCorrecaoEletronicaDetalheCTeItem;
}

class CceTest : public CteTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The next case of a table: the test's rows and the session made anew.
    void restart()
    {
        TearDown();
        SetUp();
    }

    // An authorised, released CTe of company 1 (columns as SQL expressions override the defaults).
    static void addAuthorisedCte(int id, const QMap<QString, QString>& columns = {});
    // A letter of a CTe with its event number (0: never registered), e-mail date (SQL, or "" for
    // none) and number of items.
    static void addLetter(int idLetter, int idCte, int evento, const QString& email = {}, int items = 1);
    // A test trigger that refuses a letter's registration update (a protocol written), and its removal.
    static void recusarRegistroDaCarta();
    static void permitirRegistroDaCarta();
    // An item as the item editor appends it to the letter's list (key drawn here).
    static void adicionaItem(cte::TF_CartaCorrecaoEletronicaDetalheCTe& e, int tag, const QString& novo, int envia = 1,
                             int numero = 1, const QString& antigo = {});
    // A letter's "&OK" in the editor: its log (lines, colours), whether the editor stayed open, its key and
    // whether its items could be changed.
    struct Envio {
        QStringList linhas;
        QList<QColor> cores;
        bool aberto = false;
        double carta = 0;
        bool itensAbertos = false;
    };
    // A new letter of the CTe with one correction of tag 1 (idCarta 0) or the stored letter idCarta, and
    // "&OK"; `antes` acts in the register first.
    Envio enviaCarta(int idCte, int idCarta, const QString& valor, const QString& mensageiro,
                     const std::function<void(cte::TF_CartaCorrecaoEletronicaCTe&)>& antes = {});
    // The register as the CTe register creates it (through its creation point), messenger kind given.
    static ui::FormPtr<cte::TF_CartaCorrecaoEletronicaCTe> letters(const QString& mensageiro = QStringLiteral("N"));
    // The letter register of the CTe and in it the editor, on a new letter (idCarta 0) or a stored one;
    // `dentro` acts in the editor, which is closed afterwards if it stayed open (aberto tells).
    void naCarta(int idCte, int idCarta,
                 const std::function<void(cte::TF_CartaCorrecaoEletronicaCTe&,
                                          cte::TF_CartaCorrecaoEletronicaDetalheCTe&)>& dentro,
                 bool* aberto = nullptr, const QString& mensageiro = QStringLiteral("N"));
    // The item editor opened from the letter editor's "Incluir Alteração" on a new letter of the CTe;
    // `dentro` acts in it (it is closed afterwards if it stayed open; aberto tells), `depois` in the letter editor.
    void noItem(int idCte,
                const std::function<void(cte::TF_CartaCorrecaoEletronicaDetalheCTe&,
                                         cte::TF_CartaCorrecaoEletronicaDetalheCTeItem&)>& dentro,
                const std::function<void(cte::TF_CartaCorrecaoEletronicaDetalheCTe&)>& depois = {},
                bool* aberto = nullptr);
};
