#pragma once
// Section [CobreBemX] of the installation's settings file (frame/routines/installation_settings.h); its key
// Libraries names the outside boleto component's plug-in (frame::pluginLibrariesOf).
#include <QString>

namespace finance::slips {

// What the outside boleto component is given for its e-mails: SmtpServidor ("localhost" when missing; port
// 25), SmtpUsuario, SmtpSenha (a secret: never logged, shown or put in a message), UrlImagensCodigoBarras and
// UrlLogotipo (scheme and host of the image services; the paths "/imagenscbe/" and "/banners/BannerCBE.gif"
// are appended).
struct CobreBemXSettings {
    QString smtpServidor = QStringLiteral("localhost");
    QString smtpUsuario;
    QString smtpSenha;
    QString urlImagensCodigoBarras;
    QString urlLogotipo;

    static CobreBemXSettings fromFile(const QString& path);
    static CobreBemXSettings installation();
};

} // namespace finance::slips
