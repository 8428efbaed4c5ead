/*
 * Moves settings from two ini files in the working directory into the process values. The token
 * passes through the secret store on its way in and decides whether the rest of that load happens.
 * The addresses load separately, and a blank entry there keeps the value already held.
 */
#include "core/Settings.h"

#include "core/ProcessValues.h"
#include "platform/SecretStore.h"

#include <QSettings>

namespace {

// A switch is on only for exactly 1; anything else, a missing key or text included, is off.
int readSwitch(const QSettings &conf, const char *key)
{
    // A missing key or text becomes 0; other integers pass through unchanged, so 2 stays 2.
    return conf.value(QLatin1String(key)).toInt();
}

QByteArray readServiceValue(const QSettings &conf, const char *key, const QByteArray &fallback)
{
    const QByteArray value = conf.value(QLatin1String(key)).toString().trimmed().toUtf8();
    return value.isEmpty() ? fallback : value;
}

} // namespace

int loadSettings()
{
    QSettings user(QStringLiteral("user.ini"), QSettings::IniFormat);
    user.setIniCodec("utf-8");
    netbarToken
        = createSecretStore()->unprotect(user.value(QStringLiteral("netbar/token")).toByteArray());
    // Title, app link and switches then keep what they held before the call.
    if (netbarToken.isEmpty())
        return -1;
    netbarTitle = user.value(QStringLiteral("netbar/title")).toByteArray();
    netbarAppLink = user.value(QStringLiteral("netbar/applink")).toByteArray();

    const QSettings conf(QStringLiteral("conf.ini"), QSettings::IniFormat);
    modelWzytj = readSwitch(conf, "model/wzytj");
    modelPubwinConsole = readSwitch(conf, "model/pubwinconsole");
    modelShoudongduka = readSwitch(conf, "model/shoudongduka");
    return 1;
}

bool forgetToken()
{
    netbarToken.clear();
    QSettings user(QStringLiteral("user.ini"), QSettings::IniFormat);
    user.setIniCodec("utf-8");
    user.remove(QStringLiteral("netbar/token"));
    // Writes now, since status() can report a failed write only once it has been tried.
    user.sync();
    return user.status() == QSettings::NoError;
}

void loadServiceSettings()
{
    const QSettings conf(QStringLiteral("conf.ini"), QSettings::IniFormat);
    QByteArray base = readServiceValue(conf, "service/baseurl", serverBaseUrl);
    // Strips every trailing slash, so "host//" ends as "host".
    while (base.endsWith('/'))
        base.chop(1);
    serverBaseUrl = base;
    appDownloadHost = readServiceValue(conf, "service/appdownloadhost", appDownloadHost);
    paymentPageUrl = readServiceValue(conf, "service/paymenturl", paymentPageUrl);
}
