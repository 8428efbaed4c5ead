#ifndef VESKAR_PROCESSVALUES_H
#define VESKAR_PROCESSVALUES_H

#include <QByteArray>

// Values shared by every window for the life of the process. Read and written on the GUI thread
// only; who sets each one is noted beside it.

extern QByteArray serverBaseUrl; // conf.ini service/baseurl, before anything talks to the service
extern QByteArray appDownloadHost; // conf.ini service/appdownloadhost; used by the login
extern QByteArray paymentPageUrl; // conf.ini service/paymenturl
extern QByteArray netbarToken; // loadSettings
extern QByteArray netbarTitle; // loadSettings, UTF-8 text
extern QByteArray netbarAppLink; // loadSettings
extern int modelWzytj; // loadSettings
extern int modelPubwinConsole; // loadSettings
extern int modelShoudongduka; // loadSettings
extern QByteArray netbarAccount; // account-opening QR code reply, local 8-bit text
extern QByteArray netbarPlaceName; // client information reply, UTF-8 text
extern int netbarCurVersion; // client information reply
extern bool verificationBusy; // the verification entry points of the main window

#endif // VESKAR_PROCESSVALUES_H
