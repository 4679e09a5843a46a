#pragma once
// Contract of the electronic-document manager windows (TF_eDoc_Nativo and TF_eDoc), and the record that
// gerenciarNFe returns.
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Query;
}

namespace edoc {

// One NFe as the manager leaves it after its window closes.
struct TNFe {
    int id_nota = 0;
    QStringList NFe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

// Operations in slot order. Every "gerenciar" operation shows the manager window modally.
class IImplementsEdoc {
public:
    virtual ~IImplementsEdoc() = default;
    virtual void parametroControleDataFaturamento(int pParametroDataFaturamento, const QString& pDataFaturamento,
                                                  int pCodigoEmpresa) = 0;
    virtual void gerenciarRomaneio() = 0;
    // The released CTe of selection list 15.
    virtual void gerenciarCTe() = 0;
    // The MDFe of selection list 16.
    virtual void gerenciarMDFe() = 0;
    virtual void gerenciarViagem() = 0;
    virtual void gerenciarNFSe(int id_nota_fiscal) = 0;
    virtual void gerenciarOrdemCompra(int id_ordem_compra) = 0;
    virtual TNFe gerenciarNFe(int id_nota_fiscal) = 0;
    virtual void fncSetIdentificador(const QString& pIdentificador) = 0;
    // Code (CODIGO_ENTIDADE, not the entity id) of the emitter the CTe list is restricted to.
    virtual void fncSetEmitenteCTe(double pEmitente) = 0;
    virtual db::Query* selecionarNFe() = 0;
    virtual db::Query* selecionarCTe() = 0;
};

// A counted reference to a manager. Dropping the last one releases the contract, not the window: the
// windows belong to the application object.
using IImplementsEdocRef = std::shared_ptr<IImplementsEdoc>;

} // namespace edoc
