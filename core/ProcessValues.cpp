/*
 * Defines the shared values with their starting contents; the three loopback addresses stay in
 * force where conf.ini gives no replacement.
 */
#include "core/ProcessValues.h"

QByteArray serverBaseUrl = "http://127.0.0.1:18888";
QByteArray appDownloadHost = "127.0.0.1";
QByteArray paymentPageUrl = "http://127.0.0.1";
QByteArray netbarToken;
QByteArray netbarTitle;
QByteArray netbarAppLink;
int modelWzytj = 0;
int modelPubwinConsole = 0;
int modelShoudongduka = 0;
QByteArray netbarAccount;
QByteArray netbarPlaceName;
int netbarCurVersion = 0;
bool verificationBusy = false;
