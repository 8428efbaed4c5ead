/*
 * Works the client from outside: widget positions come from the .ui forms, clicks and keys go
 * through the X display, and results are read from screenshots, window titles and the service's
 * request list. Steps wait for an effect by polling, mostly up to stepTimeoutMs, rather than
 * trusting that a click worked. Placing a card, typing an entry or queueing a customer returns
 * before the verification is over, so verdictAfterLiveCapture() or liveCapturePasses() has to
 * follow. The reason for a failure stays in m_failure until the next one replaces it; a later
 * success does not clear it.
 */
#include "tests/e2e/OperatorWalk.h"

#include "tests/support/DevService.h"
#include "tests/support/FormGeometry.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/XDisplay.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QUrl>

namespace {

// The forms give the geometry for clicks and picture areas, so a widget renamed or moved to
// another form has to be changed in the calls below too.
const QString mainForm = QStringLiteral("mainwindow/Veskar.ui");
const QString loginForm = QStringLiteral("login/QLoginDialog.ui");
const QString recordForm = QStringLiteral("dialogs/QRecordDialog.ui");
const QString aboutForm = QStringLiteral("dialogs/QAboutDialog.ui");
const QString handleForm = QStringLiteral("verify/QHandleDialog.ui");
// qrDialog() uses this form whatever title it is given, so a dialog opened through it must have
// label_qrcode and pushButton_cancel at the same places.
const QString qrDialogForm = QStringLiteral("dialogs/QRechargeDialog.ui");
const QString liveForm = QStringLiteral("capture/live/QLiveDialog.ui");

// Generous: a loaded machine only makes the steps slower.
const int stepTimeoutMs = 30000;
const int pollMs = 200;

// Polls `found` until it gives a non-empty value or the step's time is up.
template <typename Value, typename Find> Value pollFor(Find found)
{
    for (QDeadlineTimer deadline(stepTimeoutMs); !deadline.hasExpired(); QThread::msleep(pollMs)) {
        // The first try comes at once and the sleep only between tries. The deadline is looked at
        // between tries too, so a slow `found` can run past it.
        const Value value = found();
        if (!value.isEmpty())
            return value;
    }
    return Value();
}

// Pixels of the verdict's colour (Qt's "green" or "red") in `area` of `screen`.
int pixelsOfColour(const QImage &screen, const QRect &area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = screen.pixelColor(x, y);
            // Each channel may differ by up to 39. For green (0, 128, 0) that accepts red and blue
            // up to 39 and green from 89 to 167, so black text and a white ground both fall out,
            // as do the paler edges of smoothed letters.
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
                && qAbs(pixel.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

// Lines of dark text on a light ground in `area`: runs of pixel rows that hold a dark pixel.
int textLines(const QImage &screen, const QRect &area)
{
    int lines = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool dark = false;
        for (int x = area.left(); x <= area.right() && !dark; ++x)
            dark = qGray(screen.pixel(x, y)) < 90;
        // A line is counted at its first dark row: rows dark, dark, light, dark give 2. Lines
        // without a light row between them count as one.
        lines += dark && !inLine ? 1 : 0;
        inLine = dark;
    }
    return lines;
}

// Percent-encodes the UTF-8 bytes for a form body, so that a space, an & or a Chinese character
// survives: "Li Si" becomes Li%20Si and 张 becomes %E5%BC%A0.
QByteArray formValue(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

// Keeps references to the display and the service, so both must outlive the walk.
OperatorWalk::OperatorWalk(
    const XDisplay &x, DevService &service, const QString &runFolder, const QString &shotsFolder)
    : m_x(x)
    , m_service(service)
    , m_run(runFolder)
    , m_shots(shotsFolder)
{
}

// Returns false so that a step can end in `waited || fail(...)`. The picture has a fixed name, so
// like the reason it belongs to the latest failure.
bool OperatorWalk::fail(const QString &why)
{
    m_failure = why;
    m_x.screenshot(m_shots + "/failure.png"); // what the screen showed then
    return false;
}

// The point is relative to the form, as the clicks expect it together with the window.
QPoint OperatorWalk::centre(const QString &form, const QString &widget)
{
    const QRect rect = formWidgetRect(form, widget);
    if (rect.isNull())
        fail(form + " has no " + widget);
    return rect.center();
}

// Looks once without waiting, so the result is empty while the window is not there. The anchors
// keep out windows whose title merely contains the name.
QString OperatorWalk::mainWindow() const
{
    return m_x.findWindow("^Veskar$");
}

// The title becomes part of a regular expression unescaped, so it must not hold special
// characters.
QString OperatorWalk::waitForDialog(const QString &title)
{
    const QString dialog = m_x.waitForWindow("^" + title + "$", stepTimeoutMs);
    if (dialog.isEmpty())
        fail("no window " + title + " showed");
    return dialog;
}

// The step counts as done when the window is gone, not when the click was sent.
bool OperatorWalk::closeDialog(
    const QString &dialog, const QString &title, const QString &form, const QString &button)
{
    m_x.click(dialog, centre(form, button));
    return m_x.waitForNoWindow("^" + title + "$", stepTimeoutMs) || fail(title + " stayed open");
}

// Under Wine a window is mapped a moment before it is first painted, black until then.
void OperatorWalk::waitForFirstPaint(const QString &window)
{
    const QRect area = m_x.windowRect(window);
    for (QDeadlineTimer deadline(stepTimeoutMs); !deadline.hasExpired(); QThread::msleep(pollMs)) {
        const QImage shown = m_x.screenshot().copy(area);
        // Looks at each fourth pixel both ways, which is 7500 pixels for a 400 x 300 window; one
        // lighter than 64 is enough. Running out of time is not reported as a failure, and the
        // step goes on.
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4)
                if (qGray(shown.pixel(x, y)) > 64)
                    return;
    }
}

QImage OperatorWalk::shot(const QString &name, const QString &window, const QString &form)
{
    const QImage screen = m_x.screenshot(m_shots + "/" + name + ".png");
    if (window.isEmpty())
        return screen;
    // The painted part: the form's "widget", inside the window's translucent margin.
    QRect area = m_x.windowRect(window);
    // With the widget at (10, 10) in a window at (200, 100), the picture is cut from (210, 110). A
    // form without it gives the whole window. The returned image is the full screen in either
    // case, so callers read it in screen coordinates.
    const QRect painted = formWidgetRect(form, "widget");
    if (!painted.isNull())
        area = painted.translated(area.topLeft());
    screen.copy(area).save(m_shots + "/" + name + "-window.png");
    return screen;
}

// No user.ini: the login dialog comes first, and only a successful login opens the main window.
bool OperatorWalk::logIn(const QString &account, const QString &password)
{
    const QString login = waitForDialog("QLoginDialog");
    if (login.isEmpty())
        return false;
    // The captcha the dialog fetched, as the operator reads it off the picture.
    const QString captcha = pollFor<QString>(
        [this] { return m_service.admin("GET", "/dev/captcha").toObject()["answer"].toString(); });
    if (captcha.isEmpty())
        return fail("the login dialog fetched no captcha");
    waitForFirstPaint(login);
    shot("login", login, loginForm);

    m_x.clickAndType(login, centre(loginForm, "lineEdit_account"), account);
    m_x.clickAndType(login, centre(loginForm, "lineEdit_password"), password);
    m_x.clickAndType(login, centre(loginForm, "lineEdit_image_code"), captcha);
    // Account and captcha are filled in before the SMS code is requested; the service then tells
    // which code it sent to this account.
    m_x.click(login, centre(loginForm, "pushButton_getcode"));
    const QString sms = pollFor<QString>([&] { return m_service.lastSmsCode(account); });
    if (sms.isEmpty())
        return fail("no SMS code was sent");
    m_x.clickAndType(login, centre(loginForm, "lineEdit_phone_code"), sms);
    shot("login-filled", login, loginForm);
    m_x.click(login, centre(loginForm, "pushButton_login"));

    // The main window is awaited first, as the login dialog may still be closing when it appears.
    // A refused login ends here as a time-out.
    if (m_x.waitForWindow("^Veskar$", stepTimeoutMs).isEmpty())
        return fail("no main window after the login");
    return m_x.waitForNoWindow("^QLoginDialog$", stepTimeoutMs) || fail("the login stayed open");
}

QByteArray OperatorWalk::shownQrCode(
    const QString &window, const QString &form, const QString &label, const QByteArray &other)
{
    const QRect area = formWidgetRect(form, label).translated(m_x.windowRect(window).topLeft());
    const QByteArray text = pollFor<QByteArray>([&] {
        // A code equal to `other` is treated as not there yet: with the old code A passed in,
        // polling goes on while A is still drawn and ends when B decodes. The default is empty, so
        // the first readable code will do.
        const QByteArray shown = decodeQr(m_x.screenshot().copy(area));
        return shown == other ? QByteArray() : shown;
    });
    if (text.isEmpty())
        fail("no QR code could be read in " + label);
    return text;
}

QByteArray OperatorWalk::mainQrCode(const QByteArray &other)
{
    return shownQrCode(mainWindow(), mainForm, "label_qrcode", other);
}

bool OperatorWalk::clickMain(const QString &button)
{
    const QString window = mainWindow();
    if (window.isEmpty())
        return fail("no main window");
    m_x.click(window, centre(mainForm, button));
    return true;
}

bool OperatorWalk::runCardTool(const QStringList &arguments)
{
    QProcess card;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes the tool work on the card file of this run folder, apart from other runs.
    env.insert("SDTAPI_SIM_CARD", m_run + "/cardsim.ini");
    card.setProcessEnvironment(env);
    card.start(QStringLiteral(VESKAR_BIN_DIR "/veskar-card"), arguments);
    // Also false when the tool could not be started, so a program that is not built ends here too.
    if (!card.waitForFinished(stepTimeoutMs) || card.exitCode() != 0)
        return fail("veskar-card " + arguments.join(' ') + " failed");
    return true;
}

bool OperatorWalk::placeCard(const QString &name, const QString &id)
{
    return runCardTool({ "put", name, id });
}

bool OperatorWalk::removeCard()
{
    return runCardTool({ "remove" });
}

// Returns once the entry dialog has closed; the verification it began still has to be awaited.
bool OperatorWalk::typeManualEntry(const QString &name, const QString &id)
{
    if (!clickMain("pushButton_handle"))
        return false;
    const QString dialog = waitForDialog("QHandleDialog");
    if (dialog.isEmpty())
        return false;
    m_x.clickAndType(dialog, centre(handleForm, "lineEdit_name"), name);
    m_x.clickAndType(dialog, centre(handleForm, "lineEdit_id"), id);
    shot("manual-entry", dialog, handleForm);
    return closeDialog(dialog, "QHandleDialog", handleForm, "pushButton");
}

// What the service receives when a customer opens an account on a phone from the QR code.
bool OperatorWalk::queueQrCustomer(const QString &name, const QString &id)
{
    const QJsonObject queued = m_service
                                   .admin("POST", "/dev/qrcustomer",
                                       "name=" + formValue(name) + "&idcard=" + formValue(id))
                                   .toObject();
    return queued["ok"].toBool() || fail("the service did not queue the customer");
}

// Has to come before the step that is to be refused, since it changes how the service answers.
bool OperatorWalk::forceFailingVerdict()
{
    return m_service.admin("POST", "/dev/force", "verdict=fail").isObject()
        || fail("the service took no forced verdict");
}

// Judged by the window alone: the dialog has to appear and then go away. The service's verdict is
// a separate matter.
bool OperatorWalk::liveCapturePasses(const QString &liveShotName)
{
    const QString live = waitForDialog("QLiveDialog");
    if (live.isEmpty())
        return false;
    if (!liveShotName.isEmpty()) {
        QThread::msleep(300); // the preview's first frames
        shot(liveShotName, live, liveForm);
    }
    return m_x.waitForNoWindow("^QLiveDialog$", stepTimeoutMs)
        || fail("the live capture did not end");
}

bool OperatorWalk::requestArrived(const QString &path, int requestsBefore)
{
    // The count has to be taken before the action that sends the request: with 2 before, the third
    // one ends the wait. Until then an empty array keeps pollFor() going.
    const QJsonArray sent = pollFor<QJsonArray>([&] {
        const QJsonArray requests = requestsTo(path);
        return requests.size() > requestsBefore ? requests : QJsonArray();
    });
    return !sent.isEmpty() || fail("no request to " + path);
}

bool OperatorWalk::verificationAnswered(const QString &path, int requestsBefore)
{
    // The request comes first on purpose: before it is sent the waiting dialog may not be open
    // yet, and waiting for its absence would succeed at once.
    return requestArrived(path, requestsBefore)
        && (m_x.waitForNoWindow("^QUploadDialog$", stepTimeoutMs)
            || fail("the waiting dialog stayed open"));
}

OperatorWalk::Verdict OperatorWalk::verdictAfterLiveCapture(
    const QString &shotName, const QString &liveShotName)
{
    // None covers both a capture that did not end and a verdict that did not show; failure() tells
    // which.
    if (!liveCapturePasses(liveShotName))
        return Verdict::None;
    const QString window = mainWindow();
    const QRect label
        = formWidgetRect(mainForm, "label_result").translated(m_x.windowRect(window).topLeft());
    for (QDeadlineTimer deadline(stepTimeoutMs); !deadline.hasExpired(); QThread::msleep(pollMs)) {
        const QImage screen = m_x.screenshot();
        const int green = pixelsOfColour(screen, label, QColor(0, 128, 0));
        const int red = pixelsOfColour(screen, label, QColor(255, 0, 0));
        // More than 50 pixels are needed, so a few stray coloured ones decide nothing. Green 120
        // and red 0 give Passed, the reverse NotPassed.
        if (green > 50 || red > 50) {
            shot(shotName, window, mainForm);
            return green > red ? Verdict::Passed : Verdict::NotPassed;
        }
    }
    fail("no verdict showed");
    return Verdict::None;
}

bool OperatorWalk::queryRecordsOfTheLastYear(int *rows)
{
    if (!clickMain("pushButton_record"))
        return false;
    const QString dialog = waitForDialog("QRecordDialog");
    if (dialog.isEmpty())
        return false;
    const QRect startDate = formWidgetRect(recordForm, "startDate");
    // The key press below steps the part of the date that holds the cursor, hence a click near the
    // left edge instead of the centre.
    m_x.click(dialog, QPoint(startDate.left() + 12, startDate.center().y())); // the year
    m_x.key("Down");
    // Counted before the search, or a fast request would already be included and the wait would
    // time out.
    const int before = requestsTo("/clientrecord").size();
    m_x.click(dialog, centre(recordForm, "pushButton_search"));
    if (!requestArrived("/clientrecord", before))
        return false;
    QThread::msleep(500); // the reply drawn into the table
    const QImage screen = shot("record-query", dialog, recordForm);
    if (rows) {
        // Leaves out the left tenth, the right half and 2 pixels at top and bottom, so that
        // borders and other columns do not join the rows. A table 600 wide starting at x = 100 is
        // read from 160 to 399.
        const QRect table = formWidgetRect(recordForm, "tableView_record")
                                .translated(m_x.windowRect(dialog).topLeft());
        *rows = textLines(screen, table.adjusted(table.width() / 10, 2, -table.width() / 2, -2));
    }
    return closeDialog(dialog, "QRecordDialog", recordForm, "pushButton_closel");
}

QByteArray OperatorWalk::qrDialog(
    const QString &button, const QString &title, const QString &shotName)
{
    if (!clickMain(button))
        return QByteArray();
    const QString dialog = waitForDialog(title);
    if (dialog.isEmpty())
        return QByteArray();
    // Even when no code could be read, the shot is taken and the dialog closed, so that the next
    // step can reach the main window.
    const QByteArray text = shownQrCode(dialog, qrDialogForm, "label_qrcode");
    shot(shotName, dialog, qrDialogForm);
    closeDialog(dialog, title, qrDialogForm, "pushButton_cancel");
    return text;
}

bool OperatorWalk::showAbout()
{
    if (!clickMain("pushButton_3"))
        return false;
    const QString dialog = waitForDialog("QAboutDialog");
    if (dialog.isEmpty())
        return false;
    QThread::msleep(300); // the texts it fills in
    shot("about", dialog, aboutForm);
    return closeDialog(dialog, "QAboutDialog", aboutForm, "pushButton_cancel");
}

// True means the button was clicked; whether the client ended is for the caller to find out.
bool OperatorWalk::closeMainWindow()
{
    return clickMain("pushButton_6");
}

// Asks the service afresh on each call and matches the path exactly, so two calls around an action
// show what it sent.
QJsonArray OperatorWalk::requestsTo(const QString &path) const
{
    QJsonArray matching;
    for (const QJsonValue &request : m_service.admin("GET", "/dev/requests").toArray())
        if (request.toObject()["path"].toString() == path)
            matching.append(request);
    return matching;
}
