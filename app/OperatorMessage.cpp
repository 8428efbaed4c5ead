#include "app/OperatorMessage.h"

#include "core/ShownText.h"

#include <QMessageBox>

void showOperatorMessage(const QString &text)
{
    // The text is often the service's: never read as markup (a picture tag would load a file).
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), shownText::forDisplay(text),
        QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
