#ifndef VESKAR_OPERATORWALK_H
#define VESKAR_OPERATORWALK_H

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QRect>
#include <QString>

class DevService;
class XDisplay;

// What an operator does with the running client, step by step, on an X display: log in through
// the dialog, read the QR code off the screen, place a card, type a manual entry, open the
// dialogs. The development service stands in for the customers (QR-code accounts, a forced
// failing verdict) and tells the captcha and SMS code an operator would read. Shared by the
// end-to-end test, which checks each step, and the demo, which only walks them.
//
// Every step saves screenshots into the shots folder: <name>.png of the screen and
// <name>-window.png of the window concerned. A step that fails returns false (or an empty
// value) and says why in failure().
class OperatorWalk
{
public:
    OperatorWalk(const XDisplay &x, DevService &service, const QString &runFolder,
        const QString &shotsFolder);

    QString failure() const { return m_failure; }

    bool logIn(const QString &account, const QString &password);
    QString mainWindow() const;
    // The QR code shown in `label` of `form` in `window`, once one other than `other` decodes.
    QByteArray shownQrCode(const QString &window, const QString &form, const QString &label,
        const QByteArray &other = QByteArray());
    QByteArray mainQrCode(const QByteArray &other = QByteArray());
    bool clickMain(const QString &button);

    bool placeCard(const QString &name, const QString &id);
    bool removeCard();
    bool typeManualEntry(const QString &name, const QString &id);
    bool queueQrCustomer(const QString &name, const QString &id);
    bool forceFailingVerdict();

    // Waits for the live capture dialog of a verification that has begun and for the simulated
    // camera to qualify a face (the dialog shot as `liveShotName`, when given).
    bool liveCapturePasses(const QString &liveShotName = QString());

    // Waits until the service got a request at `path` after the `requestsBefore` it had.
    bool requestArrived(const QString &path, int requestsBefore);
    // The same for the verification request a step began, and until the waiting dialog closed.
    bool verificationAnswered(const QString &path, int requestsBefore);

    enum class Verdict { None, Passed, NotPassed };
    // The live capture as above, then the verdict in the main window, shot as `shotName`.
    Verdict verdictAfterLiveCapture(
        const QString &shotName, const QString &liveShotName = QString());

    // Opens the record query, moves its start a year back, queries and closes it; `rows` (when
    // given) receives how many lines of text the result table shows.
    bool queryRecordsOfTheLastYear(int *rows = nullptr);
    // Opens the dialog `button` opens, reads its QR code and closes it.
    QByteArray qrDialog(const QString &button, const QString &title, const QString &shotName);
    bool showAbout();
    bool closeMainWindow();

    QJsonArray requestsTo(const QString &path) const;
    QImage shot(
        const QString &name, const QString &window = QString(), const QString &form = QString());

private:
    bool fail(const QString &why);
    QPoint centre(const QString &form, const QString &widget);
    QString waitForDialog(const QString &title);
    void waitForFirstPaint(const QString &window);
    bool closeDialog(
        const QString &dialog, const QString &title, const QString &form, const QString &button);
    bool runCardTool(const QStringList &arguments);

    const XDisplay &m_x;
    DevService &m_service;
    QString m_run;
    QString m_shots;
    QString m_failure;
};

#endif // VESKAR_OPERATORWALK_H
