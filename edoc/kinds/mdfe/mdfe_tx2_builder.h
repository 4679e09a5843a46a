#pragma once
// The MDFe's TX2 text from its tag queries, stored on the manifest's row, and the technical-note switches
// it is built under. Both managers build with these.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Query;
}

namespace edoc {

// One manifest as a manager handles it.
struct TMDFe {
    int id_mdfe = 0;
    QStringList MDFe; // the TX2 lines
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
    QString retorno_completo;
};

// The tag queries by name, on "Data_Base", parameters unbound (each takes id_mdfe): Q_TagsMDFe (hashCSRT),
// Q_TagsMDFeMunicipioCarregamento, Q_TagsMDFePercurso, Q_TagsMunicipioDescarga, Q_TagsMDFeCTe, Q_TagsMDFeCT,
// Q_TagsMDFeNFe, Q_TagsMDFeNF (CODIGO_MUNICIPIO_IBGE), Q_TagsMDFeLacre, Q_TagsMDFeModalRodoviario (NT_2021_001),
// Q_TagsMDFeCiotRodoviario, Q_TagsMDFeCondutor, Q_TagsMDFeReboque, Q_TagsMDFeValePedagio (NT_2021_001),
// Q_TagsMDFeContratante (NT_2022_001), Q_TagsMDFeSeguro, Q_TagsMDFeAverbacao (id_mdfe_seguro instead),
// Q_TagsMDFeInfPag (NT_2021_001, NT_2021_002, NT_2022_001), Q_TagsMDFeComp, Q_TagsMDFeInfPrazo.
// Throws for another name.
std::unique_ptr<db::Query> tagQueryMDFe(const QString& name);

// Builds the text of mdfe.id_mdfe into a new mdfe.MDFe (batch number in its header), sets mdfe.chave_acesso
// and stores the text (gravarTX2MDFe). rotuloAmbiente is the manager's environment caption ("Produção",
// "Homologação"; production when empty): the technical notes are looked up for its first letter. Throws
// "Atenção! A Chave de acesso não foi gerada corretamente!" when the manifest has no key (or its company no
// parameters), the query's error when a tag query fails, and a message naming the company when it sends
// the CSRT hash but the installation has no CSRT for it; nothing is stored then.
void gerarTX2MDFe(TMDFe& mdfe, qint64 lote, const QString& rotuloAmbiente = {});

// Stores the text of mdfe.MDFe in arquivo_tx2 of the manifest. A failure is dropped; inside an open
// transaction it is undone to a savepoint, so the transaction goes on.
void gravarTX2MDFe(const TMDFe& mdfe);

// The date technical note codigo (versao) starts for the manifest's company and model (58 when unset) in the
// environment of the caption; 01/01/2021 when the manifest does not exist, null when the note has no date.
QDate dataVigenciaNotaTecnicaMDFe(const QString& codigo, const QString& versao, int id_mdfe,
                                  const QString& rotuloAmbiente);
// In force: its start date is after 01/01/2021 and not after the server's clock.
bool notaTecnicaVigente(const QString& codigo, const QString& versao, int id_mdfe, const QString& rotuloAmbiente);
bool notaTecnica2021001Vigente(int id_mdfe, const QString& rotuloAmbiente);

} // namespace edoc
