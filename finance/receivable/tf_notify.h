#pragma once
// "Notificação": composes e-mail notices for a process (slips, purchases, ...) and queues them as rows of
// talmo.notificacao with their files in talmo.notificacao_anexo. Shown by the title editor, or created
// hidden by the slip engine, which builds its notification itself and calls notificar.
#include "finance/api/notificacao.h"
#include "frame/bases/tf_single_form5.h"
#include <QStringList>

namespace db {
class DataSource;
class MemTable;
} // namespace db

namespace ui {
class Button;
class ComboBox;
class Edit;
class GridView;
class GroupBox;
class Label;
class Memo;
class Panel;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Notify : public frame::TF_Single_Form5, public NotifyWindow {
public:
    explicit TF_Notify(ui::Form* owner = nullptr);
    ~TF_Notify() override;

    // state of the composition
    double idProcesso = 0;
    double codigoEmpresa = 0;
    QString vTabela;
    QList<TAnexo> listaAnexos;      // the composer's files, by name, in the order added
    EntidadesNotificacao ListaEntidades;  // the caller's entities (not owned)
    ListaNotificacoes listaNotificacoes;

    ui::SpeedButton* B_Enviar;
    ui::Panel* pnlMensagem;
    ui::Label* lblRemetente;
    ui::ComboBox* cmbRemetente;
    ui::Label* lblAssunto;
    ui::Edit* edtAssunto;
    ui::Button* btnSelecionarAssunto;
    ui::Label* lblMensagem;
    ui::Memo* meMensagens;
    ui::GroupBox* gbDestinatarios;
    ui::GridView* cxGridDestinatarios;
    ui::Panel* pnlBotoesDestinatarios;
    ui::Button* btnAdicionarEmail;
    ui::Button* btnSelecionarTodos;
    ui::Button* btnDesmarcarTodos;
    ui::Button* btnInverterSelecao;
    ui::GroupBox* pnlAnexo;
    ui::Button* btnAnexarArquivo;
    ui::Button* btnRemoverAnexo;
    ui::GridView* cxGridAnexos;
    db::MemTable* mtDestinatario; // the recipients, in memory only
    db::DataSource* dsDestinatario;
    db::MemTable* mtAnexos;       // the lines of the attachment list
    db::DataSource* dsAnexos;

    // NotifyWindow
    void gerenciarNotificacoes(double idTipoProcesso, const QString& tabela, const finance::EntidadesNotificacao& ListaEntidade,
                               double vCodigoEmpresa, bool vExibiListaAnexos) override;
    bool notificar(const ListaNotificacoes& pListaNotificacoes) override;
    bool adicionarAnexo(const TAnexo& anexo, double idEntidade) override;
    QString getTamanhoArquivoFormatado(const QString& Caminho) const override;
    void setAssunto(const QString& assunto) override;
    void setMensagem(const QString& mensagem) override;
    ui::Form& window() override { return *this; }

    bool validarListaDeEmail(const ListaNotificacoes& pListaNotificacoes);
    void alimentarGridDestinatario(const finance::EntidadesNotificacao& ListaEntidade);
    void alimentarListaNotificacoes();
    void removerAnexo(const QString& arquivo);
    void GravaEmailsEntidade(const ListaNotificacoes& pListaNotificacoes);
    bool ExisteDestinatarioSelecionado() const;

    static qint64 TamanhoArquivoBytes(const QString& arquivo);
    static QString tamanhoFormatado(qint64 bytes);
    static QString SubstituiVariavelMensagem(const QList<TTag>& ListaTags, const QString& mensagemOriginal);
    static bool EmailValido(const QString& email);
    // The e-mail type a process works with: "FI" for 1, "CP" for 2, otherwise `outro`.
    static QString tipoEmailProcesso(double idProcesso, const QString& outro);

    // handlers
    void FormShow() override;
    void B_EnviarClick();
    void btnSelecionarAssuntoClick();
    void btnAdicionarEmailClick();
    void btnSelecionarTodosClick();
    void btnDesmarcarTodosClick();
    void btnInverterSelecaoClick();
    void btnAnexarArquivoClick();
    void btnRemoverAnexoClick();
    void cxGridAnexosDblClick();

private:
    void abrirRemetentes();
    void marcar(int como); // 1 tick, 0 untick, -1 flip
    void postarDestinatario();
    void mostrarAnexos();
    QStringList remetentes_;
};

} // namespace finance
