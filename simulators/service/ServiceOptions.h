#ifndef VESKAR_SERVICEOPTIONS_H
#define VESKAR_SERVICEOPTIONS_H

#include <QString>
#include <QStringList>

#include <optional>

// The command line of veskar-devservice.
struct ServiceOptions
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 18888;
    QString database = QStringLiteral("devservice.sqlite");
    // Password of the demo account, used only when an empty database is seeded.
    QString demoPassword = QStringLiteral("demo1234");

    // Nothing when the program should end (help shown, or a bad argument reported).
    static std::optional<ServiceOptions> parse(const QStringList &arguments, int *exitCode);
};

#endif // VESKAR_SERVICEOPTIONS_H
