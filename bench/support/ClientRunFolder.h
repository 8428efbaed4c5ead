#ifndef VESKAR_BENCH_CLIENTRUNFOLDER_H
#define VESKAR_BENCH_CLIENTRUNFOLDER_H

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class DevService;
class QProcess;

// A working folder from which the real client starts straight into its main window: user.ini
// holds an active token of the given development service for this machine, conf.ini points at
// that service. Temporary and configuration folders are private, so no other copy is seen.
class ClientRunFolder
{
public:
    // False when the machine code or the token cannot be had.
    bool prepare(DevService &service);
    QString path() const { return dir.path(); }
    // This machine's code, known once prepared.
    const char *machineCode() const { return code; }

    // The client's environment: its private temporary and configuration folders.
    QProcessEnvironment environment() const;
    // Starts build/bin/veskar (or `program` with `arguments`) here; its output is dropped.
    std::unique_ptr<QProcess> start(const QProcessEnvironment &env,
        const QString &program = QString(), const QStringList &arguments = {}) const;

private:
    bool write(const QString &name, const QByteArray &text) const;

    QTemporaryDir dir;
    char code[260] = {};
};

#endif // VESKAR_BENCH_CLIENTRUNFOLDER_H
