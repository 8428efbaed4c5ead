/*
 * Turns the command line into a ServiceOptions, or into an exit code when the program should end.
 * The struct's own initial values serve as the option defaults, so the help text and the parsed
 * result agree on them. exitCode is written on each path and must not be null: 0 for success or
 * help, 2 for a bad argument.
 */
#include "simulators/service/ServiceOptions.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

const char *const description
    = "Development verification service for the Veskar client: every endpoint the client uses,\n"
      "state in an SQLite file, plus an admin surface under /dev/ for loopback peers.\n"
      "\n"
      "On an empty database it creates the demo cafe account:\n"
      "  account \"demo\", password \"demo1234\" (see --demo-password),\n"
      "  place name \"维斯卡网咖（演示店）\", 100 points, version 10203.\n"
      "SMS codes are printed on standard output; the state page is http://HOST:PORT/dev/.\n"
      "The first line printed is \"listening on http://HOST:PORT\".";

} // namespace

std::optional<ServiceOptions> ServiceOptions::parse(const QStringList &arguments, int *exitCode)
{
    ServiceOptions options;
    QCommandLineParser parser;
    // The description holds Chinese text as UTF-8 bytes, hence the explicit decoding.
    parser.setApplicationDescription(QString::fromUtf8(description));
    const QCommandLineOption help({ "h", "help" }, "Show this help.");
    const QCommandLineOption host(
        "host", "Address to listen on (default 127.0.0.1).", "address", options.host);
    const QCommandLineOption port("port", "Port to listen on; 0 picks a free one (default 18888).",
        "port", QString::number(options.port));
    const QCommandLineOption database(
        "db", "SQLite file (default devservice.sqlite).", "file", options.database);
    const QCommandLineOption demoPassword("demo-password",
        "Password of the demo account when an empty database is seeded.", "password",
        options.demoPassword);
    parser.addOptions({ help, host, port, database, demoPassword });

    *exitCode = 0;
    // parse() only reports failure, where process() would end the program itself; the caller gets
    // to decide with exitCode.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        *exitCode = 2;
        return std::nullopt;
    }
    // Looked at before the port, so help is shown even beside a bad port value, and exitCode stays
    // 0.
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return std::nullopt;
    }
    bool validPort = false;
    options.port = parser.value(port).toInt(&validPort);
    // toInt clears validPort for text such as "abc", while 70000 converts and is caught by the
    // range. 0 passes, as it asks for a free port.
    if (!validPort || options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "bad port: %s\n", qPrintable(parser.value(port)));
        *exitCode = 2;
        return std::nullopt;
    }
    // value() gives the option's default when it was not on the command line, so no isSet check is
    // needed.
    options.host = parser.value(host);
    options.database = parser.value(database);
    options.demoPassword = parser.value(demoPassword);
    return options;
}
