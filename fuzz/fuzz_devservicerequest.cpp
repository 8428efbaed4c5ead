// The development service's whole request path without its sockets: the framing of the bytes
// a connection receives, httplib's parsing and routing, and the endpoint that answers, with a
// database of its own. The session of `fuzzToken` is open, so requests reach past the login.
#include "simulators/service/DevDatabase.h"
#include "simulators/service/DevServer.h"
#include "simulators/service/ForcedOutcome.h"
#include "simulators/service/PhotoData.h"
#include "simulators/service/RequestLog.h"
#include "simulators/service/Secrets.h"
#include "simulators/service/ServiceContext.h"
#include "simulators/service/SmsOutbox.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QByteArray fuzzToken = "00112233445566778899AABBCCDDEEFF";
const QString fuzzMachine = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

struct Service
{
    Service()
    {
        DevDatabase::NewAccount demo;
        demo.name = QStringLiteral("demo");
        demo.passwordDigest = "E10ADC3949BA59ABBE56E057F20F883E";
        demo.placeName = QStringLiteral("fuzz");
        demo.points = 1000000;
        QString error;
        if (!database.open(folder.filePath("fuzz.sqlite"), demo, &error))
            std::abort();
        database.addActiveSession(
            Secrets::digest(fuzzToken), database.account("demo")->id, fuzzMachine);
    }

    QTemporaryDir folder;
    DevDatabase database;
    SmsOutbox sms;
    RequestLog requests;
    ForcedOutcome forced;
    ServiceContext context { database, sms, requests, forced, PhotoData::sampleFaceJpeg() };
    DevServer server { context };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_devservicerequest";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    static Service service;
    const std::string reply
        = service.server.answerBytes(std::string(reinterpret_cast<const char *>(data), size));
    // Whatever a client sends is answered as a request or refused as malformed: a reply, when
    // there is one, is HTTP, and never the internal error (500) that only a failing database
    // may cause.
    if (!reply.empty() && (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.compare(9, 3, "500") == 0))
        __builtin_trap();
    return 0;
}
