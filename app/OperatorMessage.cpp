#include "app/OperatorMessage.h"

#include <QMessageBox>

void showOperatorMessage(const QString &text)
{
    QMessageBox::information(nullptr, QStringLiteral("提示"), text, QMessageBox::Ok);
}
