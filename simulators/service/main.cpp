// veskar-devservice: see ServiceOptions.cpp (--help) and README.md.
#include "simulators/service/DevDatabase.h"
#include "simulators/service/DevServer.h"
#include "simulators/service/ForcedOutcome.h"
#include "simulators/service/PhotoData.h"
#include "simulators/service/RequestLog.h"
#include "simulators/service/ServiceContext.h"
#include "simulators/service/ServiceOptions.h"
#include "simulators/service/ServiceOutput.h"
#include "simulators/service/SmsOutbox.h"

#include "platform/MemoryReuse.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>

namespace {

DevDatabase::NewAccount demoAccount(const QString &password)
{
    DevDatabase::NewAccount account;
    account.name = QStringLiteral("demo");
    // Stored as the client sends it: MD5 of the trimmed password, upper-case hexadecimal.
    account.passwordDigest
        = QCryptographicHash::hash(password.trimmed().toUtf8(), QCryptographicHash::Md5)
              .toHex()
              .toUpper();
    account.placeName = QStringLiteral("维斯卡网咖（演示店）");
    account.points = 100;
    account.curVersion = 10203;
    return account;
}

QString urlHost(const QString &host)
{
    return host.contains(':') ? '[' + host + ']' : host;
}

} // namespace

int main(int argc, char *argv[])
{
    // Record lists and photos are buffers of a megabyte, freed by every worker many times a
    // second.
    keepFreedMemoryForReuse();
    // Pictures are drawn on QImage and text is drawn as strokes: no display, no GUI application.
    QCoreApplication app(argc, argv);
    int exitCode = 0;
    const auto options = ServiceOptions::parse(app.arguments(), &exitCode);
    if (!options)
        return exitCode;

    DevDatabase database;
    QString error;
    if (!database.open(options->database, demoAccount(options->demoPassword), &error)) {
        std::fprintf(
            stderr, "cannot open %s: %s\n", qPrintable(options->database), qPrintable(error));
        return 1;
    }
    SmsOutbox sms;
    RequestLog requests;
    ForcedOutcome forced;
    ServiceContext context { database, sms, requests, forced, PhotoData::sampleFaceJpeg() };
    DevServer server(context);
    const int port = server.bind(options->host, options->port);
    if (port < 0) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", qPrintable(options->host), options->port);
        return 1;
    }
    ServiceOutput::line(
        QStringLiteral("listening on http://%1:%2").arg(urlHost(options->host)).arg(port));
    return server.run() ? 0 : 1;
}
