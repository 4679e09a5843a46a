#pragma once
// The service notes (NFSe) of both managers through the document server: the batch send and its reply
// lines (with the key step of the city of Birigui), the two-attempt resolve, the reply's reading and store,
// the discard, the e-mail and the XML export of a note. Both windows have no component for them; what differs
// (the server window's status labels before the log is cleared, its e-mail query without SMTP columns, its
// printer rule) follows the window's road.
#include "frame/api/retorno_manager.h"
#include <QString>

namespace db {
class Dataset;
class Query;
} // namespace db
namespace ui {
class ComboBox;
}

namespace edoc {

class TF_eDoc_Base;

// The mode list of the service notes: the single item "Normal".
void carregarModosNFSe(ui::ComboBox& comboModo);

class NFSeManager {
public:
    explicit NFSeManager(TF_eDoc_Base& janela);

    // The send worker: the checks, the log cleared, the batch, an empty line, the slips and the ticks again;
    // an error before the reply lines is one red line (no slips, the notes stay "P").
    void enviarNFSe(db::Query& selecao);
    // Header lines, each note taken ("P", only from typing) with its number and text, the post, each reply
    // line in its own trap.
    void enviarLoteNFSe(db::Query& selecao);
    // A consultation line: the note by its integration id, "REGISTRADA"/"PENDENTE" become "D".
    frame::TRetornoManager lerRetornoNFSe(const QString& linha);
    // The reply by its letter on its note ("D": discarded on the server first).
    void aplicarRetornoNFSe(const frame::TRetornoManager& retorno);

    QString consultarNFSePorHandle(const QString& handle);
    QString consultarNFSePorIntegracao(const QString& id_nota_fiscal);
    QString consultarNFSePorRPS(const QString& cnpj, const QString& rps, const QString& serie);
    // The note a "EspdManNFSeJaExiste" line names by "rps(N)" and "série(S)", consulted by RPS.
    QString consultarNFSeExistente(const QString& linha);
    static bool nfseLocalizada(const QString& retorno);
    // The server's handle of a note; "NFSe não encontrada no Manager e-Doc! …" when it has none.
    QString obterHandleNFSe(int id_nota_fiscal);
    // Raises "Problemas ao descartar NFse do Manager e-Doc!" + the message.
    void descartarNFSe(int id_nota_fiscal);

    // The resolve worker and its loop: by integration id, then by RPS and series; found by neither: "D".
    void resolverNFSe(db::Query& selecao);
    void resolverLoteNFSe(db::Query& selecao);

    // E-mail: the check (only "A" and "C", a selection with rows), the question and the loop; the loop alone.
    bool verificaSelecaoReenviarEmailNFSe(db::Query& selecao);
    void gerenciaReenvioemailsNFSe(db::Query& selecao);
    void gerenciaEnvioemailsNFSe(db::Query& selecao);
    void enviarEmailNFSe(int id_nota_fiscal, const QString& nome, const QString& numero, double id_entidade);

    // The XML of a service note into folder/number.xml, from the address the server answers (http or https
    // only), its UTF-8 bytes kept. An error: its box, the buttons again, raised with the same text.
    void exportarXMLNota(const QString& chave, const QString& pasta, int id_nota_fiscal);

private:
    QString cidade() const;
    QString cnpj() const;
    bool servidor() const;
    void post(const QString& caminho, const QStringList& linhas, QString* retorno = nullptr);

    TF_eDoc_Base& janela;
};

} // namespace edoc
